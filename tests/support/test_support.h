// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Helpers shared by the tests: temporary directories, captured render
// output, a filled record, and running the built program.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/render.h"
#include "sample_info.h"
#include "sysinfo/fields.h"
#include "sysinfo/sys_info.h"

namespace tessaview::testing {

// A fresh directory under TMPDIR (or /tmp), removed with all it holds.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Variables a test sets or unsets, each put back as it was when this goes.
class saved_environment {
 public:
  saved_environment() = default;
  ~saved_environment();
  saved_environment(const saved_environment&) = delete;
  saved_environment& operator=(const saved_environment&) = delete;
  // Sets `name` to `value`, or unsets it when `value` is nullptr.
  void set(const char* name, const char* value);

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

void write_file(const std::string& path, std::string_view content);
// The directories above `path` (absolute, "/etc/os-release") in the fixture
// tree under `root`, made where missing.
void make_tree_dirs(const std::string& root, const std::string& path);
// A file at `path` of the fixture tree under `root`, its directories made
// as needed.
void write_tree_file(const std::string& root, const std::string& path, std::string_view content);
// Files of a fixture tree, each path with its content: a path that ends in
// "/" is a directory, a content that starts "-> " the target of a link
// (relative ones stay inside the tree).
using fixture_files = std::vector<std::pair<std::string, std::string>>;
void lay_tree(const std::string& root, const fixture_files& files);
std::string read_file(const std::string& path);
std::string repeat(std::string_view text, int times);
// The lines that end in a line feed, without it; a last unterminated piece
// is left out.
std::vector<std::string> split_lines(const std::string& text);

// Renderer tests run in a temporary current directory (the logo store reads
// "logos/" from there), from the program-start state, with the print pass
// captured in memory. Each test file derives its own fixture from it, named
// after the file (`class driver_test : public render_fixture {};`).
class render_fixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Everything written since the last call.
  std::string take_output();
  // Renders `content` as the template, both passes, from memory.
  std::string render(std::string_view content, const sys_info& info);
  // Renders the lines in order, in one mode, without the driver.
  std::string render_lines(std::vector<std::string> lines, render_mode mode, const sys_info& info);
  void write_logo(std::string_view name, std::string_view content);

  sys_info info_ = sample_info();
  temp_dir dir_;

