// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "render/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaview {

std::FILE* open_regular_file(const char* path) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "r");
  if (!file) close(fd);
  return file;
}

}  // namespace tessaview
