// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The commands the template's facts need run from the system's own
// places: nothing planted in the current directory runs, or steers the
// tools.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "safe_run.h"

namespace tessaview {
namespace {

using testing::kReset;
using testing::read_file;
using testing::run_program;
using testing::run_result;
using testing::shell_quoted;
using testing::temp_dir;
using testing::write_file;

class safe_run_commands_test : public testing::safe_run_fixture {};

// Tools like iwgetid and rpm are often missing, so one planted in the
// current directory would run with the user's rights.
TEST_F(safe_run_commands_test, commands_never_run_from_the_current_directory) {
  const std::string marker = work_ / "planted-ran";
  const std::string planted = "#!/bin/sh\necho planted\ntouch " + shell_quoted(marker) + "\n";
  ASSERT_EQ(mkdir((work_ / "rel").c_str(), 0755), 0);
  for (const char* tool : {"iwgetid", "findmnt", "rel/iwgetid", "rel/findmnt"}) {
    write_file(work_ / tool, planted);
    ASSERT_EQ(chmod((work_ / tool).c_str(), 0755), 0);
  }
  write_file(work_ / "tessaview.conf", "{wifi}|{disk_fs}\n");
  // Each keeps the stub directory, so that nothing real (curl) runs either.
  std::vector<std::vector<std::string>> environments;
  for (const std::string& path : {":" + bin_path(), bin_path() + ":.", "rel:" + bin_path() + ":",
                                  ".:" + bin_path() + "::rel"})
    environments.push_back({"PATH=" + path, "HOME=/"});
  // Two copies: the program reads the first, the shell would take the last.
  environments.push_back({"PATH=" + bin_path(), "PATH=.:" + bin_path(), "HOME=/"});
  for (const std::vector<std::string>& environment : environments) {
    const std::string what = environment[0] + " " + environment[1];
    const run_result result = run_program({}, work_.path(), environment);
    EXPECT_EQ(result.exit_status, 0) << what;
    EXPECT_EQ(result.out, "N/A|\n" + std::string(kReset)) << what;
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << what;
  }
}

// The commands' tools read files from places their environment names, and
// a relative or empty entry there names the current directory: curl's
// .curlrc (XDG_CONFIG_HOME=., CURL_HOME=.; one with output= writes any file
// root can read where others can read it), gsettings' GIO modules (code
// run as the user) and schemas (a leading ":" in XDG_DATA_DIRS). The
// commands run in "/", curl reads no .curlrc, and the environment is passed
// on as it is. The stubs report where they run, their arguments and the
// variable.
TEST_F(safe_run_commands_test, commands_cannot_be_steered_from_the_current_directory) {
  const struct {
    const char* variable;
    const char* value;
    const char* planted;
  } cases[] = {
      {"XDG_CONFIG_HOME", ".", ".curlrc"},
      {"CURL_HOME", ".", ".curlrc"},
      {"GIO_EXTRA_MODULES", ".", "libpwn.so"},
      {"XDG_DATA_DIRS", ":/usr/share", "glib-2.0/schemas/gschemas.compiled"},
  };
  temp_dir logs;
  const std::string log = logs / "calls";
  write_file(work_ / "tessaview.conf", "{ip_public}|{theme}\n");
  ASSERT_EQ(mkdir((work_ / "glib-2.0").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((work_ / "glib-2.0/schemas").c_str(), 0755), 0);
  for (const auto& c : cases) {
    write_file(work_ / c.planted, "url=\"file:///etc/shadow\"\noutput=leak\n");
    unlink(log.c_str());
    const std::string report =
        "echo \"$(pwd) $0 $* $" + std::string(c.variable) + "\" >> " + shell_quoted(log) + "; ";
    stub("curl", report + "echo 198.51.100.4");
    stub("gsettings", report + "echo \"'Adwaita'\"");
    std::vector<std::string> environment = env();
    environment.push_back(std::string(c.variable) + "=" + c.value);
    const run_result result = run_program({}, work_.path(), environment);
    EXPECT_EQ(result.err, "") << c.variable;
    EXPECT_EQ(result.out, "198.51.100.4|Adwaita\n" + std::string(kReset)) << c.variable;
    const std::string bin = bin_path();
    EXPECT_EQ(read_file(log),
              "/ " + bin + "/gsettings get org.gnome.desktop.interface gtk-theme " + c.value +
                  "\n/ " + bin + "/curl -q -s --max-time 2 https://api.ipify.org " + c.value + "\n")
        << c.variable;
  }
}

}  // namespace
}  // namespace tessaview
