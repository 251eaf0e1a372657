// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The package count: each package database's reader, the counters fed a
// large database piece by piece, and the choice of the database that counts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sysinfo/system_io.h"

struct dirent;

namespace tessaview {

// The installed packages of the machine under `root`, from the first
// database in this order that holds one: pacman's; dpkg's (a directory
// with a "*.list" file) and rpm's (a system database file), counted
// together by the package command; apk, xbps, Portage, pkgtools, eopkg,
// Guix; then NixOS's store, asked of nix-store. 0 when none holds a package.
std::int32_t count_packages(std::string_view root);

// Whether an entry of a package database directory is a package: an entry
// of the kind that database keeps for each (a directory for pacman, Portage
// and eopkg, a regular file for Slackware's pkgtools) whose name does not
// start with a dot. Entries of unknown type are looked up in `dir_fd`,
// without following a link.
enum class package_entry { directory, file };
bool is_package_entry(int dir_fd, const ::dirent& entry,
                      package_entry kind = package_entry::directory);

// The package command's output, two lines: the dpkg count, then the rpm
// count, added; a missing, empty or unreadable line counts 0.
std::int32_t sum_package_counts(std::string_view output);

// Package databases that list every installed file outgrow one bounded
// read, so they are counted piece by piece: each counter is fed the file's
// pieces in order and carries across a cut whatever a line or a token split
// between two pieces needs. A count stops at INT32_MAX.

// apk's installed database: one record per package, each with one line
// that starts "P:" (the package's name).
class apk_package_counter {
 public:
  void feed(std::string_view piece);
  std::int32_t count() const { return count_; }

 private:
  enum class state : unsigned char { line_start, after_p, in_line };
  state state_ = state::line_start;
  std::int32_t count_ = 0;
};

// xbps's package database, an XML property list whose top dictionary maps
// each package's name to its dictionary; keys starting "_XBPS_" are the
// database's own entries.
class xbps_package_counter {
 public:
  void feed(std::string_view piece);
  std::int32_t count() const { return count_; }

 private:
  void end_tag();

  enum class pending : unsigned char { nothing, package, own };
  static constexpr std::size_t kNameRoom = 6;  // bytes: "array" and one more
  std::int32_t count_ = 0;
  std::int32_t depth_ = 0;  // dictionaries and arrays open
  bool in_tag_ = false;
  bool tag_started_ = false;  // a byte after '<' has been seen
  bool closing_ = false;      // "</...>"
  bool special_ = false;      // "<?...>" and "<!...>"
  bool name_done_ = false;
  bool self_closing_ = false;  // "<.../>"
  unsigned char name_size_ = 0;
  char name_[kNameRoom] = {};
  bool in_key_ = false;
  unsigned char key_size_ = 0;
  char key_[6] = {};  // the key's first bytes, enough for "_XBPS_"
  pending after_key_ = pending::nothing;
};

// A Guix profile's manifest, the S-expression
// (manifest (version N) (packages (ENTRY ...))): the entries directly in
// the packages list, each a list that starts with the package's name as a
// string. Entries nested in an entry (its propagated inputs) are not
// counted; parentheses in strings and comments are text.
class guix_package_counter {
 public:
  void feed(std::string_view piece);
  std::int32_t count() const { return count_; }

 private:
  void end_symbol();

  enum class first : unsigned char { seen, awaited, in_symbol };
  static constexpr std::size_t kSymbolRoom = 9;  // bytes: "packages" and one more
  std::int32_t count_ = 0;
  std::int32_t depth_ = 0;           // lists open
  std::int32_t packages_depth_ = 0;  // depth of "(packages", 0 before it
  bool done_ = false;                // the packages form has closed
  bool in_string_ = false;
  bool escaped_ = false;
  bool in_comment_ = false;
  first first_ = first::seen;  // the current list's first element
  unsigned char symbol_size_ = 0;
  char symbol_[kSymbolRoom] = {};
};

// What a counter (one with `feed` and `count`) makes of the file at `path`
// under `root`, fed piece by piece; 0 for a file that did not open.
template <typename Counter>
auto count_in_pieces(std::string_view root, std::string_view path) {
  file_pieces file = open_file_pieces(root, path);
  Counter counter;
  std::array<char, kFilePieceSize> piece;
  for (std::string_view text = next_file_piece(file, piece); !text.empty();
       text = next_file_piece(file, piece))
    counter.feed(text);
  close_file_pieces(file);
  return counter.count();
}

}  // namespace tessaview
