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
using testing::program_command;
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

// Shell functions for a run held at, or killed at, one system call, in the
// form `held PATTERN ACTION` and `killed CALL N`, with the program as "$@".
// `held` runs the program under strace twice: first to find, in a trace of
// its opens and stat calls with their descriptors' paths, the first call
// whose line matches the awk pattern PATTERN; then stopped just after that
// call while the shell command ACTION runs, after which the program goes
// on. The stop is the one the test chose, not a delay. PROC names where
// this shell sees /proc, TRACE a file for the trace, LOG (when set) one for
// the held run's trace of its opens, that call and its signals. `killed` runs the
// program killed on entering its N-th CALL, which therefore does not
// happen.
constexpr char kHeldRun[] = R"sh(
export ASAN_OPTIONS=detect_leaks=0
program_path=$PATH
PATH=/usr/sbin:/usr/bin:/sbin:/bin
held() {
  pattern=$1 action=$2
  shift 2
  # musl's open() is the open call where the machine has one (x86-64).
  PATH=$program_path /usr/bin/strace -qq -y -e signal=none -o "$TRACE" -e trace=?open,openat,%%stat \
    "$@" >/dev/null 2>&1 </dev/null
  found=$(awk -v pattern="$pattern" '{ name = substr($0, 1, index($0, "(") - 1); n[name]++ }
    $0 ~ pattern { print name, n[name]; exit }' "$TRACE")
  if [ -z "$found" ]; then echo "no call matches $pattern" >&2; return 1; fi
  call=${found% *} when=${found#* }
  log=${LOG:-$TRACE.held}
  : >"$log"
  PATH=$program_path /usr/bin/strace -qq -o "$log" -e trace=?open,openat,"$call" \
    -e inject="$call":signal=SIGSTOP:when="$when" "$@" &
  tracer=$!
  # strace writes this line once the program is stopped; a program stopped
  # at each traced call for strace alone looks the same in /proc.
  until grep -q '^--- stopped by SIGSTOP ---$' "$log"; do
    kill -0 "$tracer" 2>/dev/null || break
    sleep 0.01
  done
  held=$(cat "$PROC/$tracer/task/$tracer/children")
  eval "$action"
  kill -CONT $held
  wait "$tracer"
}
killed() {
  call=$1 when=$2
  shift 2
  PATH=$program_path /usr/bin/strace -qq -e signal=none -o /dev/null -e trace="$call" \
    -e inject="$call":signal=SIGKILL:when="$when" "$@" >/dev/null 2>&1 </dev/null
  true
}
)sh";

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

  // What a first run in a fresh directory shows after its notice; with
  // `fixture_os`, a run that sees the fixture os-release.
  std::string default_summary(bool fixture_os = false) {
    temp_dir fresh;
    const run_result first =
        fixture_os
            ? run_with_fixture_os("true", "cd " + shell_quoted(fresh.path()) + " && exec \"$@\"")
            : run_program({}, fresh.path(), env());
    EXPECT_TRUE(first.out.starts_with(kNotice)) << first.out;
    return without_digits(first.out.substr(kNotice.size()));
  }

  void expect_no_device_opened(bool with_proc);

  // Whether the test wrapper (none, valgrind, qemu-user) starts the program
  // for `help` behind the shell command line `launcher`, whose "$@" it is.
  static bool wrapper_runs(const std::string& launcher) {
    if (testing::wrapper_words().empty()) return true;
    std::string command = launcher;
    for (const std::string& word : testing::wrapper_words()) command += " " + shell_quoted(word);
    for (const std::string& word : program_command()) command += " " + shell_quoted(word);
    return std::system(command.c_str()) == 0;
  }
  static std::string wrapper_name() {
    const std::string first = testing::wrapper_words().front();
    return first.substr(first.rfind('/') + 1);
  }

  // Empty where a run can be given a private mount namespace without /proc.
  static std::string proc_hiding_missing() {
    if (std::string why = namespaces_missing(); !why.empty()) return why;
    if (!wrapper_runs("/usr/bin/unshare --mount /bin/sh -c 'mount -t tmpfs tmpfs /proc && exec "
                      "\"$@\" help >/dev/null 2>&1' sh"))
      return "the test wrapper (" + wrapper_name() + ") cannot run without /proc";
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

  ASSERT_EQ(mkfifo(planted_logo_path().c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/stdin", planted_logo_path("_small").c_str()), 0);
  ASSERT_EQ(unlink((work_ / "tessaview.conf").c_str()), 0);
  write_file(work_ / "tessaview.conf", "{logo}x{small_logo}\n");
  result = run_for_logos();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, shown_without_logos("x\n" + std::string(kReset)));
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

// The commands' tools read files from places their environment names, and
// a relative or empty entry there names the current directory: curl's
// .curlrc (XDG_CONFIG_HOME=., CURL_HOME=.; one with output= writes any file
// root can read where others can read it), gsettings' GIO modules (code
// run as the user) and schemas (a leading ":" in XDG_DATA_DIRS). The
// commands run in "/", curl reads no .curlrc, and the environment is passed
// on as it is. The stubs report where they run, their arguments and the
// variable.
TEST_F(safe_run_test, commands_cannot_be_steered_from_the_current_directory) {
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
  // template asks for it; the other size still shows. The runs see the
  // fixture os-release, so that no installed logo stands in.
  if (const std::string why = fixture_os_missing(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(unlink((work_ / "tessaview.conf").c_str()), 0);
  write_file(work_ / "tessaview.conf", "{logo}|{small_logo}\n{logo}|{small_logo}\n");
  const std::string logo = testing::fixture_logo_path(work_);
  const std::string small_logo = testing::fixture_logo_path(work_, "_small");
  write_file(logo, "N1\nN2\n");
  write_file(small_logo, "S1\nS2\n");
  ASSERT_EQ(chown(logo.c_str(), kNobody, kNobody), 0);
  const std::string logo_name = logo.substr(work_.path().size() + 1);
  const std::string small_name = small_logo.substr(work_.path().size() + 1);
  result = run_with_fixture_os();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "tessaview: ignoring " + logo_name + ": owned by another user\n");
  EXPECT_EQ(result.out, "|S1\n|S2\n" + std::string(kReset));

  // The folder above counts too.
  ASSERT_EQ(chown(logo.c_str(), 0, 0), 0);
  ASSERT_EQ(chown((work_ / "logos").c_str(), kNobody, kNobody), 0);
  result = run_with_fixture_os();
  EXPECT_EQ(result.err, "tessaview: ignoring " + logo_name +
                            ": owned by another user\n"
                            "tessaview: ignoring " +
                            small_name + ": owned by another user\n");
  EXPECT_EQ(result.out, "|\n|\n" + std::string(kReset));
}

// Another user who can write the directory swaps a name for a link of
// theirs while the program runs: to a root-owned file whose bytes they
// chose (a setuid program's /proc/<pid>/cmdline, say). The run is held just
// after the name is judged, the swap made, and the run let go on: what is
// read is what was judged.
TEST_F(safe_run_test, name_swapped_after_its_check_is_not_followed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  temp_dir elsewhere;
  write_file(elsewhere / "chosen", "\033]52;c;ZXZpbA==\aplanted\n");
  const std::string logo = testing::machine_logo_path(work_);
  const std::string logo_name = logo.substr(work_.path().size() + 1);
  const struct {
    std::string name;  // swapped, relative to work_
    std::string template_text;
    std::string out;
  } cases[] = {
      {"tessaview.conf", "mine\n", "mine\n"},
      {logo_name, "{logo}|\n", "L|\n"},
  };
  for (const auto& c : cases) {
    unlink((work_ / "tessaview.conf").c_str());
    write_file(work_ / "tessaview.conf", c.template_text);
    write_file(logo, "L\n");
    unlink((work_ / "theirs").c_str());
    ASSERT_EQ(symlink((elsewhere / "chosen").c_str(), (work_ / "theirs").c_str()), 0);
    ASSERT_EQ(lchown((work_ / "theirs").c_str(), kNobody, kNobody), 0);
    const std::string name = c.name.substr(c.name.rfind('/') + 1);
    temp_dir traces;
    const std::string script =
        std::string(kHeldRun) + "PROC=/proc TRACE=" + shell_quoted(traces / "trace") +
        "; held 'stat.*" + name + "' 'mv -fT theirs " + shell_quoted(c.name) + "' \"$@\"";
    const run_result result = run_program({}, work_.path(), env(), {"/bin/sh", "-c", script, "sh"});
    EXPECT_EQ(result.exit_status, 0) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_EQ(result.out, c.out + std::string(kReset)) << c.name;
    // The swap was made.
    struct stat st {};
    ASSERT_EQ(lstat((work_ / c.name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.name;
  }
}

// A hard link records no maker: where the kernel does not protect hard
// links, another user can link a root-owned file whose bytes they chose
// into a directory they can write. Such a file is used only from a
// directory closed to others. The links are made here as root.
TEST_F(safe_run_test, hard_linked_file_is_used_only_from_a_closed_directory) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to judge root's hard-linked files";
  // The runs see the fixture os-release, so that no installed logo stands
  // in for a refused one.
  if (const std::string why = fixture_os_missing(); !why.empty()) GTEST_SKIP() << why;
  const std::string summary = default_summary(true);
  temp_dir elsewhere;
  const std::string chosen = "\033]52;c;ZXZpbA==\achosen\n";
  write_file(elsewhere / "template", chosen);
  write_file(elsewhere / "logo", "L\n");
  const std::string logo = testing::fixture_logo_path(work_);
  const std::string logo_name = logo.substr(work_.path().size() + 1);
  ASSERT_EQ(link((elsewhere / "logo").c_str(), logo.c_str()), 0);
  const struct {
    mode_t mode;  // of the directory holding the links
    bool used;
  } cases[] = {{01777, false}, {0775, false}, {0757, false}, {0755, true}};
  for (const auto& c : cases) {
    const std::string what = "mode " + std::to_string(c.mode);
    unlink((work_ / "tessaview.conf").c_str());
    ASSERT_EQ(link((elsewhere / "template").c_str(), (work_ / "tessaview.conf").c_str()), 0);
    ASSERT_EQ(chmod(work_.path().c_str(), c.mode), 0);
    ASSERT_EQ(chmod((work_ / "logos").c_str(), c.mode), 0);
    run_result result = run_with_fixture_os();
    EXPECT_EQ(result.exit_status, 0) << what;
    if (c.used) {
      EXPECT_EQ(result.err, "") << what;
      EXPECT_EQ(result.out, chosen + std::string(kReset)) << what;
    } else {
      // The default template shows the logo, which is refused too.
      EXPECT_EQ(result.err,
                "tessaview: ignoring tessaview.conf: owned by another user\n"
                "tessaview: ignoring " +
                    logo_name + ": owned by another user\n")
          << what;
      EXPECT_EQ(without_digits(result.out), summary) << what;
    }
    // The logo alone, from the same directory.
    unlink((work_ / "tessaview.conf").c_str());
    write_file(work_ / "tessaview.conf", "{logo}|\n");
    result = run_with_fixture_os();
    EXPECT_EQ(result.err,
              c.used ? "" : "tessaview: ignoring " + logo_name + ": owned by another user\n")
        << what;
    EXPECT_EQ(result.out, (c.used ? "L|\n" : "|\n") + std::string(kReset)) << what;
  }
  ASSERT_EQ(chmod(work_.path().c_str(), 0700), 0);
}

// Installed setuid root, the program's effective user is root whoever runs
// it, and the caller chooses the environment: SUDO_UID must not let them
// name themselves trusted. A setuid copy of the program, in a directory of
// its own, is run as another user.
// The ELF machine of a program file (e_machine, bytes 18 and 19), empty
// for a file that is too short to have one.
std::string elf_machine(const std::string& path) {
  const std::string head = read_file(path).substr(0, 20);
  return head.size() == 20 ? head.substr(18, 2) : std::string();
}

TEST_F(safe_run_test, sudo_uid_is_not_honoured_by_a_setuid_program) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a setuid copy of the program";
  if (program_command().size() > 1) GTEST_SKIP() << "a setuid copy cannot run under the emulator";
  // The kernel hands another machine's program to its emulator through
  // binfmt_misc, which runs it with the caller's own credentials.
  if (elf_machine(program_command().back()) != elf_machine("/bin/sh"))
    GTEST_SKIP() << "a setuid copy of another machine's program does not run setuid";
  if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
  temp_dir programs;
  const std::string copy = programs / "tessaview";
  write_file(copy, read_file(program_command().back()));
  ASSERT_EQ(chmod(copy.c_str(), 04755), 0);
  ASSERT_EQ(chmod(programs.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(work_.path().c_str(), 0755), 0);
  const std::string planted = "\033]52;c;ZXZpbA==\aplanted\n";
  write_file(work_ / "tessaview.conf", planted);
  ASSERT_EQ(chown((work_ / "tessaview.conf").c_str(), kNobody, kNobody), 0);
  const std::vector<std::string> as_nobody = {
      "/bin/sh", "-c",
      "exec /usr/bin/setpriv --reuid=" + std::to_string(kNobody) +
          " --regid=" + std::to_string(kNobody) + " --clear-groups \"$0\"",
      copy};
  for (const bool with_sudo_uid : {false, true}) {
    std::vector<std::string> environment = env();
    if (with_sudo_uid) environment.push_back("SUDO_UID=" + std::to_string(kNobody));
    const run_result result = run_program({}, work_.path(), environment, as_nobody);
    const std::string what = with_sudo_uid ? "SUDO_UID" : "no SUDO_UID";
    EXPECT_EQ(result.exit_status, 0) << what;
    EXPECT_EQ(result.err, "tessaview: ignoring tessaview.conf: owned by another user\n") << what;
    EXPECT_EQ(result.out.find("planted"), std::string::npos) << what;
  }
  EXPECT_EQ(read_file(work_ / "tessaview.conf"), planted);
}

// A link to a device in place of the template or a logo must never reach
// its driver: opening a terminal allocates a console, a watchdog starts its
// countdown, a serial port pulses its lines. The device here is a node in a
// private tmpfs, and strace shows every open the program makes.
void safe_run_test::expect_no_device_opened(bool with_proc) {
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

TEST_F(safe_run_test, no_device_is_opened_for_a_template_or_logo) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = fixture_os_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  expect_no_device_opened(true);
}

// Without /proc (some chroots) the file is opened again by its path, and
// the type is still checked before that.
TEST_F(safe_run_test, no_device_is_opened_without_proc) {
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
TEST_F(safe_run_test, without_proc_a_file_is_reopened_only_where_nobody_else_can_swap_it) {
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
  // A test wrapper may not start without standard error (valgrind).
  const bool runs_without_error_output =
      wrapper_runs("/bin/sh -c 'exec \"$@\" help >/dev/null 2>&-' sh");
  for (const auto& c : cases) {
    const std::string what = std::string(c.redirections) + (c.first_run ? " first run" : "");
    if (!runs_without_error_output && what.find("2>&-") != std::string::npos) continue;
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
    // The C library's words for EIO: glibc's or musl's.
    EXPECT_TRUE(result.err == "tessaview: write error: Input/output error\n" ||
                result.err == "tessaview: write error: I/O error\n")
        << what << ": " << result.err;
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

std::string system_tool(const char* name) {
  for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/"}) {
    if (access((std::string(dir) + name).c_str(), X_OK) == 0) return std::string(dir) + name;
  }
  return std::string();
}

// An 8 MiB exFAT image on a loop device, for mounting through FUSE in a
// private namespace. The loop device is the machine's: it is detached again
// whatever happens.
class exfat_stick {
 public:
  // Empty where one can be made and mounted; otherwise why a test must skip.
  static std::string missing() {
    if (system_tool("mkfs.exfat").empty()) return "mkfs.exfat (exfatprogs) is not installed";
    if (system_tool("mount.exfat-fuse").empty())
      return "mount.exfat-fuse (exfat-fuse) is not installed";
    if (system_tool("losetup").empty() || access("/dev/loop-control", F_OK) != 0)
      return "no loop devices here";
    if (access("/dev/fuse", F_OK) != 0) return "no FUSE here";
    return "";
  }

  exfat_stick() {
    const std::string file = image_ / "stick.img";
    if (std::system(("truncate -s 8M " + shell_quoted(file) + " && " + system_tool("mkfs.exfat") +
                     " " + shell_quoted(file) + " >/dev/null 2>&1")
                        .c_str()) != 0)
      return;
    const std::string find = system_tool("losetup") + " --find --show " + shell_quoted(file);
    if (std::FILE* found = popen(find.c_str(), "r")) {
      char line[256] = {};
      if (std::fgets(line, sizeof line, found)) loop_ = line;
      pclose(found);
    }
    if (!loop_.empty() && loop_.back() == '\n') loop_.pop_back();
  }
  ~exfat_stick() {
    // Nothing is left to do when detaching fails: the status is moot.
    if (!loop_.empty()) [[maybe_unused]]
      const int status =
          std::system((system_tool("losetup") + " -d " + shell_quoted(loop_)).c_str());
  }
  exfat_stick(const exfat_stick&) = delete;
  exfat_stick& operator=(const exfat_stick&) = delete;

  const std::string& loop() const { return loop_; }
  // The shell command that mounts it on `dir`; the FUSE daemon ends with
  // the mount.
  std::string mount_on(const std::string& dir) const {
    return system_tool("mount.exfat-fuse") + " " + shell_quoted(loop_) + " " + shell_quoted(dir) +
           " >/dev/null 2>&1";
  }

 private:
  temp_dir image_;
  std::string loop_;
};

// exFAT and vfat sticks, CIFS and many FUSE file systems have no hard
// links, so a template made by linking is never made there.
TEST_F(safe_run_test, template_is_created_on_a_file_system_without_hard_links) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = exfat_stick::missing(); !why.empty()) GTEST_SKIP() << why;
  const exfat_stick image;
  ASSERT_TRUE(image.loop().starts_with("/dev/loop")) << image.loop();
  temp_dir expected;
  write_file(expected / "template", kDefaultTemplate);
  const std::string stick = work_ / "stick";
  ASSERT_EQ(mkdir(stick.c_str(), 0755), 0);
  // Two runs on the stick, then what they left.
  const run_result result =
      run_in_namespaces("--mount", image.mount_on(stick),
                        "cd " + shell_quoted(stick) +
                            " && \"$@\" && \"$@\"; status=$?; /bin/ls -A; /usr/bin/cmp -s " +
                            shell_quoted(expected / "template") +
                            " tessaview.conf && echo whole; cd / && /bin/umount " +
                            shell_quoted(stick) + "; exit $status");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  const std::string summary = default_summary();
  EXPECT_EQ(without_digits(result.out),
            std::string(kNotice) + summary + summary + "tessaview.conf\nwhole\n");
}

// A run killed while it makes the template (Ctrl-C, a logout, the OOM
// killer) must not leave a short or empty tessaview.conf, which every later
// run would show as it is. The run is killed on entering each system call
// from the first try at an unnamed file to the sync of the directory, in
// turn, on file systems with unnamed files (ext4, tmpfs) and one without
// them or hard links (exFAT through FUSE). What may remain: nothing, the
// whole template, and, only where unnamed files are refused, one hidden
// temporary file (from its creation until it is named).
TEST_F(safe_run_test, run_killed_at_any_step_of_the_creation_leaves_no_short_template) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  if (system_tool("mkfs.ext4").empty()) GTEST_SKIP() << "mkfs.ext4 (e2fsprogs) is not installed";
  if (access("/dev/loop-control", F_OK) != 0) GTEST_SKIP() << "no loop devices here";
  if (const std::string why = exfat_stick::missing(); !why.empty()) GTEST_SKIP() << why;
  temp_dir files;
  write_file(files / "template", kDefaultTemplate);
  const std::string ext4 = files / "ext4.img";
  ASSERT_EQ(
      std::system(("truncate -s 8M " + shell_quoted(ext4) + " && " + system_tool("mkfs.ext4") +
                   " -q " + shell_quoted(ext4) + " >/dev/null 2>&1")
                      .c_str()),
      0);
  const exfat_stick stick;
  ASSERT_TRUE(stick.loop().starts_with("/dev/loop")) << stick.loop();
  const std::string dir = work_ / "fs";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  // The calls of the creation, each as "name ordinal" among the calls of
  // that name; each run then killed at one of them, in a directory of its
  // own, lists what it left.
  const std::string calls = "openat,write,fsync,close,linkat,renameat2,renameat,unlinkat,%%stat";
  const std::string then =
      std::string(kHeldRun) + "cd " + shell_quoted(dir) + " && mkdir probe && cd probe && " +
      "PATH=$program_path /usr/bin/strace -qq -o " + shell_quoted(files / "steps") +
      " -e trace=" + calls + " \"$@\" >/dev/null && cd .. && " +
      "awk '{ name = substr($0, 1, index($0, \"(\") - 1); n[name]++ }"
      " /O_TMPFILE/ && !on { on = 1 } on { print name, n[name] }"
      " on && name == \"fsync\" && ++synced == 2 { exit }' " +
      shell_quoted(files / "steps") + " > " + shell_quoted(files / "kills") +
      " && i=0 && while read -r call n; do i=$((i + 1)); mkdir k$i && cd k$i;"
      " killed $call $n \"$@\"; printf '%s %s:' $call $n;"
      " for f in $(ls -A); do case $f in"
      " tessaview.conf) if cmp -s " +
      shell_quoted(files / "template") +
      " $f; then printf ' whole'; else printf ' short'; fi ;;"
      " .tessaview.conf.*) printf ' hidden' ;; *) printf ' %s' $f ;; esac; done; echo; cd ..;"
      " done < " +
      shell_quoted(files / "kills") + "; cd / && umount " + shell_quoted(dir);
  const struct {
    std::string name;
    std::string mount;
    bool unnamed_files;
  } cases[] = {
      {"tmpfs", "mount -t tmpfs tmpfs " + shell_quoted(dir), true},
      {"ext4", "mount -o loop " + shell_quoted(ext4) + " " + shell_quoted(dir), true},
      {"exFAT", stick.mount_on(dir), false},
  };
  for (const auto& c : cases) {
    const run_result result = run_in_namespaces("--mount", c.mount, then);
    EXPECT_EQ(result.err, "") << c.name;
    const std::vector<std::string> lines = split_lines(result.out);
    EXPECT_GE(lines.size(), 5u) << c.name << ": " << read_file(files / "steps");
    for (const std::string& line : lines) {
      const std::string left = line.substr(line.find(':') + 1);
      const bool allowed =
          left == "" || left == " whole" || (!c.unnamed_files && left == " hidden");
      EXPECT_TRUE(allowed) << c.name << ", killed at " << line;
    }
    // The kills are real: the first leaves nothing, the last a whole
    // template, and without unnamed files the temporary one is seen.
    if (lines.empty()) continue;
    EXPECT_TRUE(lines.front().ends_with(":")) << c.name << ": " << lines.front();
    EXPECT_TRUE(lines.back().ends_with(": whole")) << c.name << ": " << lines.back();
    EXPECT_EQ(result.out.find("hidden") != std::string::npos, !c.unnamed_files)
        << c.name << ": " << result.out;
  }
}

}  // namespace
}  // namespace tessaview
