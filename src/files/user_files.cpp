// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "files/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <span>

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

// The name under /proc by which the file open as `fd` is reached again.
void proc_fd_path(int fd, std::span<char> out) {
  text_builder(out).add("/proc/self/fd/").add_int(fd);
}

// A descriptor open for reading on the regular file that `path_fd` (an
// O_PATH descriptor) stands for, or -1.
int open_for_reading(int path_fd, const char* path, const struct stat& checked) {
  char proc_path[32];
  proc_fd_path(path_fd, proc_path);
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

namespace {

constexpr std::size_t kNameMax = 255;  // bytes of one name in a directory

// Writes all of `text` to `fd`, going on after short writes and signals.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Whole and on the disk: after a power loss a file that was named before
// its data reached the disk can come back empty.
bool write_durably(int fd, std::string_view text) { return write_all(fd, text) && fsync(fd) == 0; }

enum class attempt_result {
  created,
  failed,       // the name is taken, or the file could not be written whole
  unavailable,  // this way cannot work here; another may
  no_links,     // the file system has no hard links
};

// What a failed link says about the file system: vfat, exFAT, CIFS and many
// FUSE file systems have no hard links at all.
attempt_result link_failure(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS ? attempt_result::no_links
                                                                  : attempt_result::failed;
}

// An unnamed file in the directory, given its name only once whole, so a
// run killed while writing leaves nothing behind. The link through /proc
// needs no privilege, unlike one from the descriptor itself.
attempt_result create_unnamed(int dir_fd, const char* name, std::string_view text) {
  const int fd = openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    // The file system, or the kernel, has no unnamed files.
    return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? attempt_result::unavailable
                                                                     : attempt_result::failed;
  }
  if (!write_durably(fd, text)) {
    close(fd);
    return attempt_result::failed;
  }
  char proc_path[32];
  proc_fd_path(fd, proc_path);
  const bool linked = linkat(AT_FDCWD, proc_path, dir_fd, name, AT_SYMLINK_FOLLOW) == 0;
  const int error = errno;
  close(fd);
  if (linked) return attempt_result::created;
  // The directory is held open, so a missing source means no /proc.
  if (error == ENOENT) return attempt_result::unavailable;
  return link_failure(error);
}

// A name beside `name` for the file that is written before it is linked
// into place: hidden, and unlikely to be taken already.
void temporary_name(std::string_view name, unsigned attempt, std::span<char> out) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  text_builder(out)
      .add('.')
      .add(name)
      .add('.')
      .add_int(getpid())
      .add('.')
      .add_int(now.tv_nsec)
      .add('.')
      .add_uint(attempt);
}

// Without unnamed files: a hidden named one, linked into place once whole.
// A run killed while writing can leave that hidden file behind.
attempt_result create_through_temporary(int dir_fd, const char* name, std::string_view text) {
  char temporary[kNameMax + 64];
  int fd = -1;
  for (unsigned attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary_name(name, attempt, temporary);
    fd = openat(dir_fd, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return attempt_result::failed;
  }
  if (fd < 0) return attempt_result::failed;
  const bool written = write_durably(fd, text);
  const bool closed = close(fd) == 0;
  attempt_result result = attempt_result::failed;
  if (written && closed) {
    result = linkat(dir_fd, temporary, dir_fd, name, 0) == 0 ? attempt_result::created
                                                             : link_failure(errno);
  }
  unlinkat(dir_fd, temporary, 0);
  return result;
}

// Without hard links the file is made under its own name. O_EXCL and
// O_NOFOLLOW still refuse any entry of that name, a dangling link included,
// and a file that is not whole and on the disk is removed again; only a run
// killed while writing can leave it short.
bool create_directly(int dir_fd, const char* name, std::string_view text) {
  const int fd = openat(dir_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat made {};
  const bool known = fstat(fd, &made) == 0;
  const bool whole = write_durably(fd, text);
  if (close(fd) == 0 && whole) return true;
  // Only the file made here goes, never an entry that took the name since.
  struct stat now {};
  if (!known || (fstatat(dir_fd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                 now.st_dev == made.st_dev && now.st_ino == made.st_ino))
    unlinkat(dir_fd, name, 0);
  return false;
}

}  // namespace

// Nothing that exists is replaced or written through: every way below
// creates the name only where no entry of it exists, and only once the
// text is whole and on the disk.
bool create_new_file(const char* path, std::string_view text) {
  const std::string_view whole = path;
  const std::size_t slash = whole.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? whole : text_from(whole, slash + 1);
  if (name.empty() || name.size() > kNameMax) return false;
  char dir[4096];
  if (slash == std::string_view::npos) {
    copy_text(dir, ".");
  } else if (slash == 0) {
    copy_text(dir, "/");
  } else if (slash < sizeof dir) {
    copy_text(dir, text_part(whole, 0, slash));
  } else {
    return false;
  }
  // Read access lets the directory be synced; a directory that can be
  // written but not listed still takes the file.
  int dir_fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) dir_fd = open(dir, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return false;
  const char* const base = path + (whole.size() - name.size());
  attempt_result result = create_unnamed(dir_fd, base, text);
  if (result == attempt_result::unavailable) result = create_through_temporary(dir_fd, base, text);
  if (result == attempt_result::no_links)
    result = create_directly(dir_fd, base, text) ? attempt_result::created : attempt_result::failed;
  // The new name reaches the disk too. The file is whole either way, so a
  // failure here changes nothing for this run.
  if (result == attempt_result::created) fsync(dir_fd);
  close(dir_fd);
  return result == attempt_result::created;
}

}  // namespace tessaview
