// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The built program where a user's directory, the system or the output is
// against it: a template that cannot be written, files that are not files,
// commands planted in the current directory, control sequences in system
// texts, output that cannot be written. Cases that need a private mount,
// UTS namespace or a loop device run as root and skip with a message
// elsewhere.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/default_template.h"
#include "common/text.h"
#include "render/render.h"
#include "sysinfo/probes.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::kNotice;
using testing::kReset;
using testing::read_file;
using testing::run_program;
using testing::run_result;
using testing::shell_quoted;
using testing::temp_dir;
using testing::write_file;

// Uptime, memory, date and time move between two runs, and a number may
// gain or lose a digit (9.8% to 10.2%); the rest does not. Each run of
// digits becomes one "#".
std::string without_digits(const std::string& text) {
  std::string out;
  for (char ch : text) {
    const bool digit = std::isdigit(static_cast<unsigned char>(ch)) != 0;
    if (!digit) {
      out += ch;
    } else if (out.empty() || out.back() != '#') {
      out += '#';
    }
  }
  return out;
}

class safe_run_test : public testing::program_test {
 protected:
  // What a first run in a fresh directory shows after its notice.
  std::string default_summary() {
    temp_dir fresh;
    const run_result first = run_program({}, fresh.path(), env());
    EXPECT_TRUE(first.out.starts_with(kNotice)) << first.out;
    return without_digits(first.out.substr(kNotice.size()));
  }

  void expect_default_summary(const run_result& result, const std::string& summary,
                              const std::string& what) {
    EXPECT_EQ(result.exit_status, 0) << what;
    EXPECT_EQ(result.err, "") << what;
    EXPECT_EQ(without_digits(result.out), summary) << what;
  }
};

TEST_F(safe_run_test, template_that_cannot_be_created_shows_the_default_without_the_notice) {
  const std::string summary = default_summary();

  // A dangling link: following it would create a file wherever it points.
  ASSERT_EQ(mkdir((work_ / "elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(symlink((work_ / "elsewhere/target").c_str(), (work_ / "tessaview.conf").c_str()), 0);
  expect_default_summary(run(), summary, "dangling link");
  EXPECT_NE(access((work_ / "elsewhere/target").c_str(), F_OK), 0);

  // Nobody, root included, can create a file in /proc.
  expect_default_summary(run_program({}, "/proc", env()), summary, "/proc");

  temp_dir read_only;
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(read_only.path().c_str(), 0555), 0);
    expect_default_summary(run_program({}, read_only.path(), env()), summary, "read-only");
    chmod(read_only.path().c_str(), 0755);
  } else if (namespaces_missing().empty()) {
    const std::string dir = shell_quoted(read_only.path());
    const run_result result = run_in_namespaces(
        "--mount",
        "mount --bind " + dir + " " + dir + " && mount -o remount,bind,ro " + dir + " " + dir,
        "cd " + dir + " && exec \"$@\"");
    expect_default_summary(result, summary, "read-only mount");
  }
  EXPECT_NE(access((read_only / "tessaview.conf").c_str(), F_OK), 0);
}

// A full disk must not leave a short template that breaks every later run.
TEST_F(safe_run_test, full_file_system_leaves_no_template_behind) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  const std::string summary = default_summary();
  const std::string dir = shell_quoted(work_.path());
  // One page of tmpfs, filled up; the listing after the run shows what it left.
  const run_result result =
      run_in_namespaces("--mount",
                        "mount -t tmpfs -o size=4k tmpfs " + dir + " && cd " + dir +
                            " && { cat /dev/zero > fill 2>/dev/null; true; }",
                        "\"$@\"; /bin/ls -A");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(without_digits(result.out), summary + "fill\n");
}

// A FIFO or a device would block the run or pour bytes into it forever.
TEST_F(safe_run_test, only_regular_files_are_read_as_template_or_logo) {
  ASSERT_EQ(mkfifo((work_ / "tessaview.conf").c_str(), 0644), 0);
  run_result result = run();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, kReset);
  EXPECT_EQ(result.err, "");

  ASSERT_EQ(unlink((work_ / "tessaview.conf").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (work_ / "tessaview.conf").c_str()), 0);
  EXPECT_EQ(run().out, kReset);

  ASSERT_EQ(mkfifo(testing::machine_logo_path(work_).c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/stdin", testing::machine_logo_path(work_, "_small").c_str()), 0);
  ASSERT_EQ(unlink((work_ / "tessaview.conf").c_str()), 0);
  write_file(work_ / "tessaview.conf", "{logo}x{small_logo}\n");
  result = run();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "x\n" + std::string(kReset));
}

