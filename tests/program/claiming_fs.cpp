// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// tessaview-claiming-fs MOUNTPOINT USER_ID LOG: a FUSE file system of the
// tests' own, as a hostile user's daemon would answer: every entry claims
// to be root's and closed to others. It holds "tessaview.conf" (escapes
// and "fuse") and, for a mount in a working directory or over its logos/,
// "logos/testix.txt" and "testix.txt" ("F"). It is mounted here, as root,
// with user_id=USER_ID and allow_other, as a user's own mount would be
// where /etc/fuse.conf allows others in; it returns once mounted and
// serves from the background until unmounted (or for a minute at most).
// Each request that names an entry is appended to LOG, one a line.
// Built only with the tests, where libfuse3-dev is installed.
#define FUSE_USE_VERSION 31
#include <fcntl.h>
#include <fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* g_log = nullptr;

constexpr char kTemplate[] = "\033]52;c;ZXZpbA==\afuse\n";
constexpr char kLogo[] = "F\n";

void log_request(const char* what, const char* path) {
  const int fd = open(g_log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string line = std::string(what) + " " + path + "\n";
  [[maybe_unused]] const ssize_t n = write(fd, line.data(), line.size());
  close(fd);
}

// The content of a file of this file system, or nullptr.
const char* content_of(const std::string& path) {
  if (path == "/tessaview.conf") return kTemplate;
  if (path == "/logos/testix.txt" || path == "/testix.txt") return kLogo;
  return nullptr;
}

int claim_getattr(const char* path, struct stat* st, fuse_file_info*) {
  log_request("getattr", path);
  std::memset(st, 0, sizeof *st);
  const std::string name = path;
  st->st_uid = 0;
  st->st_gid = 0;
  if (name == "/" || name == "/logos") {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
  }
  const char* content = content_of(name);
  if (!content) return -ENOENT;
  st->st_mode = S_IFREG | 0644;
  st->st_nlink = 1;
  st->st_size = static_cast<off_t>(std::strlen(content));
  return 0;
}

int claim_open(const char* path, fuse_file_info*) {
  log_request("open", path);
  return content_of(path) ? 0 : -ENOENT;
}

int claim_read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*) {
  log_request("read", path);
  const char* content = content_of(path);
  if (!content) return -ENOENT;
  const auto length = static_cast<off_t>(std::strlen(content));
  if (offset >= length) return 0;
  const auto n =
      static_cast<size_t>(length - offset) < size ? static_cast<size_t>(length - offset) : size;
  std::memcpy(buffer, content + offset, n);
  return static_cast<int>(n);
}

int claim_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
                  fuse_readdir_flags) {
  log_request("readdir", path);
  const std::string name = path;
  fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  if (name == "/") {
    fill(buffer, "tessaview.conf", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "logos", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "testix.txt", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  } else if (name == "/logos") {
    fill(buffer, "testix.txt", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  } else {
    return -ENOENT;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: tessaview-claiming-fs MOUNTPOINT USER_ID LOG\n", stderr);
    return 2;
  }
  g_log = argv[3];
  const int fd = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    std::perror("/dev/fuse");
    return 1;
  }
  const std::string options = "fd=" + std::to_string(fd) + ",rootmode=40000,user_id=" + argv[2] +
                              ",group_id=" + argv[2] + ",allow_other";
  if (mount("claiming", argv[1], "fuse.claiming", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    std::perror("mount");
    return 1;
  }
  // Mounted: the caller goes on while the daemon answers.
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child > 0) return 0;
  setsid();
  alarm(60);
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  // libfuse takes a file system already mounted as /dev/fd/N.
  const std::string device = "/dev/fd/" + std::to_string(fd);
  fcntl(fd, F_SETFD, 0);
  fuse_operations operations{};
  operations.getattr = claim_getattr;
  operations.open = claim_open;
  operations.read = claim_read;
  operations.readdir = claim_readdir;
  char* fuse_argv[] = {argv[0], const_cast<char*>("-f"), const_cast<char*>("-s"),
                       const_cast<char*>(device.c_str()), nullptr};
  return fuse_main(4, fuse_argv, &operations, nullptr);
}
