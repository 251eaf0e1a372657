// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The built program where a user's directory, the system or the output is
// against it: a template that cannot be written, files that are not files
// or not the user's, commands planted in the current directory, control
// sequences in system texts, output that cannot be written. Cases that need
// a private mount, UTS namespace, a loop device, another user's files or
// strace run as root or with strace, and skip with a message elsewhere.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/default_template.h"
#include "app/help.h"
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
using testing::split_lines;
using testing::temp_dir;
using testing::write_file;

const uid_t kNobody = testing::nobody_uid();
constexpr char kStrace[] = "/usr/bin/strace";
// LeakSanitizer cannot work under ptrace, so a sanitized program that strace
// runs checks no leaks; any other build ignores the variable.
constexpr char kUntraceableLeakCheck[] = "ASAN_OPTIONS=detect_leaks=0";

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

// The names in `dir`, sorted, one a line.
std::string listing(const std::string& dir) {
  std::vector<std::string> names;
  DIR* stream = opendir(dir.c_str());
  if (!stream) return "(cannot list " + dir + ")";
  while (const dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(stream);
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += name + "\n";
  return out;
}

// Empty where strace can trace a program here; otherwise why a test that
// watches or fails the program's system calls must skip.
std::string strace_missing() {
  if (access(kStrace, X_OK) != 0) return "strace is not installed";
  const std::string probe = std::string(kStrace) + " -qq -o /dev/null /bin/true >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0) return "strace cannot trace programs here";
  return "";
}

class safe_run_test : public testing::program_test {
 protected:
  // Runs the program under strace with `options`, in work_ with env() and
  // kUntraceableLeakCheck.
  run_result run_traced(const std::vector<std::string>& options,
                        const std::vector<std::string>& args = {}) {
    std::vector<std::string> launcher = {kStrace, "-qq", "-e", "signal=none"};
    launcher.insert(launcher.end(), options.begin(), options.end());
    std::vector<std::string> environment = env();
    environment.emplace_back(kUntraceableLeakCheck);
    return run_program(args, work_.path(), environment, launcher);
  }

  // What a first run in a fresh directory shows after its notice.
  std::string default_summary() {
    temp_dir fresh;
    const run_result first = run_program({}, fresh.path(), env());
    EXPECT_TRUE(first.out.starts_with(kNotice)) << first.out;
    return without_digits(first.out.substr(kNotice.size()));
  }

  void expect_no_device_opened(bool with_proc);

  // Empty where a run can be given a private mount namespace without /proc.
  static std::string proc_hiding_missing() {
    if (std::string why = namespaces_missing(); !why.empty()) return why;
    if (std::getenv("TESSAVIEW_TEST_WRAPPER"))
      return "the test wrapper (valgrind) cannot run without /proc";
#ifdef __SANITIZE_ADDRESS__
    return "the sanitizers cannot run without /proc";
#else
    return "";
#endif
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

// In a shared /tmp, another user's checkout or a stranger's repository, the
// template and the logos may be someone else's, escapes and all: they are
// used only when every name on the way is the user's or root's.
TEST_F(safe_run_test, another_users_template_or_logo_is_not_shown) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const std::string summary = default_summary();
  const std::string refused = "tessaview: ignoring tessaview.conf: owned by another user\n";
  const std::string planted = "\033]52;c;ZXZpbA==\a{user}\n";
  write_file(work_ / "tessaview.conf", planted);
  ASSERT_EQ(chown((work_ / "tessaview.conf").c_str(), kNobody, kNobody), 0);
  run_result result = run();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, refused);
  EXPECT_EQ(without_digits(result.out), summary);
  EXPECT_EQ(read_file(work_ / "tessaview.conf"), planted);
  EXPECT_EQ(listing(work_.path()), "tessaview.conf\n");

  // A link that another user planted, to a file of the user's own.
  temp_dir mine;
  write_file(mine / "download", planted);
  ASSERT_EQ(unlink((work_ / "tessaview.conf").c_str()), 0);
  ASSERT_EQ(symlink((mine / "download").c_str(), (work_ / "tessaview.conf").c_str()), 0);
  ASSERT_EQ(lchown((work_ / "tessaview.conf").c_str(), kNobody, kNobody), 0);
  result = run();
  EXPECT_EQ(result.err, refused);
  EXPECT_EQ(without_digits(result.out), summary);

  // sudo in one's own folder: the user who ran sudo is trusted.
  std::vector<std::string> sudo_env = env();
  sudo_env.push_back("SUDO_UID=" + std::to_string(kNobody));
  result = run_program({}, work_.path(), sudo_env);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "\033]52;c;ZXZpbA==\aroot\n" + std::string(kReset));

  // A refused logo is a missing one, said once per file however often the
  // template asks for it; the other size still shows.
  ASSERT_EQ(unlink((work_ / "tessaview.conf").c_str()), 0);
  write_file(work_ / "tessaview.conf", "{logo}|{small_logo}\n{logo}|{small_logo}\n");
  const std::string logo = testing::machine_logo_path(work_);
  const std::string small_logo = testing::machine_logo_path(work_, "_small");
  write_file(logo, "N1\nN2\n");
  write_file(small_logo, "S1\nS2\n");
  ASSERT_EQ(chown(logo.c_str(), kNobody, kNobody), 0);
  const std::string logo_name = logo.substr(work_.path().size() + 1);
  const std::string small_name = small_logo.substr(work_.path().size() + 1);
  result = run();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "tessaview: ignoring " + logo_name + ": owned by another user\n");
  EXPECT_EQ(result.out, "|S1\n|S2\n" + std::string(kReset));

  // The folder above counts too.
  ASSERT_EQ(chown(logo.c_str(), 0, 0), 0);
  ASSERT_EQ(chown((work_ / "logos").c_str(), kNobody, kNobody), 0);
  result = run();
  EXPECT_EQ(result.err, "tessaview: ignoring " + logo_name +
                            ": owned by another user\n"
                            "tessaview: ignoring " +
                            small_name + ": owned by another user\n");
  EXPECT_EQ(result.out, "|\n|\n" + std::string(kReset));
}

