// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// What the safe-run tests share: the fixture they derive theirs from,
// strace and its held and killed runs, and an exFAT stick. Cases that need
// a private mount, UTS namespace, a loop device, another user's files or
// strace run as root or with strace, and skip with a message elsewhere.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace tessaview::testing {

inline constexpr char kStrace[] = "/usr/bin/strace";
// LeakSanitizer cannot work under ptrace, so a sanitized program that strace
// runs checks no leaks; any other build ignores the variable.
inline constexpr char kUntraceableLeakCheck[] = "ASAN_OPTIONS=detect_leaks=0";

// Uptime, memory, date and time move between two runs, and a number may
// gain or lose a digit (9.8% to 10.2%); the rest does not. Each run of
// digits becomes one "#".
std::string without_digits(const std::string& text);

// The names in `dir`, sorted, one a line.
std::string listing(const std::string& dir);

// Empty where strace can trace a program here; otherwise why a test that
// watches or fails the program's system calls must skip.
std::string strace_missing();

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
extern const char kHeldRun[];

// The path of the system tool `name` in the system's directories, empty
// where it is not installed.
std::string system_tool(const char* name);

// An 8 MiB exFAT image on a loop device, for mounting through FUSE in a
// private namespace. The loop device is the machine's: it is detached again
// whatever happens.
class exfat_stick {
 public:
  // Empty where one can be made and mounted; otherwise why a test must skip.
  static std::string missing();

  exfat_stick();
  ~exfat_stick();
  exfat_stick(const exfat_stick&) = delete;
  exfat_stick& operator=(const exfat_stick&) = delete;

  const std::string& loop() const { return loop_; }
  // The shell command that mounts it on `dir`; the FUSE daemon ends with
  // the mount.
  std::string mount_on(const std::string& dir) const;

 private:
  temp_dir image_;
  std::string loop_;
};

// The fixture each safe-run test file derives its own from, named after
// the file (`class safe_run_output_test : public safe_run_fixture {};`).
class safe_run_fixture : public program_test {
 protected:
  // Runs the program under strace with `options`, in work_ with env() and
  // kUntraceableLeakCheck.
  run_result run_traced(const std::vector<std::string>& options,
                        const std::vector<std::string>& args = {});

  // What a first run in a fresh directory shows after its notice; with
  // `fixture_os`, a run that sees the fixture os-release.
  std::string default_summary(bool fixture_os = false);

  // Empty where a run can be given a private mount namespace without /proc.
  static std::string proc_hiding_missing();
  // Whether the program, behind the test wrapper (none, valgrind,
  // qemu-user) or the emulator, starts for `help` behind the shell command
  // line `launcher`, whose "$@" it is. It is tried even without either: a
  // foreign program that binfmt_misc hands to qemu-user looks native.
  static bool wrapper_runs(const std::string& launcher);
  // The wrapper's or the emulator's program name (the program's own where
  // there is neither), for a skip's reason.
  static std::string wrapper_name();

  void expect_default_summary(const run_result& result, const std::string& summary,
                              const std::string& what);
};

}  // namespace tessaview::testing
