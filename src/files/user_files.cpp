// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "files/user_files.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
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
#ifndef TESSAVIEW_HAVE_GETPWENT_R
#include <pwd.h>

#include <cerrno>
#include <cstddef>

// The C library has no reentrant form (musl): the next entry of its own,
// copied. Only the ids are read, so the names may stay in its storage.
static int getpwent_r(passwd* entry, char*, std::size_t, passwd** result) {
  errno = 0;
  const passwd* next = getpwent();
  *result = nullptr;
  if (!next) return errno != 0 ? errno : ENOENT;
  *entry = *next;
  *result = entry;
  return 0;
}
#endif
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1  // as the kernel's <linux/fs.h> has it
#endif

namespace tessaview {

namespace {

constexpr std::size_t kNameMax = 255;       // bytes of one name in a directory
constexpr std::size_t kWalkSize = 4096;     // bytes of a path still to walk, terminator included
constexpr int kMaxLinks = 40;               // symbolic links on one walk, as the kernel allows
constexpr std::size_t kUserNameSize = 256;  // bytes of a user's name, terminator included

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

// Whether the group `gid` has no member but `owner` (its private group):
// no other user has it as primary group or lists it as supplementary one.
// A group that cannot be found or listed whole counts as shared. The
// answer for the last group asked is kept: a walk asks for one or two.
bool is_private_group(gid_t gid, uid_t owner) {
  static struct {
    bool known = false;
    gid_t gid = 0;
    uid_t owner = 0;
    bool is_private = false;
  } last;
  if (last.known && last.gid == gid && last.owner == owner) return last.is_private;
  // The user database's entries, one at a time (bytes).
  static char buffer[16384];
  bool is_private = false;
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found) {
    is_private = true;
    // Names are copied out first: each lookup below reuses the buffer.
    char names[64][kUserNameSize];
    int count = 0;
    for (char** member = entry.gr_mem; *member && is_private; ++member) {
      if (count == 64 || std::string_view(*member).size() >= kUserNameSize)
        is_private = false;
      else
        copy_text(names[count++], *member);
    }
    for (int i = 0; i < count && is_private; ++i) {
      passwd user{};
      passwd* user_found = nullptr;
      is_private = getpwnam_r(names[i], &user, buffer, sizeof buffer, &user_found) == 0 &&
                   user_found && user.pw_uid == owner;
    }
    if (is_private) {
      setpwent();
      while (true) {
        passwd user{};
        passwd* user_found = nullptr;
        const int error = getpwent_r(&user, buffer, sizeof buffer, &user_found);
        if (error == ENOENT || (error == 0 && !user_found)) break;
        if (error != 0 || (user.pw_gid == gid && user.pw_uid != owner)) {
          is_private = false;
          break;
        }
      }
      endpwent();
    }
  }
  last = {true, gid, owner, is_private};
  return is_private;
}

// What a POSIX access ACL, as the kernel gives it ("system.posix_acl_access":
// a little-endian version word, then entries of tag, permissions and id),
// lets others write: a named user other than `owner`, the owning group
// `group` or a named group, with write, where that group is not the
// owner's private one. An ACL that cannot be read counts as letting them.
bool acl_lets_others_write(std::span<const unsigned char> acl, uid_t owner, gid_t group) {
  constexpr std::uint16_t kNamedUser = 0x02, kOwningGroup = 0x04, kNamedGroup = 0x08;
  constexpr std::uint16_t kWrite = 0x02;
  constexpr std::size_t kHeader = 4, kEntry = 8;  // bytes
  const auto word16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(acl[at] | acl[at + 1] << 8);
  };
  const auto word32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(acl[at]) | static_cast<std::uint32_t>(acl[at + 1]) << 8 |
           static_cast<std::uint32_t>(acl[at + 2]) << 16 |
           static_cast<std::uint32_t>(acl[at + 3]) << 24;
  };
  if (acl.size() < kHeader || (acl.size() - kHeader) % kEntry != 0 || word32(0) != 2) return true;
  for (std::size_t at = kHeader; at < acl.size(); at += kEntry) {
    const std::uint16_t tag = word16(at);
    if ((word16(at + 2) & kWrite) == 0) continue;
    const std::uint32_t id = word32(at + 4);
    if (tag == kNamedUser && id != owner) return true;
    if (tag == kOwningGroup && !is_private_group(group, owner)) return true;
    if (tag == kNamedGroup && !is_private_group(static_cast<gid_t>(id), owner)) return true;
  }
  return false;
}