// A link to a device in place of the template or a logo must never reach
// its driver: opening a terminal allocates a console, a watchdog starts its
// countdown, a serial port pulses its lines. The device here is a node in a
// private tmpfs, and strace shows every open the program makes.
void safe_run_test::expect_no_device_opened(bool with_proc) {
  const std::string devices = work_ / "devices";
  const std::string device = devices + "/ttyS9";
  ASSERT_EQ(mkdir(devices.c_str(), 0755), 0);
  ASSERT_EQ(symlink(device.c_str(), testing::machine_logo_path(work_).c_str()), 0);
  ASSERT_EQ(symlink(device.c_str(), testing::machine_logo_path(work_, "_small").c_str()), 0);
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
    const run_result result = run_in_namespaces(
        "--mount", setup,
        std::string(kUntraceableLeakCheck) + " exec " + kStrace + " -f -qq -y -e signal=none -o " +
            shell_quoted(log) + " -e trace=open,openat,openat2 \"$@\"");
    EXPECT_EQ(result.exit_status, 0) << what;
    EXPECT_EQ(result.err, "") << what;
    EXPECT_EQ(result.out, (template_is_device ? "" : "x\n") + std::string(kReset)) << what;
    // Every open of the names, or that strace shows reaching the device, is
    // one with O_PATH; there is at least one.
    const std::string name = template_is_device ? "\"tessaview.conf\"" : "\"logos/";
    int path_opens = 0;
    for (const std::string& line : split_lines(read_file(log))) {
      const bool reaches = line.find(name) != std::string::npos ||
                           line.find("<" + device + ">") != std::string::npos;
      if (!reaches) continue;
      EXPECT_NE(line.find("O_PATH"), std::string::npos) << what << ": " << line;
      ++path_opens;
    }
    EXPECT_GE(path_opens, template_is_device ? 1 : 2) << what;
  }
}

TEST_F(safe_run_test, no_device_is_opened_for_a_template_or_logo) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  expect_no_device_opened(true);
}

