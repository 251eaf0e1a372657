// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/default_template.h"
#include "common/text.h"
#include "render/line.h"
#include "render/logo.h"
#include "sysinfo/probes.h"
#include "sysinfo/system_io.h"

namespace tessaview::testing {

// Gives tests their scratch directories and fixture trees, captures what the renderer prints,
// marks records to find unwritten fields, and runs the built program as a child process. Program
// runs all end in run_program, which joins launcher, wrapper, emulator, program and arguments into
// one command; the namespace helpers reach it with a shell script as launcher. Several helpers
// change state of the whole process, such as the environment, the current directory, the render
// output or the I/O watch, and put it back afterwards, so they do not suit tests running on
// parallel threads.
temp_dir::temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessaview-test-XXXXXX";
  // mkdtemp replaces the six X's in place, so the same string then holds the real name.
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
  path_ = pattern;
}

namespace {

// Removes `name` under the directory `parent_fd` and, for a directory, all it
// holds. Entries are looked at with lstat semantics, so a symbolic link is
// unlinked itself and never followed: nothing outside the tree is touched.
void remove_tree_at(int parent_fd, const char* name) {
  struct stat st {};
  // An entry that is already gone, or cannot be looked at, is passed over: removal goes as far as
  // it can and reports nothing.
  if (fstatat(parent_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlinkat(parent_fd, name, 0);
    return;
  }
  int fd = openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A test may have made the directory unreadable; the mode is changed on
    // the directory entry itself, never through a link.
    if (fchmodat(parent_fd, name, 0700, AT_SYMLINK_NOFOLLOW) == 0)
      fd = openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd >= 0) {
    struct stat opened {};
    // The entry must still be the directory that was looked at.
    if (fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino) {
      // Unlinking children takes write and search permission on the directory. One left at mode
      // 0500 opens well enough but would keep its entries.
      if ((opened.st_mode & 0700) != 0700) fchmod(fd, 0700);
      if (DIR* dir = fdopendir(fd)) {
        // The names are gathered before anything is removed, since readdir need not give steady
        // results while its directory changes.
        std::vector<std::string> names;
        while (const dirent* entry = readdir(dir)) {
          if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
        }
        // Each child is reached through the open directory, not a path built from the root, so a
        // renamed parent cannot lead the removal elsewhere.
        for (const std::string& child : names) remove_tree_at(dirfd(dir), child.c_str());
        closedir(dir);
        // closedir has closed the descriptor that fdopendir took over; -1 keeps the close below
        // from closing it twice.
        fd = -1;
      }
    }
    if (fd >= 0) close(fd);
  }
  // This removes an empty directory and no other, so a child that could not be removed keeps its
  // parents in place too.
  unlinkat(parent_fd, name, AT_REMOVEDIR);
}

}  // namespace

temp_dir::~temp_dir() {
  if (!path_.empty()) remove_tree_at(AT_FDCWD, path_.c_str());
}

// Binary mode writes the bytes as given. A failed ASSERT returns from this helper alone, so the
// calling test goes on unless it checks for the failure itself.
void write_file(const std::string& path, std::string_view content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  ASSERT_TRUE(file.good()) << path;
}