// Tools like iwgetid and rpm are often missing, so one planted in the
// current directory would run with the user's rights.
TEST_F(safe_run_test, commands_never_run_from_the_current_directory) {
  const std::string marker = work_ / "planted-ran";
  const std::string planted = "#!/bin/sh\necho planted\ntouch " + shell_quoted(marker) + "\n";
  ASSERT_EQ(mkdir((work_ / "rel").c_str(), 0755), 0);
  for (const char* tool : {"iwgetid", "findmnt", "rel/iwgetid", "rel/findmnt"}) {
    write_file(work_ / tool, planted);
    ASSERT_EQ(chmod((work_ / tool).c_str(), 0755), 0);
  }
  write_file(work_ / "tessaview.conf", "{wifi}|{disk_fs}\n");
  // Each keeps the stub directory, so that nothing real (curl) runs either.
  for (const std::string& path : {":" + bin_path(), bin_path() + ":.", "rel:" + bin_path() + ":",
                                  ".:" + bin_path() + "::rel"}) {
    const run_result result = run_program({}, work_.path(), {"PATH=" + path, "HOME=/"});
    EXPECT_EQ(result.exit_status, 0) << path;
    EXPECT_EQ(result.out, "N/A|\n" + std::string(kReset)) << path;
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << path;
  }
}

TEST_F(safe_run_test, network_name_loses_raw_and_encoded_controls) {
  stub("iwgetid",
       "printf 'Cafe\\233"
       "2J\\302\\233"
       "1m\\033]0;t\\a!\\n'");
  write_file(work_ / "tessaview.conf", "{wifi}\n");
  const run_result result = run();
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "Cafe2J1m]0;t!\n" + std::string(kReset));
}

// A DHCP server sets the host name and resolv.conf, a hypervisor the CPU
// and product names: an OSC 52 in any of them could write the clipboard.
TEST_F(safe_run_test, system_texts_reach_the_terminal_without_controls) {
  if (const std::string why = namespaces_missing("--mount --uts"); !why.empty())
    GTEST_SKIP() << why;
  for (const char* target : {"/proc/cpuinfo", "/etc/resolv.conf", "/sys/class"}) {
    if (access(target, F_OK) != 0) GTEST_SKIP() << target << " is missing on this machine";
  }
  const std::string osc52 = "\033]52;c;ZXZpbA==\a";
  temp_dir fixture;
  write_file(fixture / "cpuinfo", "model name\t: CPU" + osc52 + "\n");
  write_file(fixture / "resolv.conf", "nameserver 192.0.2.1" + osc52 + "\n");
  write_file(fixture / "product_name",
             "Box\033[2J\x9b"
             "1m\n");
  write_file(fixture / "hostname", "host" + osc52);
  write_file(work_ / "tessaview.conf", "{host}|{cpu}|{host_model}|{dns}\n");
  const std::string sys = "/sys/class/dmi/id";
  const run_result result = run_in_namespaces(
      "--mount --uts",
      "cat " + shell_quoted(fixture / "hostname") +
          " > /proc/sys/kernel/hostname && mount --bind " + shell_quoted(fixture / "cpuinfo") +
          " /proc/cpuinfo && mount --bind " + shell_quoted(fixture / "resolv.conf") +
          " /etc/resolv.conf && mount -t tmpfs tmpfs /sys/class" + " && mkdir -p " + sys +
          " && cp " + shell_quoted(fixture / "product_name") + " " + sys);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "host]52;c;ZXZpbA==|CPU]52;c;ZXZpbA==|Box[2J1m|192.0.2.1]52;c;ZXZpbA==\n" +
                            std::string(kReset));
}

TEST_F(safe_run_test, output_that_cannot_be_written_is_an_error) {
  write_file(work_ / "tessaview.conf", testing::repeat("line\n", 100));
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"help"}}) {
    const run_result result =
        run_program(args, work_.path(), env(), {"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "tessaview: write error: No space left on device\n");
  }
}

// ext2 without the filetype feature reports every entry as of unknown type.
TEST_F(safe_run_test, pacman_database_without_entry_types_is_counted) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  const char* mkfs =
      access("/usr/sbin/mkfs.ext2", X_OK) == 0 ? "/usr/sbin/mkfs.ext2" : "/sbin/mkfs.ext2";
  if (access(mkfs, X_OK) != 0) GTEST_SKIP() << "mkfs.ext2 (e2fsprogs) is not installed";
  if (access("/dev/loop-control", F_OK) != 0) GTEST_SKIP() << "no loop devices here";
  temp_dir fixture;
  for (const char* package : {"bash-5.2", "zsh-5.9", "vim-9.0"}) {
    ASSERT_EQ(mkdir((fixture / package).c_str(), 0755), 0);
    write_file(fixture / (std::string(package) + "/desc"), "x\n");
  }
  write_file(fixture / "ALPM_DB_VERSION", "9\n");
  temp_dir image;
  ASSERT_EQ(std::system((std::string(mkfs) + " -q -O ^filetype -d " + shell_quoted(fixture.path()) +
                         " " + shell_quoted(image / "db.img") + " 1M >/dev/null 2>&1")
                            .c_str()),
            0);
  write_file(work_ / "tessaview.conf", "{packages}\n");
  stub("rpm", "echo rpm-ran");
  const std::string db = "/var/lib/pacman/local";
  const run_result result = run_in_namespaces(
      "--mount", "mount -t tmpfs tmpfs /var/lib && mkdir -p " + db + " && mount -o loop " +
                     shell_quoted(image / "db.img") + " " + db + " && rmdir " + db + "/lost+found");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "3\n" + std::string(kReset));
}

}  // namespace
}  // namespace tessaview