// Without /proc (some chroots) the file is opened again by its path, and
// the type is still checked before that.
TEST_F(safe_run_test, no_device_is_opened_without_proc) {
  if (const std::string why = proc_hiding_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  expect_no_device_opened(false);
}

// Standard input and output closed by the caller: nothing the run opens may
// take their numbers, and output that went nowhere is not a success.
TEST_F(safe_run_test, closed_standard_descriptors_stay_apart_and_a_closed_output_fails) {
  const std::string lost = "tessaview: write error: Bad file descriptor\n";
  const std::string shown = "x\n" + std::string(kReset);
  const struct {
    const char* redirections;
    bool first_run;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {">&-", false, 1, "", lost},    {"<&- >&-", false, 1, "", lost},
      {"<&- >&-", true, 1, "", lost}, {">&- 2>&-", false, 1, "", ""},
      {"<&-", false, 0, shown, ""},   {"2>&-", false, 0, shown, ""},
      {"<&- 2>&-", true, 0, "", ""},
  };
  // Valgrind itself cannot start without standard error.
  const bool wrapped = std::getenv("TESSAVIEW_TEST_WRAPPER") != nullptr;
  for (const auto& c : cases) {
    const std::string what = std::string(c.redirections) + (c.first_run ? " first run" : "");
    if (wrapped && what.find("2>&-") != std::string::npos) continue;
    unlink((work_ / "tessaview.conf").c_str());
    if (!c.first_run) write_file(work_ / "tessaview.conf", "x\n");
    const run_result result =
        run_program({}, work_.path(), env(),
                    {"/bin/sh", "-c", std::string("exec \"$@\" ") + c.redirections, "sh"});
    EXPECT_EQ(result.exit_status, c.status) << what;
    EXPECT_EQ(result.err, c.err) << what;
    if (c.first_run) {
      EXPECT_EQ(read_file(work_ / "tessaview.conf"), kDefaultTemplate) << what;
      EXPECT_EQ(listing(work_.path()), "tessaview.conf\n") << what;
      if (c.status == 0) {
        EXPECT_TRUE(result.out.starts_with(kNotice)) << what;
      }
    } else {
      EXPECT_EQ(result.out, c.out) << what;
    }
  }
}

// NFS and quotas report some write errors only when the file is closed. The
// close of standard output is made to fail: it is the last close of
// descriptor 1 in a traced run.
TEST_F(safe_run_test, failed_close_of_the_output_is_a_write_error) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  write_file(work_ / "tessaview.conf", "x\n");
  temp_dir traces;
  const std::string log = traces / "closes";
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"help"}}) {
    const std::string what = args.empty() ? "run" : "help";
    ASSERT_EQ(run_traced({"-o", log, "-e", "trace=close"}, args).exit_status, 0) << what;
    std::size_t output_close = 0;
    std::size_t closes = 0;
    for (const std::string& line : split_lines(read_file(log))) {
      if (!line.starts_with("close(")) continue;
      ++closes;
      if (line.starts_with("close(1)")) output_close = closes;
    }
    ASSERT_NE(output_close, 0u) << what;
    const run_result result =
        run_traced({"-o", "/dev/null", "-e", "trace=close", "-e",
                    "inject=close:error=EIO:when=" + std::to_string(output_close)},
                   args);
    EXPECT_EQ(result.exit_status, 1) << what;
    EXPECT_EQ(result.err, "tessaview: write error: Input/output error\n") << what;
    EXPECT_EQ(result.out, args.empty() ? "x\n" + std::string(kReset) : std::string(kHelpText))
        << what;
  }
}

// A run killed while it writes the template (here by SIGXFSZ, as a Ctrl-C or
// a kill would) leaves nothing, and the next run starts afresh.
TEST_F(safe_run_test, run_killed_while_writing_the_template_leaves_nothing) {
  // The shell's file size limit, in blocks of 512 or 1024 bytes, is below
  // the template's size.
  const run_result killed =
      run_program({}, work_.path(), env(), {"/bin/sh", "-c", "ulimit -f 1 && exec \"$@\"", "sh"});
  EXPECT_NE(killed.exit_status, 0);
  EXPECT_EQ(listing(work_.path()), "");
  const run_result next = run();
  EXPECT_TRUE(next.out.starts_with(kNotice));
  EXPECT_EQ(read_file(work_ / "tessaview.conf"), kDefaultTemplate);
  EXPECT_EQ(listing(work_.path()), "tessaview.conf\n");
}