saved_environment::~saved_environment() {
  for (const auto& [name, value] : saved_) {
    // An empty optional records that the variable did not exist, which is not the same as one set
    // to an empty text.
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

void saved_environment::set(const char* name, const char* value) {
  // The first change alone saves the old value. Setting PATH to one directory and then to another
  // must still bring back the PATH from before both.
  if (!saved_.count(name)) {
    const char* old = std::getenv(name);
    // The value is copied because a later setenv may invalidate the pointer that getenv gave.
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

// For "/etc/ssl/cert" this makes /etc and then /etc/ssl under the root; the search starts at 1 to
// step over the leading slash. A path that ends in a slash gets its last directory made as well,
// which lay_tree relies on. The result of mkdir is ignored because the directory often exists
// already.
void make_tree_dirs(const std::string& root, const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    mkdir((root + path.substr(0, slash)).c_str(), 0755);
}

void write_tree_file(const std::string& root, const std::string& path, std::string_view content) {
  make_tree_dirs(root, path);
  write_file(root + path, content);
}

void lay_tree(const std::string& root, const fixture_files& files) {
  for (const auto& [path, content] : files) {
    make_tree_dirs(root, path);
    // The link mark is three characters long and the rest is the target, so a plain file cannot
    // have a content that starts with it.
    if (content.starts_with("-> ")) {
      ASSERT_EQ(symlink(content.substr(3).c_str(), (root + path).c_str()), 0) << path;
    } else if (!path.ends_with('/')) {
      write_file(root + path, content);
    }
  }
}

// A file that cannot be opened reads as an empty text, so a caller cannot tell it from an empty
// file.
std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Two line feeds in a row give an empty line: "a\n\nb" yields "a" and "", and the unterminated
  // "b" is dropped.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

void render_fixture::SetUp() {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Kept so that TearDown can leave the temporary directory before dir_ removes it.
  old_cwd_ = cwd;
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  // The render state and the logo store outlive a single test, so what an earlier one left is
  // cleared before anything is rendered.
  reset_render_state();
  logo_store_clear();
  logo_store_set_places(AT_FDCWD, {});
  // The stream owns and regrows the buffer; buffer_ and size_ are up to date just after a flush or
  // a close.
  sink_ = open_memstream(&buffer_, &size_);
  ASSERT_NE(sink_, nullptr);
  set_render_output(sink_);
}

void render_fixture::TearDown() {
  // The renderer lets go of the stream before it is closed. The buffer is freed last, as fclose
  // still writes to it and sets the final pointer, and freeing it is left to the caller.
  set_render_output(nullptr);
  if (sink_) std::fclose(sink_);
  std::free(buffer_);
  ASSERT_EQ(chdir(old_cwd_.c_str()), 0);
}

std::string render_fixture::take_output() {
  // The flush brings buffer_ and size_ up to date. The buffer may have moved since the last call,
  // so taken_ is an offset and not a pointer: with 10 bytes taken and 4 more written, the result
  // is bytes 10 to 13.
  std::fflush(sink_);
  std::string out(buffer_ + taken_, size_ - taken_);
  taken_ = size_;
  return out;
}

std::string render_fixture::render(std::string_view content, const sys_info& info) {
  render_template_text(content, info);
  return take_output();
}

std::string render_fixture::render_lines(std::vector<std::string> lines, render_mode mode,
                                         const sys_info& info) {
  // The mode is shared render state and stays set after the call.
  g_render.mode = mode;
  for (const std::string& line : lines) render_line(line.c_str(), info);
  return take_output();
}

void render_fixture::write_logo(std::string_view name, std::string_view content) {
  mkdir((dir_ / "logos").c_str(), 0755);
  write_file(dir_ / ("logos/" + std::string(name) + ".txt"), content);
}

// Also runs before main, to fill kDefaultLabels, so it must not lean on objects of other source
// files that are built at run time.
std::vector<default_label> default_labels() {
  constexpr std::string_view kLabelStart = "{fg:255,255,0}";
  constexpr std::string_view kLabelEnd = "{reset}:";
  std::vector<default_label> labels;
  for (const std::string& line : split_lines(std::string(kDefaultTemplate))) {
    const std::size_t start = line.find(kLabelStart);
    const std::size_t end = line.find(kLabelEnd, start);
    if (start == std::string::npos || end == std::string::npos) continue;
    // For "{fg:255,255,0}OS{reset}:" the start mark is 14 characters long, so the label runs from
    // 14 up to 16 and reads "OS".
    const std::size_t text = start + kLabelStart.size();
    // rfind looks backwards from the label: a conditional that opens before it on the line governs
    // it, while one that opens later does not make it optional.
    labels.push_back(
        {line.substr(text, end - text), line.rfind("{if:", start) != std::string::npos});
  }
  return labels;
}

std::size_t default_template_lines() {
  return static_cast<std::size_t>(
      std::count(kDefaultTemplate.begin(), kDefaultTemplate.end(), '\n'));
}

void link_shell_tools(const std::string& dir) {
  for (const char* tool : {"cat", "grep", "head", "ls", "tr", "wc"}) {
    for (const char* system_dir : {"/usr/bin", "/bin"}) {
      const std::string real = std::string(system_dir) + "/" + tool;
      if (access(real.c_str(), X_OK) == 0) {
        ASSERT_EQ(symlink(real.c_str(), (dir + "/" + tool).c_str()), 0) << tool;
        // The first directory that has the tool wins. Where both have it, a second link under the
        // same name would fail. A tool found in neither is left out without a failure.
        break;
      }
    }
  }
}

namespace {

// Filled by see_command while commands_started has the watch in place; file accesses are reported
// to the watch too, and ignored.
std::vector<std::string> g_started;
void ignore_file(std::string_view, bool) {}
void see_command(const char* command, int) { g_started.emplace_back(command); }
constexpr io_watch kCommandWatch = {ignore_file, see_command};

}  // namespace

namespace {

// What a field holds before anything writes it: a text full of '#' (which
// the control filter keeps), a number no source gives.
constexpr char kMarker = '#';
constexpr std::int64_t kCountSentinel = 0x5A5A5A5A5A5A5A5A;
// The top bit is set here and clear in the count's mark, so each value fits its type: this one
// unsigned, the other signed.
constexpr std::uint64_t kAmountSentinel = 0xA5A5A5A5A5A5A5A5;

}  // namespace

sys_info marked_record() {
  static sys_info info;
  for (const field& f : kFields) {
    if (f.type == field_type::text) {
      const std::span<char> text = f.text(info);
      // The last byte is left for the terminator, so an array of 8 holds seven marks.
      std::fill(text.begin(), text.end() - 1, kMarker);
      text.back() = '\0';
    } else if (f.type == field_type::count) {
      info.*f.count = kCountSentinel;
    } else {
      info.*f.amount = kAmountSentinel;
    }
  }
  return info;
}

std::string fields_left_marked(sys_info& info) {
  sys_info marked = marked_record();
  std::string left;
  for (const field& f : kFields) {
    bool same = false;
    if (f.type == field_type::text) {
      // A text counts as unwritten only when it still matches the mark at full length, which
      // differs from field to field; a shorter run of '#' was written by someone.
      same = fixed_text(f.text(info)) == fixed_text(f.text(marked));
    } else if (f.type == field_type::count) {
      same = info.*f.count == kCountSentinel;
    } else {
      same = info.*f.amount == kAmountSentinel;
    }
    if (same) left += std::string(f.name) + "\n";
  }
  return left;
}

std::set<std::string> logo_ids_in(const std::string& logos) {
  std::set<std::string> ids;
  DIR* dir = opendir(logos.c_str());
  if (!dir) return ids;
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (!name.ends_with(".txt")) continue;
    // The extension goes first, then the size suffix: debian_small.txt shrinks from 16 characters
    // to 12 and then to 6, "debian", and the set merges it with debian.txt.
    name.resize(name.size() - 4);
    if (name.ends_with("_small")) name.resize(name.size() - 6);
    ids.insert(name);
  }
  closedir(dir);
  return ids;
}

std::vector<std::string> commands_started(const probe_step& s, const std::string& root) {
  // Declared before the saved environment, so it is destroyed after it: PATH is put back before
  // the directory it names goes away.
  temp_dir no_commands;
  saved_environment env;
  env.set("PATH", no_commands.path().c_str());
  static sys_info info;
  g_started.clear();
  // The watch is in place for this one call, so commands started elsewhere are not recorded.
  g_io_watch = &kCommandWatch;
  s.fill(info, root);
  g_io_watch = nullptr;
  return g_started;
}

void lay_out_command_sources(const std::string& root) {
  lay_tree(root, {{"/sys/class/drm/card0/device/uevent", "DRIVER=fixture\n"},
                  {"/var/lib/dpkg/info/bash.list", ""},
                  {"/var/lib/rpm/Packages", ""}});
}

std::vector<std::string> programs_of(std::string_view command) {
  std::vector<std::string> programs;
  std::string line(command);
  // Each separator becomes a line feed, so "ls a | grep b || wc" splits into "ls a", "grep b", an
  // empty piece and "wc". The empty piece has no first word and adds nothing.
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '|' || c == ';' || c == '&'; }, '\n');
  std::istringstream commands(line);
  for (std::string part; std::getline(commands, part);) {
    std::istringstream words(part);
    if (std::string first; words >> first) programs.push_back(first);
  }
  return programs;
}

std::vector<std::string> names_calling_for(step id) {
  std::vector<std::string> names;
  for (const command_name& entry : kCommandNames) {
    if (entry.command == command_of(id)) names.emplace_back(entry.name);
  }
  return names;
}

namespace {

// The wrapper is found on the test's own PATH, not the program's.
std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  // run_program uses execve, which does not search PATH, so a bare name has to become a path
  // first. A name with a slash is one already, and a name found nowhere is returned as it came,
  // for execve to fail on.
  if (name.find('/') != std::string::npos || !path) return name;
  std::istringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return name;
}

std::string drain(int fd) {
  std::string out;
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      // A signal that interrupts the read leads to another try; the end of the file or any other
      // error returns what was read so far.
      out.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return out;
    }
  }
}

}  // namespace

