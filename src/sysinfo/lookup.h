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

}  // namespace tessaview
