// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/lookup.h"

#include "common/text.h"

namespace tessaview {

namespace {

bool is_separator(char ch) {
  return ch == '\t' || ch == ' ' || ch == '"' || ch == ':' || ch == '=';
}

// Where the first line that starts with `key` as a whole word has its value
// to look at, or npos.
std::size_t find_key(std::string_view text, std::string_view key) {
  std::size_t line = 0;
  for (;;) {
    if (text_from(text, line).starts_with(key)) {
      const std::size_t after = line + key.size();
      if (after == text.size() || is_separator(text[after]) || text[after] == '\n') return after;
    }
    const std::size_t newline = text.find('\n', line);
    if (newline == std::string_view::npos) return std::string_view::npos;
    line = newline + 1;
  }
}

}  // namespace

void extract_value(std::string_view text, std::string_view key, std::span<char> out) {
  if (out.empty()) return;
  out[0] = '\0';
  if (key.empty()) return;
  text = cut_at_nul(text);
  std::size_t pos = find_key(text, key);
  if (pos == std::string_view::npos) return;
  while (pos < text.size() && is_separator(text[pos])) ++pos;
  std::size_t end = pos;
  while (end < text.size() && text[end] != '"' && text[end] != '\n') ++end;
  copy_text(out, text_part(text, pos, end - pos));
}

}  // namespace tessaview