std::string tested_program() {
  const char* chosen = std::getenv("TESSAVIEW_TEST_BINARY");
  // A variable that is set but empty counts as unset.
  return chosen && *chosen ? chosen : TESSAVIEW_BINARY;
}

std::vector<std::string> wrapper_words() {
  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("TESSAVIEW_TEST_WRAPPER")) {
    std::istringstream text(wrapper);
    // Words are split at white space with no regard for quotes, so a single argument cannot
    // contain a blank.
    for (std::string word; text >> word;) words.push_back(word);
  }
  if (!words.empty()) words[0] = find_on_path(words[0]);
  return words;
}

std::vector<std::string> program_command(const std::string& program) {
  std::vector<std::string> words;
  std::istringstream emulator(TESSAVIEW_EMULATOR);
  for (std::string word; emulator >> word;) words.push_back(word);
  if (!words.empty()) words[0] = find_on_path(words[0]);
  words.push_back(program);
  return words;
}

run_result run_program(const std::vector<std::string>& args, const std::string& cwd,
                       const std::vector<std::string>& env,
                       const std::vector<std::string>& launcher, const std::string& program) {
  run_result result;
  // Both streams go to files, so a chatty child can never block on a pipe.
  temp_dir capture;
  const std::string out_path = capture / "out";
  const std::string err_path = capture / "err";

  // The order matters, since each program starts the one after it: launcher, wrapper, emulator,
  // tested program, then its arguments.
  std::vector<std::string> arg_copies(launcher);
  for (const std::string& word : wrapper_words()) arg_copies.push_back(word);
  for (const std::string& word : program_command(program)) arg_copies.push_back(word);
  arg_copies.insert(arg_copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of arg_copies, which must not grow or change from here
  // on. Both arrays end in a null pointer, as execve requires, and are built before the fork so
  // that the child has no memory to allocate.
  for (std::string& arg : arg_copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_copies(env);
  std::vector<char*> envp;
  for (std::string& entry : env_copies) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in_fd = open("/dev/null", O_RDONLY);
    // The capture files are opened before the change of directory, so a relative path to them
    // still holds. A relative program path, in contrast, is looked up from the new directory.
    if (out_fd < 0 || err_fd < 0 || in_fd < 0 || dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 ||
        dup2(err_fd, 2) < 0 || chdir(cwd.c_str()) != 0)
      _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return result;
  }
  int status = 0;
  struct rusage usage {};
  // wait4 is tried again when a signal interrupts it, and gives the resource use of this child,
  // not the total over earlier ones.
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.peak_rss_kib = usage.ru_maxrss;
  // A child killed by a signal leaves exit_status at -1.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  const int out_fd = open(out_path.c_str(), O_RDONLY);
  const int err_fd = open(err_path.c_str(), O_RDONLY);
  result.out = drain(out_fd);
  result.err = drain(err_fd);
  close(out_fd);
  close(err_fd);
  return result;
}

void program_test::SetUp() {
  ASSERT_EQ(mkdir(bin_path().c_str(), 0755), 0);
  link_shell_tools(bin_path());
}

std::vector<std::string> program_test::env() const {
  // These two are the whole environment, so nothing from the machine running the tests leaks into
  // a run.
  return {"PATH=" + bin_path(), "HOME=" + work_.path()};
}

run_result program_test::run(const std::vector<std::string>& args) {
  return run_program(args, work_.path(), env());
}

std::string program_test::namespaces_missing(const std::string& flags) {
  if (geteuid() != 0) return "needs root";
  // unshare is tried for real, since a kernel or container may refuse namespaces even where the
  // tool is installed. The flags stay unquoted so that the shell splits them into words.
  const std::string probe = "/usr/bin/unshare " + flags + " /bin/true >/dev/null 2>&1";
  if (access("/usr/bin/unshare", X_OK) != 0 || std::system(probe.c_str()) != 0)
    return "unshare " + flags + " does not work here";
  return "";
}

run_result program_test::run_in_namespaces(const std::string& flags, const std::string& setup,
                                           const std::string& then) {
  // The setup finds mount and its kin on the system's PATH; the program gets
  // its own PATH back.
  const std::string script = "saved_path=$PATH; PATH=/usr/sbin:/usr/bin:/sbin:/bin; " + setup +
                             " && PATH=$saved_path && " + then;
  std::vector<std::string> launcher = {"/usr/bin/unshare"};
  std::istringstream words(flags);
  for (std::string word; words >> word;) launcher.push_back(word);
  for (const char* word : {"/bin/sh", "-c"}) launcher.push_back(word);
  launcher.push_back(script);
  // After -c, the first word becomes $0 and the ones after it the positional parameters. This
  // fills $0, so the program that run_program appends is exactly "$@".
  launcher.push_back("sh");
  return run_program({}, work_.path(), env(), launcher);
}

std::string program_test::fixture_os_missing() {
  // The answer cannot change during a run of the tests.
  static const std::string why = [] {
    // A bind mount needs an existing file to land on, and the fixture creates none.
    if (access("/etc/os-release", F_OK) != 0 && access("/usr/lib/os-release", F_OK) != 0)
      return std::string("no os-release here to lay the fixture over");
    if (geteuid() == 0) return namespaces_missing("--mount");
    // A user who is not root may not mount, but becomes root inside a user namespace of their own,
    // where mounting is allowed.
    const std::string probe =
        "/usr/bin/unshare --user --map-root-user --mount /bin/true >/dev/null 2>&1";
    if (access("/usr/bin/unshare", X_OK) != 0 || std::system(probe.c_str()) != 0)
      return std::string("unshare --user --map-root-user --mount does not work here");
    return std::string();
  }();
  return why;
}

run_result program_test::run_with_fixture_os(const std::string& setup, const std::string& then) {
  // Kept in stubs_, so the program's working directory holds nothing the test did not put there.
  const std::string fixture = stubs_ / "os-release";
  write_file(fixture, "PRETTY_NAME=\"Testix 1\"\nID=" + std::string(kFixtureOsId) + "\n");
  // Debian's /etc/os-release is a link to /usr/lib/os-release: the mount
  // lands on the target, and the second one on top of it.
  const std::string lay =
      "for file in /etc/os-release /usr/lib/os-release; do if [ -e $file ]; then"
      " mount --bind " +
      shell_quoted(fixture) + " $file || exit 1; fi; done";
  const std::string flags = geteuid() == 0 ? "--mount" : "--user --map-root-user --mount";
  // The fixture is laid first, so the setup already sees it. The parts are joined with &&, and a
  // failure in any of them keeps the program from starting.
  return run_in_namespaces(flags, lay + " && " + setup, then);
}

std::string program_test::planted_logo_path(std::string_view suffix) {
  // Decided by the same check as in run_for_logos: the path and the run must agree on the ID, or
  // the planted logo would not be the one looked for.
  return fixture_os_missing().empty() ? fixture_logo_path(work_, suffix)
                                      : machine_logo_path(work_, suffix);
}

run_result program_test::run_for_logos() {
  return fixture_os_missing().empty() ? run_with_fixture_os() : run();
}

std::string program_test::shown_without_logos(const std::string& exact) {
  if (fixture_os_missing().empty()) return exact;
  const std::string logos = work_ / "logos";
  const std::string aside = stubs_ / "logos-aside";
  const bool moved = rename(logos.c_str(), aside.c_str()) == 0;
  // ENOENT means the test made no logos directory, so there is nothing to set aside or put back.
  if (!moved && errno != ENOENT) ADD_FAILURE() << "cannot set " << logos << " aside";
  const std::string shown = run().out;
  if (moved && rename(aside.c_str(), logos.c_str()) != 0)
    ADD_FAILURE() << "cannot put " << logos << " back";
  return shown;
}

uid_t nobody_uid() {
  const passwd* entry = getpwnam("nobody");
  return entry ? entry->pw_uid : static_cast<uid_t>(-1);
}

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  // Inside single quotes the shell treats nothing as special except the closing quote, so each
  // quote in the text closes the string, adds an escaped quote and opens it again: it's becomes
  // 'it'\''s'.
  for (char ch : text) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

void program_test::stub(const std::string& name, const std::string& body) {
  write_stub(bin_path(), name, body);
}

std::string machine_logo_path(const temp_dir& dir, std::string_view suffix) {
  sys_info info{};
  // Uses the program's own probe on the real root, so the name follows the same reading of
  // os-release as the program's.
  probe_os_release(info, "/");
  mkdir((dir / "logos").c_str(), 0755);
  return dir / ("logos/" + std::string(fixed_text(info.os_id)) + std::string(suffix) + ".txt");
}

std::string fixture_logo_path(const temp_dir& dir, std::string_view suffix) {
  mkdir((dir / "logos").c_str(), 0755);
  return dir / ("logos/" + std::string(kFixtureOsId) + std::string(suffix) + ".txt");
}

void write_stub(const std::string& dir, const std::string& name, const std::string& body,
                const std::string& log) {
  const std::string path = dir + "/" + name;
  // The call is logged before the body runs, so a body that fails or exits early is still counted.
  const std::string logging = log.empty() ? "" : "echo \"" + name + " $*\" >> " + log + "\n";
  // A stub may take the place of a linked shell tool: writing through the
  // link would overwrite the system's own.
  unlink(path.c_str());
  write_file(path, "#!/bin/sh\n" + logging + body + "\n");
  // A newly written file has no execute permission, and PATH lookup would pass the stub over
  // without it.
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

}  // namespace tessaview::testing
