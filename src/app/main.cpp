// tessaview: prints a one-screen summary of the machine beside its
// distribution's logo, as the template "tessaview.conf" in the current
// directory lays it out.
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "app/default_template.h"
#include "app/help.h"
#include "render/render.h"
#include "sysinfo/sys_info.h"

namespace {

constexpr char kTemplatePath[] = "tessaview.conf";

bool asks_for_help(int argc, char** argv) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  return first == "help" || first == "--help" || first == "-h";
}

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv)) {
    tessaview::print_usage();
    return 0;
  }

  static tessaview::sys_info info;
  tessaview::collect_sys_info(info);

  // Only existence counts: an entry that cannot be read is still the user's.
  if (access(kTemplatePath, F_OK) != 0) {
    tessaview::write_default_template(kTemplatePath);
    std::fputs(
        "Fichier de configuration 'tessaview.conf' créé. "
        "Modifiez-le pour personnaliser l'affichage.\n\n",
        stdout);
  }

  tessaview::render_template(kTemplatePath, info);
  std::fputs("\033[0m", stdout);
  return 0;
}
