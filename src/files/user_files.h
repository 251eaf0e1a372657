// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The program's only input and output in the user's directory: opening
// the user's own files (the template, the logos) for reading, and creating
// a new file there (the template, on a run that finds none).
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstdio>
#include <string_view>

namespace tessaview {

// Whose files are shown as they are: the effective user's, root's, and,
// when the effective user is root, the user that `sudo_uid` (the value of
// SUDO_UID, empty when unset) names, so that `sudo tessaview` in one's own
// folder works.
bool is_trusted_owner(uid_t owner, uid_t euid, std::string_view sudo_uid);

// SUDO_UID as this process may honour it: its value only when the real and
// effective users are both root and the process is not in secure mode (not
// setuid, no file capabilities), since a setuid program's caller chooses
// the environment; empty otherwise.
std::string_view honoured_sudo_uid();

enum class user_file_status {
  opened,    // a regular file, every name on the way trusted
  absent,    // nothing there: no entry, a name on the way that is no directory, too many links
  unusable,  // something there, but not a regular file that can be read, or a step that failed
  foreign,   // a name on the way, or the file itself, belongs to another user
  writable,  // a name on the way, or the file itself, can be written by another user
};

struct user_file {
  std::FILE* file;  // open for reading when opened, nullptr otherwise
  user_file_status status;
};

// The file at `path` for reading: a relative path from the directory
// `dir_fd` (AT_FDCWD: the current one), an absolute one from "/". The path
// is walked one name at a time, each opened without following it and
// judged on that descriptor, so a name swapped on the way changes nothing:
// every name on the way, the names in a symbolic link's target (".."
// included) and the file reached must be trusted and writable by nobody
// else (a symbolic link's own mode aside). A file or symbolic link with
// more than one link counts as another user's unless it is the user's own
// (not root's) or its directory is trusted and closed to group and others.
// Before a name is looked up in a directory, and before the entry reached
// is asked for its status, the mount it is on is judged from /proc: on a
// FUSE mount of another user nothing is asked of its daemon and the name
// counts as another user's. A missing name, a name on the way that is no
// directory, or more than 40 links count as absent; any other failure
// (out of descriptors, a denied search) as unusable. No device, FIFO or
// socket is ever opened: the file is opened for reading through /proc from
// the descriptor judged or, without /proc, by its last name where only
// trusted owners can change the directories on the way.
user_file open_user_file_at(int dir_fd, const char* path);
inline user_file open_user_file(const char* path) { return open_user_file_at(AT_FDCWD, path); }

// The line on standard error that says a file of another user (`status`
// foreign or writable) is not used, and why.
void report_foreign_file(std::string_view path, user_file_status status);

// Whether the directory open as `fd` is on a mount whose file system may
// be asked about it: not FUSE, FUSE mounted for the user, root or the sudo
// user, or no /proc to tell. False also where /proc cannot be read.
bool is_on_trusted_mount(int fd);

// What a line of /proc/self/mountinfo says of its mount's owner: whether
// it is FUSE (types fuse, fuseblk and fuse.*) and, if so, the user its
// user_id= option names (`known` false without a valid one).
struct mount_owner {
  bool is_fuse = false;
  bool known = false;
  uid_t uid = 0;
};
mount_owner parse_mount_owner(std::string_view line);

// Creates the entry `name` in the directory `dir_fd`, holding `text`, with
// mode 0644 less the umask (never writable by group or others), also on file systems without hard
// links or unnamed files. True only when the whole text is there and on the disk; false when any
// entry of that name exists (a dangling symbolic link included) or the file cannot be written whole
// and synced. The name only ever appears whole: a run killed on the way leaves no short file under
// it, and at most a hidden ".<name>.*" where the file system has no
// unnamed files.
bool create_new_file_at(int dir_fd, const char* name, std::string_view text);
// The same for `path`, relative to the current directory.
bool create_new_file(const char* path, std::string_view text);

}  // namespace tessaview