// The name under /proc by which the file open as `fd` is reached again.
void proc_fd_path(int fd, std::span<char> out) {
  text_builder(out).add("/proc/self/fd/").add_int(fd);
}

// Whether a user other than the owner can change the entry open as `fd`:
// the other-write bit; the group-write bit unless the group is the owner's
// private one, or, with an access ACL, what its entries allow; for a
// directory, only without the sticky bit, which keeps others from removing
// or renaming what they do not own. A symbolic link's own mode is always
// rwxrwxrwx and means nothing, and a device, FIFO or socket is refused
// for what it is.
bool is_writable_by_others(int fd, const struct stat& st) {
  // A device, FIFO or socket is never read, whoever can write it.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return false;
  if (S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0) return false;
  if ((st.st_mode & S_IWOTH) != 0) return true;
  // Where an ACL is set, the group bits are its mask: the most any named
  // entry or the owning group may do.
  char proc_path[32];
  proc_fd_path(fd, proc_path);
  unsigned char acl[1024];
  const ssize_t n = getxattr(proc_path, "system.posix_acl_access", acl, sizeof acl);
  if (n >= 0)
    return acl_lets_others_write({acl, static_cast<std::size_t>(n)}, st.st_uid, st.st_gid);
  if (errno != ENODATA && errno != ENOTSUP) return true;
  return !is_private_group(st.st_gid, st.st_uid);
}

