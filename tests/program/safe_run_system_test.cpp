// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// What the system says reaches the terminal safely: control sequences
// in its texts are dropped, and databases without entry types are still
// read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "safe_run.h"

namespace tessaview {
namespace {

using testing::kReset;
using testing::run_result;
using testing::shell_quoted;
using testing::temp_dir;
using testing::write_file;

class safe_run_system_test : public testing::safe_run_fixture {};

TEST_F(safe_run_system_test, network_name_loses_raw_and_encoded_controls) {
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
TEST_F(safe_run_system_test, system_texts_reach_the_terminal_without_controls) {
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

// ext2 without the filetype feature reports every entry as of unknown type.
TEST_F(safe_run_system_test, pacman_database_without_entry_types_is_counted) {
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

// A FIFO or a device bound over a system file (os-release, the firmware's
// product name) would hold the run at its open for ever, or have its
// driver hear an open: only regular files are read, the rest counts as
// missing. The FIFOs here have no writer.
TEST_F(safe_run_system_test, fifo_or_device_at_a_system_path_counts_as_missing) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  temp_dir fixture;
  ASSERT_EQ(mkfifo((fixture / "os-release").c_str(), 0644), 0);
  write_file(work_ / "tessaview.conf", "{os}|{host_model}|{kernel}\n");
  const std::string sys = "/sys/class/dmi/id";
  const run_result result = run_in_namespaces(
      "--mount",
      "for file in /etc/os-release /usr/lib/os-release; do if [ -e $file ]; then mount --bind " +
          shell_quoted(fixture / "os-release") +
          " $file || exit 1; fi; done && mount -t tmpfs tmpfs /sys/class && mkdir -p " + sys +
          " && mkfifo " + sys + "/product_name && mknod " + sys + "/product_version c 1 3",
      "exec /usr/bin/timeout 20 \"$@\"");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out.starts_with("|Unknown|")) << result.out;
}

}  // namespace
}  // namespace tessaview
