// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/lookup.h"

#include "common/text.h"

namespace tessaview {

namespace {

// Finds values in line-based "key value" text in two ways. The extract functions locate a key at a
// line start, skip separators and copy the value into the caller's buffer, differing only in
// whether single quotes delimit it. colon_value instead takes lines off one by one, splits each at
// its first colon and returns a view into the caller's text, which must outlive it.
bool is_separator(char ch) {
  return ch == '\t' || ch == ' ' || ch == '"' || ch == ':' || ch == '=';
}

bool is_blank(char ch) { return ch == ' ' || ch == '\t'; }

// Where the first line that starts with `key` as a whole word has its value
// to look at, or npos.
std::size_t find_key(std::string_view text, std::string_view key) {
  std::size_t line = 0;
  for (;;) {
    if (text_from(text, line).starts_with(key)) {
      const std::size_t after = line + key.size();
      // The key has to end here: in "IDLE=1" the byte after "ID" is 'L', so the search goes on to
      // the next line.
      if (after == text.size() || is_separator(text[after]) || text[after] == '\n') return after;
    }
    const std::size_t newline = text.find('\n', line);
    if (newline == std::string_view::npos) return std::string_view::npos;
    line = newline + 1;
  }
}

enum class quoting { double_quotes, shell_quotes };

void extract(std::string_view text, std::string_view key, std::span<char> out, quoting quotes) {
  if (out.empty()) return;
  // Terminating first means every later early return leaves an empty string, not old bytes.
  out[0] = '\0';
  if (key.empty()) return;
  text = cut_at_nul(text);
  std::size_t pos = find_key(text, key);
  if (pos == std::string_view::npos) return;
  // Remembers whether a double quote was among the skipped separators. A newline is not one, so an
  // empty value cannot run into the next line.
  bool double_quoted = false;
  while (pos < text.size() && is_separator(text[pos])) double_quoted |= text[pos++] == '"';
  char closing = '"';
  // Inside double quotes a single quote is part of the value.
  if (quotes == quoting::shell_quotes && !double_quoted && pos < text.size() && text[pos] == '\'') {
    closing = '\'';
    ++pos;
  }
  std::size_t end = pos;
  while (end < text.size() && text[end] != closing && text[end] != '\n') ++end;
  copy_text(out, text_part(text, pos, end - pos));
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

void extract_value(std::string_view text, std::string_view key, std::span<char> out) {
  extract(text, key, out, quoting::double_quotes);
}

void extract_os_release_value(std::string_view text, std::string_view key, std::span<char> out) {
  extract(text, key, out, quoting::shell_quotes);
}

std::string_view take_line(std::string_view& text) {
  const std::size_t newline = text.find('\n');
  const std::string_view line = text_part(text, 0, newline);
  // Without a newline, npos + 1 would wrap to 0 and remove nothing, and colon_value's loop would
  // never end.
  text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
  return line;
}

bool split_colon_line(std::string_view line, colon_line& out) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  // Only trailing blanks go; an indented key keeps its leading ones and so fails an exact match.
  std::string_view key = text_part(line, 0, colon);
  while (!key.empty() && is_blank(key.back())) key.remove_suffix(1);
  out = {key, trim_blanks(text_from(line, colon + 1))};
  return true;
}

std::string_view colon_value(std::string_view text, std::string_view key) {
  if (key.empty()) return {};
  text = cut_at_nul(text);
  while (!text.empty()) {
    colon_line line;
    // The first matching line ends the search even when its value is empty.
    if (split_colon_line(take_line(text), line) && line.key == key) return line.value;
  }
  return {};
}

}  // namespace tessaview
