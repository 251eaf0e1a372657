// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "render/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "common/text.h"

namespace tessaview {

namespace {

// The owner's uid taken from `text`, a whole decimal number; false for
// anything else, so a malformed SUDO_UID trusts nobody more.
bool parse_uid(std::string_view text, uid_t& uid) {
  if (text.empty()) return false;
  uid_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  // (uid_t)-1 is "no user" to chown and setreuid.
  if (value == static_cast<uid_t>(-1)) return false;
  uid = value;
  return true;
}

bool is_trusted(uid_t owner) {
  const char* sudo_uid = std::getenv("SUDO_UID");
  return is_trusted_owner(owner, geteuid(), sudo_uid ? std::string_view(sudo_uid) : "");
}

// Why `path` is refused before anything is opened, if it is: each
// directory entry on the way, the last one included, is seen as it is in its
// directory, so a link is judged by who made it.
std::optional<user_file_status> refusal_on_the_way(const char* path) {
  const std::string_view whole = path;
  char prefix[4096];
  if (whole.empty() || whole.size() >= sizeof prefix) return user_file_status::absent;
  for (std::size_t end = whole.find('/');; end = whole.find('/', end + 1)) {
    if (end != 0) {
      copy_text(prefix, text_part(whole, 0, end));
      struct stat st {};
      if (lstat(prefix, &st) != 0) return user_file_status::absent;
      if (!is_trusted(st.st_uid)) return user_file_status::foreign;
    }
    if (end == std::string_view::npos) return std::nullopt;
  }
}

// A descriptor open for reading on the regular file that `path_fd` (an
// O_PATH descriptor) stands for, or -1.
int open_for_reading(int path_fd, const char* path, const struct stat& checked) {
  char proc_path[32];
  text_builder(proc_path).add("/proc/self/fd/").add_int(path_fd);
  // Through /proc the very inode that was checked is opened, whatever the
  // path names by now.
  int fd = open(proc_path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  // No /proc here (some chroots): the path is opened again and must still
  // lead to the file just checked. This is best effort only: a link swapped
  // in between the two opens still reaches a driver's open.
  fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_dev != checked.st_dev || st.st_ino != checked.st_ino) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool is_trusted_owner(uid_t owner, uid_t euid, std::string_view sudo_uid) {
  if (owner == euid || owner == 0) return true;
  uid_t sudo_user = 0;
  return euid == 0 && parse_uid(sudo_uid, sudo_user) && owner == sudo_user;
}

user_file open_user_file(const char* path) {
  if (const std::optional<user_file_status> refusal = refusal_on_the_way(path))
    return {nullptr, *refusal};
  // O_PATH follows links but opens nothing: no driver sees this descriptor.
  const int path_fd = open(path, O_PATH | O_CLOEXEC);
  if (path_fd < 0) return {nullptr, user_file_status::absent};
  struct stat st {};
  const bool known = fstat(path_fd, &st) == 0;
  user_file result{nullptr, user_file_status::unusable};
  if (known && !is_trusted(st.st_uid)) {
    result.status = user_file_status::foreign;
  } else if (known && S_ISREG(st.st_mode)) {
    const int fd = open_for_reading(path_fd, path, st);
    if (fd >= 0) {
      result.file = fdopen(fd, "r");
      if (result.file) {
        result.status = user_file_status::opened;
      } else {
        close(fd);
      }
    }
  }
  close(path_fd);
  return result;
}

void report_foreign_file(std::string_view path) {
  // One write, so that the line arrives whole.
  char line[512];
  text_builder(line).add("tessaview: ignoring ").add(path).add(": owned by another user\n");
  std::fputs(line, stderr);
}

}  // namespace tessaview
