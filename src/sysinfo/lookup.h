// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#pragma once

#include <span>
#include <string_view>

namespace tessaview {

// The value that follows `key` in `text`, into `out` (cut to its capacity
// less one byte, always terminated; empty when the key is missing).
//
// The key counts only where it starts a line and is followed by a separator
// (tab, space, '"', ':', '='), a newline or the end of the text; the first
// such place is used. Separators after it are skipped, then the value runs
// to the first '"', newline or end of text. So KEY=value, KEY="value" and
// "key<TAB>: value" lines all read, and "ID" is not found in "VERSION_ID".
// A NUL byte ends the text.
void extract_value(std::string_view text, std::string_view key, std::span<char> out);

// extract_value for os-release, whose values are shell words: a value that
// starts with a single quote also loses it and runs to the next single quote
// (a double quote inside it is kept). Backslashes stay as written.
void extract_os_release_value(std::string_view text, std::string_view key, std::span<char> out);

// Takes the first line off `text` and gives it without its newline.
std::string_view take_line(std::string_view& text);

// A "key : value" line cut at its first colon: the key without the blanks
// and tabs before the colon, the value without those after it or at the end.
struct colon_line {
  std::string_view key;
  std::string_view value;
};
// False for a line without a colon.
bool split_colon_line(std::string_view line, colon_line& out);

// The value of the first line whose key is exactly `key` (the whole text
// before the colon, less trailing blanks and tabs, from the start of the
// line), so that "cpu" never matches "cpu MHz". Empty when no line has it.
// Points into `text`; a NUL byte ends the text.
std::string_view colon_value(std::string_view text, std::string_view key);

}  // namespace tessaview
