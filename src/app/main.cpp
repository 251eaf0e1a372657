// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// tessaview: prints a one-screen summary of the machine beside its
// distribution's logo, as the template "tessaview.conf" in the current
// directory lays it out.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

#include <cstdint>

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
// that is allowed, else as a path; -1 when it cannot be reached at all.
int open_working_directory() {
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd >= 0 ? fd : open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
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
// that is there but cannot be read as a file.
int load_run_template(int dir_fd) {
  const tessaview::user_file file = tessaview::open_user_file_at(dir_fd, kTemplatePath);
  switch (file.status) {
    case tessaview::user_file_status::opened:
      return tessaview::load_template_file(file.file);
    case tessaview::user_file_status::unusable:
      return tessaview::kNoTemplate;
    case tessaview::user_file_status::foreign:
      // Someone else's bytes, escapes included, would reach the terminal.
      // Nothing is created where the entry stands.
      tessaview::report_foreign_file(kTemplatePath);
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
  const bool commands_in_root = chdir("/") == 0;
  char beside_program[tessaview::kLogoDirSize];
  const std::string_view shipped[] = {shipped_beside_program(beside_program),
                                      TESSAVIEW_SHIPPED_LOGO_DIR};
  tessaview::logo_store_set_places(dir_fd, shipped);

  // The lines to show come first; only the commands whose facts those lines
  // name are run.
  const int template_line_count = load_run_template(dir_fd);
  static tessaview::sys_info info;
  tessaview::collect_sys_info(
      info, commands_in_root
                ? tessaview::commands_for_template(tessaview::template_lines, template_line_count)
                : tessaview::kNoCommands);
  tessaview::render_loaded_template(template_line_count, info);
  std::fputs("\033[0m", stdout);
  return finish_output(output_closed);
}