// After a power loss, a template named before its bytes reached the disk
// comes back empty and every later run shows nothing. strace shows the
// order and fails the calls that a disk or a file system without hard
// links fails.
TEST_F(safe_run_test, template_is_on_the_disk_before_it_has_its_name) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  const std::string summary = default_summary();
  temp_dir traces;
  const std::string log = traces / "calls";
  run_result result = run_traced({"-o", log, "-e", "trace=fsync,linkat"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(result.out.starts_with(kNotice));
  std::string calls;
  for (const std::string& line : split_lines(read_file(log)))
    calls += line.substr(0, line.find('(')) + " ";
  // The file, its name, then the directory that holds the name.
  EXPECT_EQ(calls, "fsync linkat fsync ") << read_file(log);
  EXPECT_EQ(read_file(work_ / "tessaview.conf"), kDefaultTemplate);

  const struct {
    const char* what;
    std::vector<std::string> faults;
    bool created;
  } cases[] = {
      {"the disk fails", {"-e", "inject=fsync:error=EIO"}, false},
      {"no hard links", {"-e", "inject=linkat:error=EPERM"}, true},
      {"no hard links, then the disk fails",
       {"-e", "inject=linkat:error=EPERM", "-e", "inject=fsync:error=EIO:when=2"},
       false},
  };
  for (const auto& c : cases) {
    unlink((work_ / "tessaview.conf").c_str());
    std::vector<std::string> options = {"-o", "/dev/null", "-e", "trace=fsync,linkat"};
    options.insert(options.end(), c.faults.begin(), c.faults.end());
    result = run_traced(options);
    EXPECT_EQ(result.exit_status, 0) << c.what;
    EXPECT_EQ(result.err, "") << c.what;
    EXPECT_EQ(without_digits(result.out), (c.created ? std::string(kNotice) : "") + summary)
        << c.what;
    EXPECT_EQ(listing(work_.path()), c.created ? "tessaview.conf\n" : "") << c.what;
    if (c.created) {
      EXPECT_EQ(read_file(work_ / "tessaview.conf"), kDefaultTemplate) << c.what;
    }
  }
}

// Some chroots have no /proc: the template is then written under a hidden
// name and linked into place, which leaves nothing else behind either.
TEST_F(safe_run_test, template_is_created_without_proc) {
  if (const std::string why = proc_hiding_missing(); !why.empty()) GTEST_SKIP() << why;
  const run_result result =
      run_in_namespaces("--mount", "mount -t tmpfs tmpfs /proc", "\"$@\"; /bin/ls -A");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out.starts_with(kNotice)) << result.out;
  EXPECT_TRUE(result.out.ends_with(std::string(kReset) + "tessaview.conf\n")) << result.out;
  EXPECT_EQ(read_file(work_ / "tessaview.conf"), kDefaultTemplate);
}

// exFAT and vfat sticks, CIFS and many FUSE file systems have no hard
// links, so a template made by linking is never made there.
TEST_F(safe_run_test, template_is_created_on_a_file_system_without_hard_links) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  const auto tool = [](const char* name) {
    for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/"}) {
      if (access((std::string(dir) + name).c_str(), X_OK) == 0) return std::string(dir) + name;
    }
    return std::string();
  };
  const std::string mkfs = tool("mkfs.exfat");
  const std::string mount_exfat = tool("mount.exfat-fuse");
  const std::string losetup = tool("losetup");
  if (mkfs.empty()) GTEST_SKIP() << "mkfs.exfat (exfatprogs) is not installed";
  if (mount_exfat.empty()) GTEST_SKIP() << "mount.exfat-fuse (exfat-fuse) is not installed";
  if (losetup.empty() || access("/dev/loop-control", F_OK) != 0)
    GTEST_SKIP() << "no loop devices here";
  if (access("/dev/fuse", F_OK) != 0) GTEST_SKIP() << "no FUSE here";

  temp_dir image;
  const std::string file = image / "stick.img";
  ASSERT_EQ(std::system(("truncate -s 8M " + shell_quoted(file) + " && " + mkfs + " " +
                         shell_quoted(file) + " >/dev/null 2>&1")
                            .c_str()),
            0);
  std::string loop;
  if (std::FILE* found = popen((losetup + " --find --show " + shell_quoted(file)).c_str(), "r")) {
    char line[256] = {};
    if (std::fgets(line, sizeof line, found)) loop = line;
    pclose(found);
  }
  if (!loop.empty() && loop.back() == '\n') loop.pop_back();
  // The loop device is the machine's: it is detached whatever happens here.
  struct detach {
    std::string command;
    ~detach() {
      // Nothing is left to do when detaching fails: the status is moot.
      if (!command.empty()) [[maybe_unused]]
        const int status = std::system(command.c_str());
    }
  } detach_loop{loop.empty() ? "" : losetup + " -d " + shell_quoted(loop)};
  ASSERT_TRUE(loop.starts_with("/dev/loop")) << loop;

  write_file(image / "expected", kDefaultTemplate);
  const std::string stick = work_ / "stick";
  ASSERT_EQ(mkdir(stick.c_str(), 0755), 0);
  // Two runs on the stick, then what they left; the FUSE daemon ends with
  // its mount.
  const run_result result = run_in_namespaces(
      "--mount",
      mount_exfat + " " + shell_quoted(loop) + " " + shell_quoted(stick) + " >/dev/null 2>&1",
      "cd " + shell_quoted(stick) +
          " && \"$@\" && \"$@\"; status=$?; /bin/ls -A; /usr/bin/cmp -s " +
          shell_quoted(image / "expected") + " tessaview.conf && echo whole; cd / && /bin/umount " +
          shell_quoted(stick) + "; exit $status");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  const std::string summary = default_summary();
  EXPECT_EQ(without_digits(result.out),
            std::string(kNotice) + summary + summary + "tessaview.conf\nwhole\n");
}

}  // namespace
}  // namespace tessaview
