// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Pure functions from what the system gave (file text, command output,
// kernel structures) to the record's fields: tests feed them directly.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sysinfo/sys_info.h"

struct sysinfo;
struct statvfs;
struct ifaddrs;

namespace tessaview {

std::int64_t parse_cpu_freq_mhz(std::string_view khz_text);
// The CPU's name from /proc/cpuinfo text: its "model name" (x86, 32-bit
// ARM), else what other kernels write: arm64's implementer and part codes
// named from a table ("ARM Cortex-A55 + Cortex-A76"), ppc64's "cpu", s390x's
// "IBM/S390 <machine>", MIPS's "cpu model", RISC-V's "uarch" or its "isa" up
// to the first "_". Those are read from whole lines only: a last line
// without its newline is one the read bound cut. Empty when none is there.
void parse_cpu_name(std::string_view cpuinfo, std::span<char> out);
void fill_memory(const struct ::sysinfo& memory, sys_info& info);
void fill_disk(const struct ::statvfs& disk, sys_info& info);
// The text up to its first newline.
std::string_view first_line(std::string_view text);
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

// A firmware's stand-in for a product or board name it was never given
// ("To be filled by O.E.M."), whatever its case and with the blanks around
// it cut.
bool is_placeholder_model(std::string_view value);
void fill_ip_local(const struct ::ifaddrs* list, std::span<char> out);
bool is_ip_address(std::string_view text);

}  // namespace tessaview
