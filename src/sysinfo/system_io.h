// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Reading the system: files under a root directory, and commands run
// through the shell. Each read is bounded and reports failure as empty text;
// what the text means is for the parsers.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tessaview {

inline constexpr std::size_t kPathSize = 4096;  // bytes, terminator included
// A rooted path and the command around it.
inline constexpr std::size_t kCommandSize = kPathSize + 256;
// The scratch of one file read, in bytes, terminator included.
inline constexpr std::size_t kFileTextSize = 4096;

// Watches the reads and commands for the facts program, which shows where
// each fact came from: every file open (the rooted path, and whether it
// opened) and every command's end (pclose's status, -1 when it could not
// start). Null in the program, which so records nothing.
struct io_watch {
  void (*file)(std::string_view path, bool opened);
  void (*command)(const char* command, int status);
};
extern const io_watch* g_io_watch;

// Every file the probes read is a root directory joined with its absolute
// path; the program uses "/", tests a fixture tree. False when the joined
// path does not fit, since a cut path could name another file.
bool join_root(std::string_view root, std::string_view path, std::span<char> out);

// The command with the root put before the absolute path it names; false
// when the root could change what the command does (anything but plain path
// bytes) or the command does not fit.
bool build_rooted_command(std::string_view root, std::string_view before, std::string_view path,
                          std::string_view after, std::span<char> out);

// Up to kFileTextSize - 1 bytes of the file at root + path, in one read, as text cut at
// its first NUL; empty when the file cannot be read.
std::string_view read_text_file(std::string_view root, std::string_view path,
                                std::span<char, kFileTextSize> scratch);
// The same, but nothing when the file cannot be opened or read, so that a
// caller can tell a missing file from an empty one.
std::optional<std::string_view> try_read_text_file(std::string_view root, std::string_view path,
                                                   std::span<char, kFileTextSize> scratch);

// A file read whole, in pieces of 4 KiB, for the databases that list every
// installed file and so outgrow one bounded read. Only a regular file is
// read (a FIFO in its place would block the run), and no more than
// kWholeFileLimit bytes of it: past that a count stops where it got to.
// A plain record closed by its caller, not a class with a destructor: the
// reads are cancellation points, which the compiler would otherwise give
// unwinding code that brings in the C++ runtime.
inline constexpr std::size_t kFilePieceSize = 4096;        // bytes
inline constexpr std::size_t kWholeFileLimit = 64u << 20;  // bytes, 64 MiB
struct file_pieces {
  int fd = -1;           // -1 when the file could not be opened
  std::size_t read = 0;  // bytes so far
};
file_pieces open_file_pieces(std::string_view root, std::string_view path);
// The next piece, read into `buffer`; empty at the end of the file, on a
// read error, once the limit is reached and for a file that did not open.
std::string_view next_file_piece(file_pieces& file, std::span<char, kFilePieceSize> buffer);
void close_file_pieces(file_pieces& file);

// The first line of what `command` prints through the system shell, without
// its newline, cut to the room; the rest of the output is dropped. Empty when
// the command cannot start or prints nothing.
void command_first_line(const char* command, std::span<char> out);

// All that `command` prints, up to the room; the rest is dropped.
void command_output(const char* command, std::span<char> out);

// The commands' search path: `path` without its empty, "." and other
// relative entries, so that no command is ever taken from the current
// directory; kDefaultCommandPath when nothing is left.
inline constexpr std::string_view kDefaultCommandPath = "/usr/local/bin:/usr/bin:/bin";
void safe_command_path(std::string_view path, std::span<char> out);
// Sets PATH to its safe form for the commands this process runs, as the
// one PATH of the environment.
void use_safe_command_path();

}  // namespace tessaview
