// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// tessaview: prints a one-screen summary of the machine beside its
// distribution's logo, as the template "tessaview.conf" in the current
// directory lays it out.
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "app/default_template.h"
#include "app/help.h"
#include "common/text.h"
#include "files/user_files.h"
#include "render/logo.h"
#include "render/render.h"
#include "sysinfo/collect.h"
#include "sysinfo/sys_info.h"

#ifdef TESSAVIEW_STATIC_PIE
#include <link.h>
#include <sys/mman.h>

// The program's own ELF header, where the linker placed it.
extern "C" const ElfW(Ehdr) __ehdr_start;
#endif

namespace {

#ifdef TESSAVIEW_STATIC_PIE
using program_header = ElfW(Phdr);

// musl's start file for a static PIE (rcrt1.o) relocates the program but
// leaves what the relocations wrote (the constructors' table, the virtual
// tables, the GOT: the RELRO segment) writable, where glibc's start-up and
// every dynamic loader make it read-only. Nothing writes there after the
// relocation, so it is made read-only before anything else runs.
void protect_relocated_data() {
  const auto* header_bytes = reinterpret_cast<const unsigned char*>(&__ehdr_start);
  const auto* segments =
      reinterpret_cast<const program_header*>(header_bytes + __ehdr_start.e_phoff);
  const std::span<const program_header> headers(segments, __ehdr_start.e_phnum);
  // Where the program was loaded: the header is the start of the segment
  // that maps the file from its first byte.
  std::uintptr_t base = 0;
  for (const program_header& segment : headers)
    if (segment.p_type == PT_LOAD && segment.p_offset == 0)
      base = reinterpret_cast<std::uintptr_t>(header_bytes) - segment.p_vaddr;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  for (const program_header& segment : headers) {
    if (segment.p_type != PT_GNU_RELRO) continue;
    // Whole pages only: the linker ends the segment on a page boundary, and
    // the part of its first page before it belongs to the same segment.
    const std::uintptr_t start = (base + segment.p_vaddr) & ~(page - 1);
    const std::uintptr_t end = (base + segment.p_vaddr + segment.p_memsz) & ~(page - 1);
    if (end > start) mprotect(reinterpret_cast<void*>(start), end - start, PROT_READ);
  }
}
#endif

constexpr char kTemplatePath[] = "tessaview.conf";

// The kernel's capset interface, declared here because not every C
// library's headers carry <linux/capability.h> (musl's do not): version 3
// takes two sets of 32 capabilities each.
struct capability_header {
  std::uint32_t version;
  int pid;
};
struct capability_sets {
  std::uint32_t effective, permitted, inheritable;
};
constexpr std::uint32_t kCapabilityVersion3 = 0x20080522;

// Installed setuid or setgid, or with file capabilities, the program
// would read and write the caller's directory with rights the caller does
// not have (a root-owned template created where they cannot write), so it
// runs as its caller: the real group and user for every id, then no
// capability at all. False, after one line on standard error, when any of
// that fails: running on with the privileges would be unsafe.
bool drop_privileges() {
  if (getauxval(AT_SECURE) == 0) return true;
  const gid_t gid = getgid();
  const uid_t uid = getuid();
  // Group first: without the user's privilege it could not be changed.
  bool dropped = setresgid(gid, gid, gid) == 0 && setresuid(uid, uid, uid) == 0;
  if (dropped) {
    capability_header header{kCapabilityVersion3, 0};
    capability_sets none[2] = {};
    dropped = syscall(SYS_capset, &header, none) == 0;
  }
  gid_t rgid = 0, egid = 0, sgid = 0;
  uid_t ruid = 0, euid = 0, suid = 0;
  dropped = dropped && getresgid(&rgid, &egid, &sgid) == 0 && getresuid(&ruid, &euid, &suid) == 0 &&
            rgid == gid && egid == gid && sgid == gid && ruid == uid && euid == uid && suid == uid;
  if (!dropped) std::fputs("tessaview: cannot drop the privileges it was installed with\n", stderr);
  return dropped;
}

bool asks_for_help(int argc, char** argv) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  return first == "help" || first == "--help" || first == "-h";
}

// A standard descriptor that the caller closed is opened on /dev/null, so
// that nothing the run opens later (a file, the commands' /dev/null) takes
// its number and receives the output. True when standard output was closed:
// the output is then lost, which is a write error.
bool open_closed_standard_descriptors() {
  bool output_closed = false;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    output_closed = output_closed || fd == STDOUT_FILENO;
    // The lowest free number, which is `fd`: those below it are open. Left
    // open across exec, so the commands get it too.
    const int null = open("/dev/null", O_RDWR | O_NOCTTY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  return output_closed;
}

// Output that could not be written is a failure, not a summary shown: one
// line on standard error, and status 1. Some file systems (NFS, quotas)
// report a failed write only when the file is closed.
int finish_output(bool output_closed) {
  int error = output_closed ? EBADF : 0;
  // A failed write set errno; a flag left from earlier may not have.
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && error == 0)
    error = errno != 0 ? errno : EIO;
  if (std::fclose(stdout) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error == 0) return 0;
  std::fputs("tessaview: write error: ", stderr);
  std::fputs(std::strerror(error), stderr);
  std::fputs("\n", stderr);
  return 1;
}

