// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Files that are not files: a FIFO, a device or a link to one in place of
// the template or a logo is never opened for reading, with /proc or
// without it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "safe_run.h"

namespace tessaview {
namespace {

using testing::kHeldRun;
using testing::kReset;
using testing::kStrace;
using testing::kUntraceableLeakCheck;
using testing::read_file;
using testing::run_result;
using testing::shell_quoted;
using testing::split_lines;
using testing::strace_missing;
using testing::temp_dir;
using testing::write_file;

class safe_run_file_type_test : public testing::safe_run_fixture {
 protected:
  void expect_no_device_opened(bool with_proc);
};

// A FIFO or a device would block the run or pour bytes into it forever.
TEST_F(safe_run_file_type_test, only_regular_files_are_read_as_template_or_logo) {
  ASSERT_EQ(mkfifo((work_ / "tessaview.conf").c_str(), 0644), 0);
  run_result result = run();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, kReset);
  EXPECT_EQ(result.err, "");

  ASSERT_EQ(unlink((work_ / "tessaview.conf").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (work_ / "tessaview.conf").c_str()), 0);
  EXPECT_EQ(run().out, kReset);

  ASSERT_EQ(mkfifo(planted_logo_path().c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/stdin", planted_logo_path("_small").c_str()), 0);
  ASSERT_EQ(unlink((work_ / "tessaview.conf").c_str()), 0);
  write_file(work_ / "tessaview.conf", "{logo}x{small_logo}\n");
  result = run_for_logos();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, shown_without_logos("x\n" + std::string(kReset)));
}

// A link to a device in place of the template or a logo must never reach
// its driver: opening a terminal allocates a console, a watchdog starts its
// countdown, a serial port pulses its lines. The device here is a node in a
// private tmpfs, and strace shows every open the program makes.
void safe_run_file_type_test::expect_no_device_opened(bool with_proc) {
  const std::string devices = work_ / "devices";
  const std::string device = devices + "/ttyS9";
  ASSERT_EQ(mkdir(devices.c_str(), 0755), 0);
  ASSERT_EQ(symlink(device.c_str(), testing::fixture_logo_path(work_).c_str()), 0);
  ASSERT_EQ(symlink(device.c_str(), testing::fixture_logo_path(work_, "_small").c_str()), 0);
  temp_dir traces;
  const std::string log = traces / "opens";
  // The node is /dev/null's (1, 3), so a fault shows in the trace alone.
  const std::string setup = "mount -t tmpfs tmpfs " + shell_quoted(devices) + " && mknod " +
                            shell_quoted(device) + " c 1 3" +
                            (with_proc ? "" : " && mount -t tmpfs tmpfs /proc");
  for (const bool template_is_device : {true, false}) {
    const std::string what = template_is_device ? "template" : "logos";
    unlink((work_ / "tessaview.conf").c_str());
    if (template_is_device) {
      ASSERT_EQ(symlink(device.c_str(), (work_ / "tessaview.conf").c_str()), 0);
    } else {
      write_file(work_ / "tessaview.conf", "{logo}x{small_logo}\n");
    }
    // The fixture os-release: no installed logo may stand in for the refused ones.
    const run_result result =
        run_with_fixture_os(setup, std::string(kUntraceableLeakCheck) + " exec " + kStrace +
                                       " -f -qq -y -e signal=none -o " + shell_quoted(log) +
                                       " -e trace=open,openat,openat2 \"$@\"");
    EXPECT_EQ(result.exit_status, 0) << what;
    EXPECT_EQ(result.err, "") << what;
    EXPECT_EQ(result.out, (template_is_device ? "" : "x\n") + std::string(kReset)) << what;
    // Every open of the names, the device's own among them, or that strace
    // shows reaching the device, is one with O_PATH; there is at least one.
    const std::string name = template_is_device ? "\"tessaview.conf\"" : "\"logos\"";
    int path_opens = 0;
    for (const std::string& line : split_lines(read_file(log))) {
      const bool reaches = line.find(name) != std::string::npos ||
                           line.find("\"ttyS9\"") != std::string::npos ||
                           line.find("<" + device + ">") != std::string::npos;
      if (!reaches) continue;
      EXPECT_NE(line.find("O_PATH"), std::string::npos) << what << ": " << line;
      ++path_opens;
    }
    EXPECT_GE(path_opens, template_is_device ? 1 : 2) << what;
  }
}

TEST_F(safe_run_file_type_test, no_device_is_opened_for_a_template_or_logo) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = fixture_os_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  expect_no_device_opened(true);
}

// Without /proc (some chroots) the file is opened again by its path, and
// the type is still checked before that.
TEST_F(safe_run_file_type_test, no_device_is_opened_without_proc) {
  if (const std::string why = proc_hiding_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = fixture_os_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  expect_no_device_opened(false);
}

// Without /proc (some chroots) a file is opened again by its last name
// after its check, so another entry put there in between would be opened: a
// FIFO's writer would reach its reader, a device its driver. That happens
// only in a directory closed to others; elsewhere the file is not used. The
// run is held at its failed open through /proc while the name is swapped.
TEST_F(safe_run_file_type_test,
       without_proc_a_file_is_reopened_only_where_nobody_else_can_swap_it) {
  if (const std::string why = proc_hiding_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  const struct {
    const char* mode;  // of the directory
    const char* swap;  // the shell command run while the program is held
    bool shown;        // the template as it was judged
    bool opened_by_name;
  } cases[] = {
      {"1777", ":", false, false},
      {"1777", "rm tessaview.conf && mkfifo tessaview.conf", false, false},
      {"1777", "rm tessaview.conf && mknod tessaview.conf c 1 3", false, false},
      {"0755", ":", true, true},
      {"0755", "rm tessaview.conf && mkfifo tessaview.conf", false, true},
      {"0755", "rm tessaview.conf && mknod tessaview.conf c 1 3", false, true},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.mode) + ", " + c.swap;
    temp_dir proc;
    temp_dir traces;
    const std::string dir = shell_quoted(work_.path());
    const run_result result = run_in_namespaces(
        "--mount",
        "mount -t tmpfs -o mode=" + std::string(c.mode) + " tmpfs " + dir + " && cd " + dir +
            " && echo mine > tessaview.conf && mount --bind /proc " + shell_quoted(proc.path()) +
            " && mount -t tmpfs tmpfs /proc",
        std::string(kHeldRun) + "PROC=" + shell_quoted(proc.path()) +
            " TRACE=" + shell_quoted(traces / "trace") + " LOG=" + shell_quoted(traces / "log") +
            "; held /proc/self/fd/ " + shell_quoted(c.swap) + " \"$@\"");
    EXPECT_EQ(result.exit_status, 0) << what;
    EXPECT_EQ(result.err, "") << what;
    EXPECT_EQ(result.out, (c.shown ? "mine\n" : "") + std::string(kReset)) << what;
    int name_opens = 0;
    for (const std::string& line : split_lines(read_file(traces / "log"))) {
      if (line.find("\"tessaview.conf\"") == std::string::npos) continue;
      if (line.find("O_PATH") != std::string::npos) continue;
      ++name_opens;
      EXPECT_NE(line.find("O_NOFOLLOW"), std::string::npos) << what << ": " << line;
      EXPECT_NE(line.find("O_NONBLOCK"), std::string::npos) << what << ": " << line;
    }
    EXPECT_EQ(name_opens, c.opened_by_name ? 1 : 0) << what;
  }
}

}  // namespace
}  // namespace tessaview
