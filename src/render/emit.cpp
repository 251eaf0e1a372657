// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "render/emit.h"

#include <algorithm>
#include <cstdio>

#include "render/render_state.h"

namespace tessaview {

namespace {

// Sends rendered bytes to the chosen stream and keeps g_render.column in step with them. Visible
// text counts columns in both passes but is written only when printing, so the measure pass sees
// the widths the print pass will produce. Escape sequences bypass the count.
std::FILE* render_output = nullptr;  // nullptr: standard output

std::FILE* output() { return render_output ? render_output : stdout; }

// For example, 0x96 & 0xC0 is 0x80, a continuation byte; 0xC3 gives 0xC0 and starts a character.
bool is_continuation_byte(char ch) { return (static_cast<unsigned char>(ch) & 0xC0) == 0x80; }

}  // namespace

void set_render_output(std::FILE* out) { render_output = out; }

std::int32_t display_width(std::string_view text) {
  std::int32_t width = 0;
  for (char ch : text) width += is_continuation_byte(ch) ? 0 : 1;
  return width;
}

void emit_char(char ch) {
  if (g_render.suppressed) return;
  // The unlocked calls take no stream lock, so two threads must not write here at once.
  if (g_render.mode == MODE_PRINT) putc_unlocked(ch, output());
  if (!is_continuation_byte(ch)) ++g_render.column;
}

void emit_text(std::string_view text) {
  if (g_render.suppressed || text.empty()) return;
  if (g_render.mode == MODE_PRINT) fwrite_unlocked(text.data(), 1, text.size(), output());
  g_render.column += display_width(text);
}

void emit_spaces(std::int32_t count) {
  // place_anchor passes a negative count when text is already past the anchor; without this test
  // the cast to size_t would make it huge.
  if (g_render.suppressed || count <= 0) return;
  if (g_render.mode == MODE_PRINT) {
    constexpr std::string_view kSpaces = "                                ";
    for (auto left = static_cast<std::size_t>(count); left > 0;) {
      const std::size_t n = std::min(left, kSpaces.size());
      fwrite_unlocked(kSpaces.data(), 1, n, output());
      left -= n;
    }
  }
  g_render.column += count;
}

void emit_sequence(std::string_view sequence) {
  if (g_render.suppressed || g_render.mode != MODE_PRINT) return;
  fwrite_unlocked(sequence.data(), 1, sequence.size(), output());
}

}  // namespace tessaview
