// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/system_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text.h"

namespace tessaview {

const io_watch* g_io_watch = nullptr;

namespace {

void watch_command(const char* command, int status) {
  if (g_io_watch) g_io_watch->command(command, status);
}

// popen with the shell's standard error on /dev/null. The commands send
// their tools' errors there themselves, but the shell has messages of its own
// (a pipeline member killed by a signal, a tool not found) that must not reach
// the terminal: the program writes nothing to standard error.
std::FILE* open_command(const char* command) {
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null > STDERR_FILENO) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
  std::FILE* pipe = popen(command, "r");
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  return pipe;
}

// A root that stands in a shell command must not change what the command
// does: only plain path bytes are allowed there.
bool is_plain_path(std::string_view path) {
  return std::all_of(path.begin(), path.end(),
                     [](char ch) { return ch == '/' || is_portable_name_byte(ch); });
}

// The system file `full` open for reading, or -1: only a regular file,
// since a FIFO bound over /etc/os-release would hang the run and a device
// would hear an open. Where /proc is there it is found with O_PATH, which
// reaches no driver, judged by its status and opened again through /proc;
// without /proc it is opened by its path, never blocking and never as a
// controlling terminal, and judged on what was opened.
int open_system_file(const char* full) {
  struct stat st {};
  const int found = open(full, O_PATH | O_CLOEXEC);
  if (found < 0) return -1;
  if (fstat(found, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(found);
    return -1;
  }
  char again[32];
  text_builder(again).add("/proc/self/fd/").add_int(found);
  int fd = open(again, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  const int error = errno;
  close(found);
  if (fd >= 0 || error != ENOENT) return fd;
  fd = open(full, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// root + path; false when it does not fit, since a cut path could name
// another file.
bool join_root(std::string_view root, std::string_view path, std::span<char> out) {
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  if (root.size() + path.size() + 1 > out.size()) return false;
  text_builder(out).add(root).add(path);
  return true;
}

// The command with the root put before the absolute path it names; false
// when the root cannot stand in a command.
bool build_rooted_command(std::string_view root, std::string_view before, std::string_view path,
                          std::string_view after, std::span<char> out) {
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  if (!is_plain_path(root)) return false;
  if (before.size() + root.size() + path.size() + after.size() + 1 > out.size()) return false;
  text_builder(out).add(before).add(root).add(path).add(after);
  return true;
}

// All that `command` prints, up to the room; the rest is dropped.
void command_output(const char* command, std::span<char> out) {
  if (out.empty()) return;
  out[0] = '\0';
  std::FILE* pipe = open_command(command);
  if (!pipe) return watch_command(command, -1);
  std::size_t length = 0;
  while (length + 1 < out.size()) {
    const std::size_t n = std::fread(out.data() + length, 1, out.size() - 1 - length, pipe);
    if (n == 0) break;
    length += n;
  }
  out[length] = '\0';
  watch_command(command, pclose(pipe));
}

void safe_command_path(std::string_view path, std::span<char> out) {
  text_builder kept(out);
  while (true) {
    const std::size_t colon = path.find(':');
    const std::string_view entry = text_part(path, 0, colon);
    // Only a whole entry is kept: a cut one could name another directory.
    if (entry.starts_with('/') && kept.size() + entry.size() + 2 <= out.size()) {
      if (kept.size() > 0) kept.add(':');
      kept.add(entry);
    }
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  if (kept.size() == 0) kept.add(kDefaultCommandPath);
}

void use_safe_command_path() {
  // putenv keeps this storage as the variable itself, so it must outlive
  // every command.
  static char variable[8192];
  constexpr std::string_view kName = "PATH=";
  char* const value = variable + kName.size();
  const char* path = std::getenv("PATH");
  if (path == value) return;  // set here before, and the only copy
  text_builder(variable).add(kName);
  safe_command_path(path ? std::string_view(path) : std::string_view(),
                    std::span<char>(variable).subspan(kName.size()));
  // An environment may hold PATH twice: getenv reads the first copy, the
  // shell that runs the commands takes the last. unsetenv removes them all.
  unsetenv("PATH");
  putenv(variable);
}

std::optional<std::string_view> try_read_text_file(std::string_view root, std::string_view path,
                                                   std::span<char, kFileTextSize> scratch) {
  scratch[0] = '\0';
  char full[kPathSize];
  if (!join_root(root, path, full)) {
    if (g_io_watch) g_io_watch->file(path, false);
    return std::nullopt;
  }
  const int fd = open_system_file(full);
  if (g_io_watch) g_io_watch->file(full, fd >= 0);
  if (fd < 0) return std::nullopt;
  ssize_t n;
  do {
    n = read(fd, scratch.data(), scratch.size() - 1);
  } while (n < 0 && errno == EINTR);
  close(fd);
  if (n < 0) return std::nullopt;
  const auto length = static_cast<std::size_t>(n);
  scratch[length] = '\0';
  return cut_at_nul({scratch.data(), length});
}

std::string_view read_text_file(std::string_view root, std::string_view path,
                                std::span<char, kFileTextSize> scratch) {
  return try_read_text_file(root, path, scratch).value_or(std::string_view());
}

file_pieces open_file_pieces(std::string_view root, std::string_view path) {
  file_pieces file;
  char full[kPathSize];
  if (!join_root(root, path, full)) return file;
  file.fd = open_system_file(full);
  if (g_io_watch) g_io_watch->file(full, file.fd >= 0);
  return file;
}

std::string_view next_file_piece(file_pieces& file, std::span<char, kFilePieceSize> buffer) {
  if (file.fd < 0 || file.read >= kWholeFileLimit) return {};
  const std::size_t room = std::min(buffer.size(), kWholeFileLimit - file.read);
  ssize_t n;
  do {
    n = read(file.fd, buffer.data(), room);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return {};
  file.read += static_cast<std::size_t>(n);
  return {buffer.data(), static_cast<std::size_t>(n)};
}

void close_file_pieces(file_pieces& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
}

void command_first_line(const char* command, std::span<char> out) {
  if (out.empty()) return;
  out[0] = '\0';
  std::FILE* pipe = open_command(command);
  if (!pipe) return watch_command(command, -1);
  const int room = static_cast<int>(std::min<std::size_t>(out.size(), INT_MAX));
  if (room > 1 && std::fgets(out.data(), room, pipe)) {
    out[std::strcspn(out.data(), "\n")] = '\0';
  } else {
    out[0] = '\0';
  }
  // Closing the stream first means a command still writing gets a broken
  // pipe instead of waiting for a reader forever.
  watch_command(command, pclose(pipe));
}

}  // namespace tessaview
