// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The logo store: logos read from "logos/<name>.txt" and
// "logos/<name>_small.txt" on first request and kept for the run, from the
// user's directory first, then from the directories of the shipped logos.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tessaview {

inline constexpr int kMaxLogos = 32;  // of each size
inline constexpr int kMaxLogoLines = 100;
inline constexpr int kLogoLineSize = 512;  // bytes, terminator included
inline constexpr int kLogoNameSize = 64;

struct logo_entry {
  char name[kLogoNameSize];
  char lines[kMaxLogoLines][kLogoLineSize];  // without their line ends
  std::int32_t line_count;
  std::int32_t max_width;  // widest display_width among the lines
  bool found;              // a file was read for it, even an empty one
};

// Each name has a normal logo, "<name>.txt", and a small one,
// "<name>_small.txt". One in the user's logos/ wins, so a user's own drawing
// replaces a shipped one by its name alone.
enum class logo_size { normal, small };

// The logo of this name and size, loaded on the first request; nullptr once
// kMaxLogos of that size are held.
const logo_entry* logo_get(std::string_view name, logo_size size);

// Line `index` of the logo, filled with spaces to the logo's width; spaces
// alone past the logo's end; the empty text without a logo.
void logo_line_padded(std::string_view name, logo_size size, std::int32_t index,
                      std::span<char> out);

std::int32_t logo_line_count(std::string_view name, logo_size size);

// The name of the logo of this size that a system shows, from its os-release
// `id` and `id_like`: the first of these that has a file in some place, each
// looked for in every place (the user's logos/, then the shipped
// directories) before the next: the ID as written, the ID in ASCII lower
// case, then each word of ID_LIKE (space-separated, the closest family
// first). So a user's logo for the ID wins over everything, and one for a
// family over the shipped logo of that family. A word that is no file name
// of logos/ (a '/', "." or "..") names nothing. Each size is looked up on
// its own. A name found lives in the store's table; without any file, the
// result is `id` itself, whose logo is empty.
std::string_view logo_name_for(std::string_view id, std::string_view id_like, logo_size size);

inline constexpr int kMaxShippedLogoDirs = 2;
inline constexpr int kLogoDirSize =
    4096;  // bytes of a shipped directory's path, terminator included

// Where the store looks for a logo, in order: "logos/" in the directory
// `user_dir_fd` (a descriptor the caller keeps open), then each of
// `shipped_dirs` (absolute paths, such as "/usr/share/tessaview/logos"; at
// most kMaxShippedLogoDirs, each shorter than kLogoDirSize, the rest
// ignored). Each file is walked as the user's files are. Until this is
// called: the current directory alone.
void logo_store_set_places(int user_dir_fd, std::span<const std::string_view> shipped_dirs);

// Forgets every loaded logo, so the next request reads the files again.
void logo_store_clear();

}  // namespace tessaview
