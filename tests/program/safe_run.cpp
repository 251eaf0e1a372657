// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "safe_run.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace tessaview::testing {

// Helpers behind the safe-run tests: they decide whether a machine can host a case, set up the
// traced, held or killed run, and reduce its output to something comparable. The checks return an
// empty string for "go ahead" and otherwise the skip message, so callers test them before building
// a device or starting a trace. Summaries are compared with their digits masked: `default_summary`
// produces the masked reference and `expect_default_summary` masks the run's output in the same
// way.
std::string without_digits(const std::string& text) {
  std::string out;
  for (char ch : text) {
    // The cast matters for bytes above 127, as in UTF-8 text: `isdigit` is undefined for a
    // negative `char`.
    const bool digit = std::isdigit(static_cast<unsigned char>(ch)) != 0;
    if (!digit) {
      // "10.2%" and "9.8%" both become "#.#%". A "#" already in the text absorbs digits right
      // after it, so "#5" gives "#".
      out += ch;
    } else if (out.empty() || out.back() != '#') {
      out += '#';
    }
  }
  return out;
}

std::string listing(const std::string& dir) {
  std::vector<std::string> names;
  DIR* stream = opendir(dir.c_str());
  if (!stream) return "(cannot list " + dir + ")";
  while (const dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    // Other dot names stay in, so a hidden temporary file left by a run shows up.
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(stream);
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += name + "\n";
  return out;
}

std::string strace_missing() {
  if (access(kStrace, X_OK) != 0) return "strace is not installed";
  // An executable strace is not enough, since a container or kernel setting may forbid ptrace;
  // tracing `/bin/true` tries the real thing.
  const std::string probe = std::string(kStrace) + " -qq -o /dev/null /bin/true >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0) return "strace cannot trace programs here";
  return "";
}

// The trace of the first run turns the pattern into a call name and its ordinal: if the matching
// line is the third `openat`, awk prints "openat 3" and the second run injects SIGSTOP with
// `when=3`. Both runs must therefore make the same calls up to that point. The program's own PATH
// is put back only for strace and its child, while the helpers use the system's. The stopped
// program is found as the tracer's child, because the signal to continue must reach it and not
// strace.
const char kHeldRun[] = R"sh(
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

std::string system_tool(const char* name) {
  for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/"}) {
    if (access((std::string(dir) + name).c_str(), X_OK) == 0) return std::string(dir) + name;
  }
  return std::string();
}

std::string exfat_stick::missing() {
  if (system_tool("mkfs.exfat").empty()) return "mkfs.exfat (exfatprogs) is not installed";
  if (system_tool("mount.exfat-fuse").empty())
    return "mount.exfat-fuse (exfat-fuse) is not installed";
  if (system_tool("losetup").empty() || access("/dev/loop-control", F_OK) != 0)
    return "no loop devices here";
  if (access("/dev/fuse", F_OK) != 0) return "no FUSE here";
  return "";
}

// A failed step leaves `loop_` empty instead of throwing, so a test must check `loop()` before
// mounting.
exfat_stick::exfat_stick() {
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
  // losetup ends the device name with a newline, which quoting would otherwise keep as part of the
  // path.
  if (!loop_.empty() && loop_.back() == '\n') loop_.pop_back();
}

// The body runs before the members are destroyed, so the device is detached while `image_` still
// exists.
exfat_stick::~exfat_stick() {
  // Nothing is left to do when detaching fails: the status is moot.
  if (!loop_.empty()) [[maybe_unused]]
    const int status = std::system((system_tool("losetup") + " -d " + shell_quoted(loop_)).c_str());
}

std::string exfat_stick::mount_on(const std::string& dir) const {
  return system_tool("mount.exfat-fuse") + " " + shell_quoted(loop_) + " " + shell_quoted(dir) +
         " >/dev/null 2>&1";
}

run_result safe_run_fixture::run_traced(const std::vector<std::string>& options,
                                        const std::vector<std::string>& args) {
  std::vector<std::string> launcher = {kStrace, "-qq", "-e", "signal=none"};
  launcher.insert(launcher.end(), options.begin(), options.end());
  std::vector<std::string> environment = env();
  environment.emplace_back(kUntraceableLeakCheck);
  return run_program(args, work_.path(), environment, launcher);
}

std::string safe_run_fixture::default_summary(bool fixture_os) {
  temp_dir fresh;
  const run_result first =
      fixture_os
          ? run_with_fixture_os("true", "cd " + shell_quoted(fresh.path()) + " && exec \"$@\"")
          : run_program({}, fresh.path(), env());
  EXPECT_TRUE(first.out.starts_with(kNotice)) << first.out;
  return without_digits(first.out.substr(kNotice.size()));
}

// `launcher` is shell text and goes in unquoted; the words after it are quoted one by one and
// become its "$@", wrapper first.
bool safe_run_fixture::wrapper_runs(const std::string& launcher) {
  std::string command = launcher;
  for (const std::string& word : wrapper_words()) command += " " + shell_quoted(word);
  for (const std::string& word : program_command()) command += " " + shell_quoted(word);
  return std::system(command.c_str()) == 0;
}

std::string safe_run_fixture::wrapper_name() {
  const std::vector<std::string> wrapper = wrapper_words();
  const std::string first = wrapper.empty() ? program_command().front() : wrapper.front();
  // Without a slash `rfind` gives `npos`, and adding 1 wraps to 0, which keeps the whole name.
  return first.substr(first.rfind('/') + 1);
}

std::string safe_run_fixture::proc_hiding_missing() {
  // Checked first, so that a lack of namespaces is not blamed on the wrapper by the probe below.
  if (std::string why = namespaces_missing(); !why.empty()) return why;
#ifdef __SANITIZE_ADDRESS__
  return "the sanitizers cannot run without /proc";
#else
  if (!wrapper_runs("/usr/bin/unshare --mount /bin/sh -c 'mount -t tmpfs tmpfs /proc && exec "
                    "\"$@\" help >/dev/null 2>&1' sh"))
    return "the test wrapper (" + wrapper_name() + ") cannot run without /proc";
  return "";
#endif
}

// `summary` must already be masked, as `default_summary` returns it; raw digits in it would never
// match.
void safe_run_fixture::expect_default_summary(const run_result& result, const std::string& summary,
                                              const std::string& what) {
  EXPECT_EQ(result.exit_status, 0) << what;
  EXPECT_EQ(result.err, "") << what;
  EXPECT_EQ(without_digits(result.out), summary) << what;
}

}  // namespace tessaview::testing
