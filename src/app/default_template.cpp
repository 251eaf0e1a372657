// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "app/default_template.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <span>

#include "common/text.h"

namespace tessaview {

namespace {
constexpr std::size_t kNameMax = 255;  // bytes of one name in a directory
}  // namespace

// The fact lines share one shape: logo column, the label anchor L, a
// yellow label, then the value anchor V, so labels and values each start in
// one column. The first two lines and the colour bar start at anchor L too.
const std::string_view kDefaultTemplate =
    "{reset}{align:L}{bold}{user}{reset}@{bold}{host}{reset}\n"
    "{align:L}-----------------------------\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}OS{reset}: {align:V}{os}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Host{reset}: {align:V}{host_model}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Kernel{reset}: {align:V}{kernel} {arch}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Uptime{reset}: {align:V}{uptime}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Packages{reset}: {align:V}{packages}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Shell{reset}: {align:V}{shell}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}DE/WM{reset}: {align:V}{de} ({wm})\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Display{reset}: "
    "{align:V}{display_server}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Terminal{reset}: {align:V}{term}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}CPU{reset}: "
    "{align:V}{cpu} ({cores}) @ {cpu_max_freq}MHz\n"
    "{fg:0,255,255}  {logo}      {align:L}{if:gpu}{fg:255,255,0}GPU{reset}: "
    "{align:V}{gpu}{endif}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Memory{reset}: "
    "{align:V}{ram:gb} ({ram:%})\n"
    "{fg:0,255,255}  {logo}      {align:L}{if:swap}{fg:255,255,0}Swap{reset}: "
    "{align:V}{swap:gb} ({swap:%}){endif}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Disk{reset}: "
    "{align:V}{disk:gb} ({disk:%}) - {disk_fs}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Theme{reset}: {align:V}{theme}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Font{reset}: {align:V}{font}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Locale{reset}: {align:V}{locale}\n"
    "{fg:0,255,255}  {logo}      {align:L}{if:laptop}{fg:255,255,0}Battery{reset}: "
    "{align:V}{battery} ({bat_status}){endif}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Date{reset}: {align:V}{date} {time}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Local IP{reset}: {align:V}{ip_local}\n"
    "{fg:0,255,255}  {logo}      {align:L}{if:wifi}{fg:255,255,0}Wifi{reset}: "
    "{align:V}{wifi}{endif}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Public IP{reset}: {align:V}{ip_public}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}DNS{reset}: {align:V}{dns}\n"
    "\n"
    "{align:L}{fg:0,255,0}\u2588\u2588\u2588{fg:255,255,0}\u2588\u2588\u2588"
    "{fg:255,0,255}\u2588\u2588\u2588{fg:0,255,255}\u2588\u2588\u2588{reset}\n";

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
bool write_durably(int fd) { return write_all(fd, kDefaultTemplate) && fsync(fd) == 0; }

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
attempt_result create_unnamed(int dir_fd, const char* name) {
  const int fd = openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    // The file system, or the kernel, has no unnamed files.
    return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? attempt_result::unavailable
                                                                     : attempt_result::failed;
  }
  if (!write_durably(fd)) {
    close(fd);
    return attempt_result::failed;
  }
  char proc_path[32];
  text_builder(proc_path).add("/proc/self/fd/").add_int(fd);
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
attempt_result create_through_temporary(int dir_fd, const char* name) {
  char temporary[kNameMax + 64];
  int fd = -1;
  for (unsigned attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary_name(name, attempt, temporary);
    fd = openat(dir_fd, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return attempt_result::failed;
  }
  if (fd < 0) return attempt_result::failed;
  const bool written = write_durably(fd);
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
bool create_directly(int dir_fd, const char* name) {
  const int fd = openat(dir_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat made {};
  const bool known = fstat(fd, &made) == 0;
  const bool whole = write_durably(fd);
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
// template is whole and on the disk.
bool write_default_template(const char* path) {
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
  attempt_result result = create_unnamed(dir_fd, base);
  if (result == attempt_result::unavailable) result = create_through_temporary(dir_fd, base);
  if (result == attempt_result::no_links)
    result = create_directly(dir_fd, base) ? attempt_result::created : attempt_result::failed;
  // The new name reaches the disk too. The file is whole either way, so a
  // failure here changes nothing for this run.
  if (result == attempt_result::created) fsync(dir_fd);
  close(dir_fd);
  return result == attempt_result::created;
}

}  // namespace tessaview