// Only a trusted owner can add, remove or swap names in this directory.
bool is_closed_directory(const struct stat& st) {
  return is_trusted(st.st_uid) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A hard link records no maker: where the kernel does not protect hard
// links, anyone can link root's files, or the user's, into a directory
// they can write. An entry with more than one link is the user's only when
// it is their own (not root's) or its directory `dir` is closed.
bool is_own_or_closed(const struct stat& st, const struct stat& dir) {
  const uid_t euid = geteuid();
  return st.st_nlink <= 1 || (st.st_uid == euid && euid != 0) || is_closed_directory(dir);
}

void close_owned(int fd) {
  if (fd >= 0) close(fd);
}

enum class mount_verdict {
  trusted,  // not FUSE, or FUSE mounted for a trusted user, or no /proc to tell
  foreign,  // FUSE mounted for another user: its daemon answers for it
  failed,   // /proc is there but could not be read
};

// Reads what fits of the file at `path` into `out`, for the small texts
// of /proc; -1 with errno set when it cannot be opened or read.
ssize_t read_proc_text(const char* path, std::span<char> out) {
  const int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  ssize_t n;
  do {
    n = read(fd, out.data(), out.size() - 1);
  } while (n < 0 && errno == EINTR);
  const int error = errno;
  close(fd);
  errno = error;
  if (n >= 0) out[static_cast<std::size_t>(n)] = '\0';
  return n;
}

// The verdict on the mount whose mountinfo line is `line`.
mount_verdict verdict_of(std::string_view line) {
  const mount_owner owner = parse_mount_owner(line);
  if (!owner.is_fuse) return mount_verdict::trusted;
  return owner.known && is_trusted(owner.uid) ? mount_verdict::trusted : mount_verdict::foreign;
}

// Finds the line of mount `id` in /proc/self/mountinfo, read in pieces;
// only the head of a longer line is kept, which holds the type.
mount_verdict find_mount(std::string_view id) {
  const int fd = open("/proc/self/mountinfo", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return mount_verdict::failed;
  char line[8192];
  std::size_t used = 0;
  char piece[4096];
  mount_verdict verdict = mount_verdict::failed;
  bool found = false;
  while (!found) {
    const ssize_t n = read(fd, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    // A mount read to the end without its line lies outside this process's
    // root (the directory a chroot's root is in): no more can be told of it
    // than without /proc.
    if (n == 0) verdict = mount_verdict::trusted;
    if (n <= 0) break;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) && !found; ++i) {
      if (piece[i] != '\n') {
        if (used < sizeof line) line[used++] = piece[i];
        continue;
      }
      const std::string_view text(line, used);
      used = 0;
      if (text.starts_with(id) && text.size() > id.size() && text[id.size()] == ' ') {
        verdict = verdict_of(text);
        found = true;
      }
    }
  }
  close(fd);
  return verdict;
}

// Judges the mount that the descriptor `fd` is on from what /proc says of
// it, which asks nothing of the file system itself: a FUSE daemon never
// hears of it. The last few mounts' verdicts are kept.
mount_verdict judge_mount(int fd) {
  char path[48];
  text_builder(path).add("/proc/self/fdinfo/").add_int(fd);
  char info[1024];
  if (read_proc_text(path, info) < 0)
    return errno == ENOENT ? mount_verdict::trusted : mount_verdict::failed;
  std::string_view text = fixed_text(info);
  constexpr std::string_view kKey = "mnt_id:";
  const std::size_t key = text.find(kKey);
  // Kernels before 3.15 do not say: no more can be told than without /proc.
  if (key == std::string_view::npos || (key != 0 && text[key - 1] != '\n'))
    return mount_verdict::trusted;
  text = text_from(text, key + kKey.size());
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  const std::string_view id = text_part(text, 0, text.find('\n'));
  if (id.empty() || id.size() > 20) return mount_verdict::failed;
  static struct {
    char id[24];
    mount_verdict verdict;
  } known[8];
  static int known_count = 0;
  for (int i = 0; i < known_count && i < 8; ++i) {
    if (fixed_text(known[i].id) == id) return known[i].verdict;
  }
  const mount_verdict verdict = find_mount(id);
  if (verdict != mount_verdict::failed) {
    auto& slot = known[known_count++ % 8];
    copy_text(slot.id, id);
    slot.verdict = verdict;
  }
  return verdict;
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

// What a failed open or status says: only a name that is not there, a
// name on the way that is no directory, or too many links make a file
// missing; running out of descriptors or memory, a denied search or a
// failing disk say nothing of it.
user_file_status failure_status(int error) {
  return error == ENOENT || error == ENOTDIR || error == ELOOP ? user_file_status::absent
                                                               : user_file_status::unusable;
}

// The walk's status for the mount that `fd` is on.
user_file_status mount_status(int fd) {
  switch (judge_mount(fd)) {
    case mount_verdict::trusted:
      return user_file_status::opened;
    case mount_verdict::foreign:
      return user_file_status::foreign;
    case mount_verdict::failed:
      break;
  }
  return user_file_status::unusable;
}

// Makes the directory open as `fd` (owned by the walk) the one it looks
// in next, its mount judged before anything asks its file system for its
// status.
user_file_status enter_directory(walk_end& at, int fd) {
  if (at.dir_owned) close_owned(at.dir);
  at.dir = fd;
  at.dir_owned = fd >= 0;
  if (fd < 0) return failure_status(errno);
  if (const user_file_status status = mount_status(fd); status != user_file_status::opened)
    return status;
  return fstat(fd, &at.dir_st) == 0 ? user_file_status::opened : failure_status(errno);
}

// Makes "/" the directory the walk looks in next, with its status.
user_file_status enter_root(walk_end& at) {
  return enter_directory(at, open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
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
    if (const user_file_status status = enter_root(at); status != user_file_status::opened)
      return status;
  } else {
    // The directory given is not judged, but its mount is: a FUSE daemon
    // hears of every name looked up there.
    if (dir_fd == AT_FDCWD) {
      if (const user_file_status status =
              enter_directory(at, open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
          status != user_file_status::opened)
        return status;
    } else {
      at.dir = dir_fd;
      if (dir_fd < 0) return user_file_status::absent;
      if (const user_file_status status = mount_status(dir_fd); status != user_file_status::opened)
        return status;
      if (fstat(dir_fd, &at.dir_st) != 0) return failure_status(errno);
    }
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
    if (fd < 0) return failure_status(errno);
    // The name may be another mount's root: its mount is judged before its
    // status is asked for.
    if (const user_file_status status = mount_status(fd); status != user_file_status::opened) {
      close(fd);
      return status;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
      const int error = errno;
      close(fd);
      return failure_status(error);
    }
    if (!is_trusted(st.st_uid)) {
      close(fd);
      return user_file_status::foreign;
    }
    if (is_writable_by_others(fd, st)) {
      close(fd);
      return user_file_status::writable;
    }
    if (S_ISLNK(st.st_mode)) {
      // A hard link to a symbolic link is judged as one to a file is: it
      // records no maker either.
      if (!is_own_or_closed(st, at.dir_st)) {
        close(fd);
        return user_file_status::foreign;
      }
      char target[kWalkSize];
      const ssize_t n = readlinkat(fd, "", target, sizeof target);
      const int error = errno;
      close(fd);
      if (n < 0) return failure_status(error);
      if (++links > kMaxLinks || n == 0 || static_cast<std::size_t>(n) >= sizeof target)
        return user_file_status::absent;
      const std::string_view target_text(target, static_cast<std::size_t>(n));
      // The target, then what the path holds after the link.
      const int other = 1 - current;
      if (target_text.size() + rest.size() >= kWalkSize) return user_file_status::absent;
      text_builder(buffers[other]).add(target_text).add(rest);
      current = other;
      rest = fixed_text(buffers[current]);
      // A relative target goes on from the link's directory.
      if (rest.starts_with('/')) {
        if (const user_file_status status = enter_root(at); status != user_file_status::opened)
          return status;
      }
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
  if (!is_own_or_closed(at.st, at.dir_st)) return {nullptr, user_file_status::foreign};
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

void report_foreign_file(std::string_view path, user_file_status status) {
  // One write, so that the line arrives whole.
  char line[512];
  text_builder(line)
      .add("tessaview: ignoring ")
      .add(path)
      .add(status == user_file_status::writable ? ": writable by others\n"
                                                : ": owned by another user\n");
  std::fputs(line, stderr);
}

bool is_on_trusted_mount(int fd) { return judge_mount(fd) == mount_verdict::trusted; }

mount_owner parse_mount_owner(std::string_view line) {
  mount_owner owner;
  // The fields after the optional ones: " - TYPE SOURCE SUPER_OPTIONS".
  // Spaces in paths are written as \040, so the first " - " is the mark.
  const std::size_t mark = line.find(" - ");
  if (mark == std::string_view::npos) return owner;
  std::string_view rest = text_from(line, mark + 3);
  const std::string_view type = text_part(rest, 0, rest.find(' '));
  owner.is_fuse = type == "fuse" || type == "fuseblk" || type.starts_with("fuse.");
  if (!owner.is_fuse) return owner;
  const std::size_t source_end = rest.find(' ', type.size() + 1);
  if (type.size() >= rest.size() || source_end == std::string_view::npos) return owner;
  std::string_view options = text_from(rest, source_end + 1);
  options = text_part(options, 0, options.find(' '));
  while (!options.empty()) {
    const std::size_t comma = options.find(',');
    const std::string_view option = text_part(options, 0, comma);
    constexpr std::string_view kUserId = "user_id=";
    if (option.starts_with(kUserId))
      owner.known = parse_uid(text_from(option, kUserId.size()), owner.uid);
    if (comma == std::string_view::npos) break;
    options.remove_prefix(comma + 1);
  }
  return owner;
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

// A new file is never writable by group or others, whatever the umask:
// a group shared with others (umask 002 in a set-gid directory) would let
// them write escapes into the template the user's next run shows.
constexpr mode_t kNewFileMode = 0644;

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
  const int fd = openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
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
    fd = openat(dir_fd, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                kNewFileMode);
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
