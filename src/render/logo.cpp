// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "render/logo.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/text.h"
#include "files/user_files.h"
#include "render/emit.h"

namespace tessaview {

namespace {

struct logo_table {
  std::int32_t entry_count;
  logo_entry entries[kMaxLogos];  // filled in order of first request
};

// Zero-initialised storage, 2 * sizeof(logo_table) bytes, touched only as
// logos load.
logo_table normal_logos;
logo_table small_logos;
int user_directory = AT_FDCWD;
char shipped_directories[kMaxShippedLogoDirs][kLogoDirSize];
int shipped_directory_count = 0;

// The name comes from the system's os-release: it may name a file in logos/
// and nothing else, so no separator and no "." or ".." of its own.
bool is_logo_file_name(std::string_view name) {
  if (name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(), is_portable_name_byte);
}

// The logo file `file_name` (a checked name), for reading: the user's
// logos/ first, where another user's file counts as missing and says so;
// then each shipped directory.
std::FILE* open_logo(std::string_view file_name) {
  char path[kLogoDirSize + 128];
  text_builder(path).add("logos/").add(file_name);
  const user_file mine = open_user_file_at(user_directory, path);
  if (mine.file) return mine.file;
  if (mine.status == user_file_status::foreign || mine.status == user_file_status::writable)
    report_foreign_file(path, mine.status);
  for (int i = 0; i < shipped_directory_count; ++i) {
    text_builder(path).add(fixed_text(shipped_directories[i])).add('/').add(file_name);
    const user_file shipped = open_user_file_at(user_directory, path);
    if (shipped.file) return shipped.file;
  }
  return nullptr;
}

void load_logo(logo_entry& entry, std::string_view name, logo_size size) {
  if (!is_logo_file_name(name)) return;
  char file_name[kLogoNameSize + 16];
  text_builder(file_name).add(name).add(size == logo_size::small ? "_small" : "").add(".txt");
  // Another user's logo counts as missing, and says so once: the entry
  // keeps the file from being tried again.
  std::FILE* file = open_logo(fixed_text(file_name));
  if (!file) return;
  entry.found = true;
  // One read takes at most kLogoLineSize - 1 bytes, so a longer physical line
  // becomes several logo lines; a NUL byte ends the line it stands in.
  char read[kLogoLineSize];
  while (std::fgets(read, sizeof read, file)) {
    if (entry.line_count == kMaxLogoLines) break;
    read[std::strcspn(read, "\n")] = '\0';
    copy_text(entry.lines[entry.line_count], read);
    entry.max_width = std::max(entry.max_width, display_width(read));
    ++entry.line_count;
  }
  std::fclose(file);
}

// The entry of `name` when a file was found for it; names that name no
// file are not asked for, so they take no slot of the table.
const logo_entry* found_logo(std::string_view name, logo_size size) {
  if (!is_logo_file_name(text_part(name, 0, kLogoNameSize - 1))) return nullptr;
  const logo_entry* entry = logo_get(name, size);
  return entry && entry->found ? entry : nullptr;
}

}  // namespace

// A name longer than kLogoNameSize - 1 bytes is taken as its first ones.
const logo_entry* logo_get(std::string_view name, logo_size size) {
  name = text_part(name, 0, kLogoNameSize - 1);
  logo_table& table = size == logo_size::small ? small_logos : normal_logos;
  for (std::int32_t i = 0; i < table.entry_count; ++i) {
    if (fixed_text(table.entries[i].name) == name) return &table.entries[i];
  }
  if (table.entry_count == kMaxLogos) return nullptr;
  // The entry stays even when the file cannot be read, so it is tried once.
  logo_entry& entry = table.entries[table.entry_count++];
  copy_text(entry.name, name);
  entry.line_count = 0;
  entry.max_width = 0;
  entry.found = false;
  load_logo(entry, name, size);
  return &entry;
}

void logo_line_padded(std::string_view name, logo_size size, std::int32_t index,
                      std::span<char> out) {
  if (out.empty()) return;
  out[0] = '\0';
  const logo_entry* entry = logo_get(name, size);
  if (!entry) return;
  if (index >= 0 && index < entry->line_count) {
    copy_text(out, fixed_text(entry->lines[index]));
    const std::string_view line = fixed_text(out);
    const std::int32_t shortfall = entry->max_width - display_width(line);
    // Spaces only when the filled line and its terminator fit strictly.
    if (shortfall <= 0 || line.size() + static_cast<std::size_t>(shortfall) + 1 >= out.size())
      return;
    std::memset(out.data() + line.size(), ' ', static_cast<std::size_t>(shortfall));
    out[line.size() + static_cast<std::size_t>(shortfall)] = '\0';
    return;
  }
  // Past the logo's end: a blank as wide as the logo, so text after it lines up.
  if (entry->max_width > 0 && static_cast<std::size_t>(entry->max_width) < out.size()) {
    std::memset(out.data(), ' ', static_cast<std::size_t>(entry->max_width));
    out[static_cast<std::size_t>(entry->max_width)] = '\0';
  }
}

std::int32_t logo_line_count(std::string_view name, logo_size size) {
  const logo_entry* entry = logo_get(name, size);
  return entry ? entry->line_count : 0;
}

std::string_view logo_name_for(std::string_view id, std::string_view id_like, logo_size size) {
  if (const logo_entry* entry = found_logo(id, size)) return fixed_text(entry->name);
  // The name as the store keys it, its first kLogoNameSize - 1 bytes.
  const std::string_view cut = text_part(id, 0, kLogoNameSize - 1);
  char lower[kLogoNameSize];
  bool changed = false;
  for (std::size_t i = 0; i < cut.size(); ++i) {
    const bool upper = cut[i] >= 'A' && cut[i] <= 'Z';
    lower[i] = upper ? static_cast<char>(cut[i] - 'A' + 'a') : cut[i];
    changed |= upper;
  }
  if (changed) {
    if (const logo_entry* entry = found_logo({lower, cut.size()}, size))
      return fixed_text(entry->name);
  }
  while (!id_like.empty()) {
    const std::size_t space = id_like.find(' ');
    const std::string_view word = text_part(id_like, 0, space);
    id_like = space == std::string_view::npos ? std::string_view() : text_from(id_like, space + 1);
    if (word.empty()) continue;
    if (const logo_entry* entry = found_logo(word, size)) return fixed_text(entry->name);
  }
  return id;
}

void logo_store_set_places(int user_dir_fd, std::span<const std::string_view> shipped_dirs) {
  user_directory = user_dir_fd;
  shipped_directory_count = 0;
  for (const std::string_view dir : shipped_dirs) {
    if (shipped_directory_count == kMaxShippedLogoDirs) break;
    // A cut path would name another directory.
    if (dir.empty() || dir.size() >= kLogoDirSize) continue;
    copy_text(shipped_directories[shipped_directory_count++], dir);
  }
}

void logo_store_clear() {
  normal_logos.entry_count = 0;
  small_logos.entry_count = 0;
}

}  // namespace tessaview