 private:
  std::string old_cwd_;
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::size_t taken_ = 0;
  std::FILE* sink_ = nullptr;
};

// The labels of the default template's fact lines, top to bottom, read from
// the template itself ("{fg:255,255,0}OS{reset}:"): `optional` for a line
// that shows only when its conditional holds.
struct default_label {
  std::string text;
  bool optional;
};
std::vector<default_label> default_labels();
inline const std::vector<std::string> kDefaultLabels = [] {
  std::vector<std::string> texts;
  for (const default_label& label : default_labels()) texts.push_back(label.text);
  return texts;
}();
// Lines of the default template, each ending in a line feed.
std::size_t default_template_lines();

// The program always reads "/", so a logo it shows must be named as this
// machine's os-release names it: the path of logos/<ID><suffix>.txt under
// `dir`, with logos/ made. A logo found there wins over an installed one;
// where a test needs none to show, it runs with the fixture os-release.
std::string machine_logo_path(const temp_dir& dir, std::string_view suffix = "");

// The IDs that the directory `logos` holds a logo for: "debian" for
// debian.txt and debian_small.txt.
std::set<std::string> logo_ids_in(const std::string& logos);

// The ID of the fixture os-release: no package ships a logo for it, so
// the logos installed on the machine cannot show in a run that sees it.
inline constexpr std::string_view kFixtureOsId = "testix";
// The path of logos/testix<suffix>.txt under `dir`, with logos/ made.
std::string fixture_logo_path(const temp_dir& dir, std::string_view suffix = "");

// A program `name` in `dir` that runs `body` with /bin/sh; with a `log`
// path, it first appends its name and arguments there, one call a line. It
// replaces whatever `dir` held under that name, a link to a tool included.
void write_stub(const std::string& dir, const std::string& name, const std::string& body,
                const std::string& log = "");

// Links the shell tools that the program's commands pipe through (cat,
// grep, head, ls, tr, wc) into `dir`, so a PATH of `dir` alone runs them.
void link_shell_tools(const std::string& dir);

// A record whose every field of the list holds a mark no probe writes (a
// text full of '#', which the control filter keeps; numbers no source
// gives), and the names of the fields of `info` that still hold it, one a
// line: what a collection or the sample record left unwritten.
sys_info marked_record();
std::string fields_left_marked(sys_info& info);

// The commands of the program as its probes have them, so that a test's
// stubs, expected calls and documents follow the list (kProbeSteps).
// The command lines that step `s`'s probe starts under `root`, in order,
// seen through the I/O watch on a PATH that finds no command: nothing runs
// and nothing asks the network.
std::vector<std::string> commands_started(const probe_step& s, const std::string& root);
// A fixture tree under `root` where every command-backed step starts its
// commands: a graphics card, dpkg's lists and an rpm database.
void lay_out_command_sources(const std::string& root);
// The programs a command line starts: the first word of each command of its
// lists and pipelines, in order ("ls", "grep", "rpm", "wc").
std::vector<std::string> programs_of(std::string_view command);
// The names that call for step `id`'s command, in the list's order.
std::vector<std::string> names_calling_for(step id);

struct run_result {
  int exit_status = -1;  // -1 unless the program exited normally
  std::string out;
  std::string err;
  long peak_rss_kib = 0;  // of the program (and its wrapper, if any)
};

// The program the tests run: the file TESSAVIEW_TEST_BINARY names when it
// is set (another build of the program, a static one say), else this
// build's.
std::string tested_program();

// The words of TESSAVIEW_TEST_WRAPPER, its program found on PATH; none
// when it is unset. They run the program: valgrind, say, or qemu-user for
// another machine's static program.
std::vector<std::string> wrapper_words();

// The words that start the built program: on a cross build with an emulator
// (CMAKE_CROSSCOMPILING_EMULATOR, qemu-user say) the emulator's words, its
// program found on PATH, then the program; otherwise the program alone.
std::vector<std::string> program_command(const std::string& program = tested_program());

// Runs the tested program in `cwd` with exactly the environment `env`: the
// words of `launcher`, then wrapper_words(), then program_command().
// `program` is another of the build's programs (TESSAVIEW_FACTS).
run_result run_program(const std::vector<std::string>& args, const std::string& cwd,
                       const std::vector<std::string>& env,
                       const std::vector<std::string>& launcher = {},
                       const std::string& program = tested_program());

inline constexpr std::string_view kReset = "\033[0m";
// What a run that created the template says first.
inline constexpr std::string_view kNotice =
    "Fichier de configuration 'tessaview.conf' cr\xc3\xa9\xc3\xa9. "
    "Modifiez-le pour personnaliser l'affichage.\n\n";

// Runs the built program in a temporary directory, with a PATH that holds
// the shell tools and whatever stubs a test writes, and HOME alone besides.
class program_test : public ::testing::Test {
 protected:
  void SetUp() override;
  run_result run(const std::vector<std::string>& args = {});
  // A stub program on PATH that runs `body` with /bin/sh.
  void stub(const std::string& name, const std::string& body);
  std::string bin_path() const { return stubs_ / "bin"; }
  // The environment run() gives the program.
  std::vector<std::string> env() const;

  // Empty as root with working `unshare FLAGS`; otherwise why a test that
  // lays fixtures over the system in private namespaces must skip.
  static std::string namespaces_missing(const std::string& flags = "--mount");
  // Runs `setup` with the system's tools in fresh namespaces (the mounts go
  // before the program starts, and vanish with it), then `then`, a /bin/sh
  // command line in which the program is "$@"; in work_, with env().
  run_result run_in_namespaces(const std::string& flags, const std::string& setup,
                               const std::string& then = "exec \"$@\"");

  // Empty where a run can see the fixture os-release: as root with
  // `unshare --mount`, as any other user with `unshare --user
  // --map-root-user --mount`; otherwise why not.
  static std::string fixture_os_missing();
  // As run_in_namespaces, in those namespaces, with the fixture os-release
  // (ID kFixtureOsId) laid over /etc/os-release and /usr/lib/os-release.
  run_result run_with_fixture_os(const std::string& setup = "true",
                                 const std::string& then = "exec \"$@\"");

  // For tests that may run as any user and pin a logo that must not show.
  // Where fixture_os_missing() is empty, run_for_logos() runs with the
  // fixture os-release and planted_logo_path() names logos/testix*.txt;
  // elsewhere both go by the machine's own ID, whose installed logo may show.
  std::string planted_logo_path(std::string_view suffix = "");
  run_result run_for_logos();
  // What run_for_logos() must show when work_/logos/ gives it no logo:
  // `exact` with the fixture os-release; elsewhere what such a run shows
  // with logos/ set aside, the machine's installed logo (if any) included.
  std::string shown_without_logos(const std::string& exact);

  temp_dir work_;
  temp_dir stubs_;
};

// The user nobody's ID, as the system's user database gives it; -1, which
// chown refuses, without one. The tests that give files to another user
// give them to nobody.
uid_t nobody_uid();

// `text` quoted for a shell command line.
std::string shell_quoted(const std::string& text);

}  // namespace tessaview::testing