// The directory the program was started in, for reading and syncing where
// that is allowed, else as a path; -1, with errno set, when it cannot be
// reached at all. On another user's FUSE mount it stays a path: its
// daemon hears of no open.
int open_working_directory() {
  const int path = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (path < 0 || !tessaview::is_on_trusted_mount(path)) return path;
  const int fd = openat(path, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return path;
  close(path);
  return fd;
}

// The shipped logos beside the program's own file,
// "<exe>/../share/tessaview/logos", in `out`; empty when the kernel does not
// say where the program is.
std::string_view shipped_beside_program(std::span<char> out) {
  char exe[tessaview::kLogoDirSize];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof exe) return {};
  const std::string_view program(exe, static_cast<std::size_t>(n));
  const std::size_t slash = program.rfind('/');
  if (slash == std::string_view::npos) return {};
  constexpr std::string_view kShipped = "/../share/tessaview/logos";
  // A cut path would name another directory.
  if (slash + kShipped.size() >= out.size()) return {};
  tessaview::text_builder(out).add(tessaview::text_part(program, 0, slash)).add(kShipped);
  return tessaview::fixed_text(out);
}

// Loads the template this run renders into template_lines and returns its
// line count: the user's tessaview.conf; the built-in default when that
// belongs to another user or when none exists (first creating it, with the
// notice, where that works); kNoTemplate, rendering nothing, for an entry
// that is there but cannot be read as a file, or that cannot be looked
// for (out of descriptors, say: a template not found is not one missing).
// `dir_missing`: the working directory is gone, so it holds nothing.
int load_run_template(int dir_fd, bool dir_missing) {
  const tessaview::user_file file =
      dir_missing ? tessaview::user_file{nullptr, tessaview::user_file_status::absent}
                  : tessaview::open_user_file_at(dir_fd, kTemplatePath);
  switch (file.status) {
    case tessaview::user_file_status::opened:
      return tessaview::load_template_file(file.file);
    case tessaview::user_file_status::unusable:
      return tessaview::kNoTemplate;
    case tessaview::user_file_status::foreign:
    case tessaview::user_file_status::writable:
      // Someone else's bytes, escapes included, would reach the terminal.
      // Nothing is created where the entry stands.
      tessaview::report_foreign_file(kTemplatePath, file.status);
      break;
    case tessaview::user_file_status::absent:
      if (tessaview::create_new_file_at(dir_fd, kTemplatePath, tessaview::kDefaultTemplate)) {
        std::fputs(
            "Fichier de configuration 'tessaview.conf' créé. "
            "Modifiez-le pour personnaliser l'affichage.\n\n",
            stdout);
      }
      break;
  }
  // What was just written, or could not be, is in memory already; a
  // directory that takes no new file still shows the summary.
  return tessaview::load_template_text(tessaview::kDefaultTemplate);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef TESSAVIEW_STATIC_PIE
  protect_relocated_data();
#endif
  if (!drop_privileges()) return 1;
  const bool output_closed = open_closed_standard_descriptors();
  if (asks_for_help(argc, argv)) {
    tessaview::print_usage();
    return finish_output(output_closed);
  }

  // The template and the logos are found from this descriptor, and the
  // commands run in "/": a relative or empty entry in any variable the
  // tools read (XDG_CONFIG_HOME=., a leading ":" in XDG_DATA_DIRS) then
  // names a place only root can write, never the directory the run was
  // started in; where "/" cannot be entered, no command runs. A directory
  // that cannot be opened holds nothing for the run.
  const int dir_fd = open_working_directory();
  const int dir_error = dir_fd < 0 ? errno : 0;
  const bool commands_in_root = chdir("/") == 0;
  char beside_program[tessaview::kLogoDirSize];
  const std::string_view shipped[] = {shipped_beside_program(beside_program),
                                      TESSAVIEW_SHIPPED_LOGO_DIR};
  tessaview::logo_store_set_places(dir_fd, shipped);

  // The lines to show come first; only the commands whose facts those lines
  // name are run.
  // A directory that cannot be opened for any other reason than being gone
  // (no descriptor left, say) may hold a template all the same.
  const int template_line_count = dir_fd < 0 && dir_error != ENOENT
                                      ? tessaview::kNoTemplate
                                      : load_run_template(dir_fd, dir_fd < 0);
  static tessaview::sys_info info;
  tessaview::collect_sys_info(
      info, commands_in_root
                ? tessaview::commands_for_template(tessaview::template_lines, template_line_count)
                : tessaview::kNoCommands);
  tessaview::render_loaded_template(template_line_count, info);
  std::fputs("\033[0m", stdout);
  return finish_output(output_closed);
}
