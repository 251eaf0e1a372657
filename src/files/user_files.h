// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The program's only input and output in the user's directory: opening
// the user's own files (the template, the logos) for reading, and creating
// a new file there (the template, on a run that finds none).
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string_view>

namespace tessaview {

// Whose files are shown as they are: the effective user's, root's, and,
// when the effective user is root, the user that `sudo_uid` (the value of
// SUDO_UID, empty when unset) names, so that `sudo tessaview` in one's own
// folder works.
bool is_trusted_owner(uid_t owner, uid_t euid, std::string_view sudo_uid);

enum class user_file_status {
  opened,    // a regular file, every name on the way trusted
  absent,    // nothing there: no entry, or a link that leads nowhere
  unusable,  // something there, but not a regular file that can be read
  foreign,   // a name on the way, or the file itself, belongs to another user
};

struct user_file {
  std::FILE* file;  // open for reading when opened, nullptr otherwise
  user_file_status status;
};

// The file at `path`, relative to the current directory, for reading.
// Every name on the way (each directory entry of the path, judged with
// lstat so that a link is judged by who made it) and the file it leads to
// must be trusted. No device, FIFO or socket is ever opened: the type is
// checked on a descriptor that reaches no driver before the file is opened
// for reading.
user_file open_user_file(const char* path);

// The line on standard error that says a file of another user is not used.
void report_foreign_file(std::string_view path);

// Creates the file at `path` holding `text`, with mode 0666 less the umask,
// also on file systems without hard links. True only when the whole text is
// there and on the disk; false, leaving nothing behind, when any entry of
// that name exists (a dangling symbolic link included) or the file cannot be
// written whole and synced.
bool create_new_file(const char* path, std::string_view text);

}  // namespace tessaview
