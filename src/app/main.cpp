// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// tessaview: prints a one-screen summary of the machine beside its
// distribution's logo, as the template "tessaview.conf" in the current
// directory lays it out.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/default_template.h"
#include "app/help.h"
#include "render/render.h"
#include "sysinfo/collect.h"
#include "sysinfo/sys_info.h"

namespace {

constexpr char kTemplatePath[] = "tessaview.conf";

bool asks_for_help(int argc, char** argv) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  return first == "help" || first == "--help" || first == "-h";
}

// Output that could not be written is a failure, not a summary shown: one
// line on standard error, and status 1.
int finish_output() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  // The failed write set errno; a flag left from earlier may not have.
  const int error = errno != 0 ? errno : EIO;
  std::fputs("tessaview: write error: ", stderr);
  std::fputs(std::strerror(error), stderr);
  std::fputs("\n", stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv)) {
    tessaview::print_usage();
    return finish_output();
  }

  static tessaview::sys_info info;
  tessaview::collect_sys_info(info);

  // Only existence counts: an entry that cannot be read is still the user's.
  if (access(kTemplatePath, F_OK) == 0) {
    tessaview::render_template(kTemplatePath, info);
  } else {
    if (tessaview::write_default_template(kTemplatePath)) {
      std::fputs(
          "Fichier de configuration 'tessaview.conf' créé. "
          "Modifiez-le pour personnaliser l'affichage.\n\n",
          stdout);
    }
    // What was just written, or could not be, is in memory already; a
    // directory that takes no new file still shows the summary.
    tessaview::render_template_text(tessaview::kDefaultTemplate, info);
  }
  std::fputs("\033[0m", stdout);
  return finish_output();
}
