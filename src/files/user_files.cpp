// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "files/user_files.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <span>

#include "common/text.h"

#ifndef TESSAVIEW_HAVE_RENAMEAT2
#include <sys/syscall.h>

// The C library has no wrapper for it (musl): the system call itself.
static int renameat2(int old_dir, const char* old_name, int new_dir, const char* new_name,
                     unsigned flags) {
  return static_cast<int>(syscall(SYS_renameat2, old_dir, old_name, new_dir, new_name, flags));
}
#endif
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1  // as the kernel's <linux/fs.h> has it
#endif

namespace tessaview {

namespace {

constexpr std::size_t kNameMax = 255;    // bytes of one name in a directory
constexpr std::size_t kWalkSize = 4096;  // bytes of a path still to walk, terminator included
constexpr int kMaxLinks = 40;            // symbolic links on one walk, as the kernel allows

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

bool is_trusted(uid_t owner) { return is_trusted_owner(owner, geteuid(), honoured_sudo_uid()); }

// Only a trusted owner can add, remove or swap names in this directory.
bool is_closed_directory(const struct stat& st) {
  return is_trusted(st.st_uid) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The name under /proc by which the file open as `fd` is reached again.
void proc_fd_path(int fd, std::span<char> out) {
  text_builder(out).add("/proc/self/fd/").add_int(fd);
}

void close_owned(int fd) {
  if (fd >= 0) close(fd);
}

// Where a walk ended: the entry of the last name, judged, and the
// directory that holds it.
struct walk_end {
  int fd = -1;        // O_PATH, the entry itself (never followed)
  struct stat st {};  // of fd
  int dir = -1;       // O_PATH or the caller's, the directory of the last name
  bool dir_owned = false;
  struct stat dir_st {};
  bool closed_way = true;  // every directory looked in is closed to others
  char name[kNameMax + 1] = {};
};

// Closes what the walk opened. No destructor does it: the program keeps
// clear of the C++ runtime, which unwinding code would bring in.
void release(walk_end& at) {
  close_owned(at.fd);
  if (at.dir_owned) close_owned(at.dir);
}

// Makes "/" the directory the walk looks in next, with its status.
bool enter_root(walk_end& at) {
  if (at.dir_owned) close_owned(at.dir);
  at.dir = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  at.dir_owned = at.dir >= 0;
  return at.dir >= 0 && fstat(at.dir, &at.dir_st) == 0;
}

// Walks `path` from `dir_fd` one name at a time. Each name is opened with
// O_PATH | O_NOFOLLOW, which reaches no driver and follows nothing, and
// judged on that descriptor; a symbolic link is read through its own
// descriptor and its target walked the same way in place of the link. So
// each name is looked up once, and what is judged is what is used. On
// success `at` holds the last entry, of any type.
user_file_status walk(int dir_fd, std::string_view path, walk_end& at) {
  char buffers[2][kWalkSize];
  int current = 0;
  if (path.empty() || path.size() >= kWalkSize) return user_file_status::absent;
  copy_text(buffers[current], path);
  std::string_view rest = fixed_text(buffers[current]);
  if (rest.starts_with('/')) {
    if (!enter_root(at)) return user_file_status::absent;
  } else {
    at.dir = dir_fd;
    // AT_FDCWD with an empty path is the current directory.
    if (fstatat(dir_fd, "", &at.dir_st, AT_EMPTY_PATH) != 0) return user_file_status::absent;
  }
  int links = 0;
  while (true) {
    while (rest.starts_with('/')) rest.remove_prefix(1);
    // Nothing after a slash: the path names a directory.
    if (rest.empty()) return user_file_status::unusable;
    const std::size_t slash = rest.find('/');
    const std::string_view name = text_part(rest, 0, slash);
    const bool last = slash == std::string_view::npos;
    rest = last ? std::string_view() : text_from(rest, slash);
    if (name == ".") {
      if (last) return user_file_status::unusable;
      continue;
    }
    if (name.size() > kNameMax) return user_file_status::absent;
    copy_text(at.name, name);
    at.closed_way = at.closed_way && is_closed_directory(at.dir_st);
    const int fd = openat(at.dir, at.name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return user_file_status::absent;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
      close(fd);
      return user_file_status::absent;
    }
    if (!is_trusted(st.st_uid)) {
      close(fd);
      return user_file_status::foreign;
    }
    if (S_ISLNK(st.st_mode)) {
      char target[kWalkSize];
      const ssize_t n = readlinkat(fd, "", target, sizeof target);
      close(fd);
      if (++links > kMaxLinks || n <= 0 || static_cast<std::size_t>(n) >= sizeof target)
        return user_file_status::absent;
      const std::string_view target_text(target, static_cast<std::size_t>(n));
      // The target, then what the path holds after the link.
      const int other = 1 - current;
      if (target_text.size() + rest.size() >= kWalkSize) return user_file_status::absent;
      text_builder(buffers[other]).add(target_text).add(rest);
      current = other;
      rest = fixed_text(buffers[current]);
      // A relative target goes on from the link's directory.
      if (rest.starts_with('/') && !enter_root(at)) return user_file_status::absent;
      continue;
    }
    if (last) {
      at.fd = fd;
      at.st = st;
      return user_file_status::opened;
    }
    if (!S_ISDIR(st.st_mode)) {
      close(fd);
      return user_file_status::absent;
    }
    if (at.dir_owned) close_owned(at.dir);
    at.dir = fd;
    at.dir_owned = true;
    at.dir_st = st;
  }
}

// A descriptor open for reading on the regular file the walk ended at, or
// -1. Through /proc the very inode judged is opened. Without /proc the last
// name is opened again, which is safe only where nobody else can put
// another entry in its place: a FIFO or a device swapped in between would
// be opened.
int open_for_reading(const walk_end& at) {
  char proc_path[32];
  proc_fd_path(at.fd, proc_path);
  int fd = open(proc_path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  if (!at.closed_way) return -1;
  fd = openat(at.dir, at.name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_dev != at.st.st_dev || st.st_ino != at.st.st_ino) {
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

std::string_view honoured_sudo_uid() {
  if (getuid() != 0 || geteuid() != 0 || getauxval(AT_SECURE) != 0) return {};
  const char* value = std::getenv("SUDO_UID");
  return value ? std::string_view(value) : std::string_view();
}

namespace {

// The file at `path`, walked from `dir_fd` into `at`, for reading.
user_file open_walked(int dir_fd, const char* path, walk_end& at) {
  const user_file_status status = walk(dir_fd, path, at);
  if (status != user_file_status::opened) return {nullptr, status};
  if (!S_ISREG(at.st.st_mode)) return {nullptr, user_file_status::unusable};
  // A hard link records no maker: where the kernel does not protect hard
  // links, anyone can link root's files, or the user's, into a directory
  // they can write.
  const uid_t euid = geteuid();
  if (at.st.st_nlink > 1 && !(at.st.st_uid == euid && euid != 0) && !is_closed_directory(at.dir_st))
    return {nullptr, user_file_status::foreign};
  const int fd = open_for_reading(at);
  if (fd < 0) return {nullptr, user_file_status::unusable};
  std::FILE* file = fdopen(fd, "r");
  if (!file) {
    close(fd);
    return {nullptr, user_file_status::unusable};
  }
  return {file, user_file_status::opened};
}

}  // namespace

user_file open_user_file_at(int dir_fd, const char* path) {
  walk_end at;
  const user_file result = open_walked(dir_fd, path, at);
  release(at);
  return result;
}

void report_foreign_file(std::string_view path) {
  // One write, so that the line arrives whole.
  char line[512];
  text_builder(line).add("tessaview: ignoring ").add(path).add(": owned by another user\n");
  std::fputs(line, stderr);
}

namespace {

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
};

// What a failed link says about the file system: vfat, exFAT, CIFS and many
// FUSE file systems have no hard links at all.
bool has_no_links(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// An unnamed file in the directory, given its name only once whole, so a
// run killed on the way leaves nothing behind. The link through /proc needs
// no privilege; without /proc the descriptor itself is linked, which some
// kernels allow only with CAP_DAC_READ_SEARCH.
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
  bool linked = linkat(AT_FDCWD, proc_path, dir_fd, name, AT_SYMLINK_FOLLOW) == 0;
  int error = errno;
  // The directory is held open, so a missing source means no /proc.
  if (!linked && error == ENOENT) {
    linked = linkat(fd, "", dir_fd, name, AT_EMPTY_PATH) == 0;
    error = errno;
    // Refused without the capability: the hidden temporary file instead.
    if (!linked && (error == ENOENT || error == EPERM)) error = ENOSYS;
  }
  close(fd);
  if (linked) return attempt_result::created;
  return has_no_links(error) ? attempt_result::unavailable : attempt_result::failed;
}

// A name beside `name` for the file that is written before it is named:
// hidden, and unlikely to be taken already.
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

// Gives the whole file `temporary` the name `name`, where no entry of that
// name exists; the temporary name is gone afterwards either way.
bool name_temporary(int dir_fd, const char* temporary, const char* name) {
  if (renameat2(dir_fd, temporary, dir_fd, name, RENAME_NOREPLACE) == 0) return true;
  bool named = false;
  // EINVAL or ENOSYS: the file system or the kernel refuses the flag.
  if (errno == EINVAL || errno == ENOSYS) {
    if (linkat(dir_fd, temporary, dir_fd, name, 0) == 0) {
      named = true;
    } else if (has_no_links(errno)) {
      // Neither the flag nor hard links (exFAT through FUSE): a plain rename
      // just after finding the name free. A first run beside this one that
      // creates the template in those few system calls has it replaced by
      // this one, which holds the same default text.
      struct stat st {};
      if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
          renameat(dir_fd, temporary, dir_fd, name) == 0)
        return true;
    }
  }
  unlinkat(dir_fd, temporary, 0);
  return named;
}

// Without unnamed files: a hidden named one, named in place once whole. A
// run killed before it is named leaves that hidden file behind.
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
  if (written && closed)
    return name_temporary(dir_fd, temporary, name) ? attempt_result::created
                                                   : attempt_result::failed;
  unlinkat(dir_fd, temporary, 0);
  return attempt_result::failed;
}

}  // namespace

// Nothing that exists is replaced or written through: every way below
// names the file only where no entry of that name exists, and only once
// the text is whole and on the disk.
bool create_new_file_at(int dir_fd, const char* name, std::string_view text) {
  const std::string_view whole = name;
  if (whole.empty() || whole.size() > kNameMax || whole.find('/') != std::string_view::npos)
    return false;
  attempt_result result = create_unnamed(dir_fd, name, text);
  if (result == attempt_result::unavailable) result = create_through_temporary(dir_fd, name, text);
  // The new name reaches the disk too. The file is whole either way, so a
  // failure here (a directory open only as a path) changes nothing for this
  // run.
  if (result == attempt_result::created) fsync(dir_fd);
  return result == attempt_result::created;
}

bool create_new_file(const char* path, std::string_view text) {
  const std::string_view whole = path;
  const std::size_t slash = whole.rfind('/');
  char dir[kWalkSize];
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
  const bool created =
      create_new_file_at(dir_fd, path + (slash == std::string_view::npos ? 0 : slash + 1), text);
  close(dir_fd);
  return created;
}

}  // namespace tessaview
