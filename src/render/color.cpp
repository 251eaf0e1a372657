// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "render/color.h"

#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "render/emit.h"
#include "render/render_state.h"

namespace tessaview {

namespace {

// Turns the text of a colour tag into a 24-bit escape sequence. While printing outside a hidden
// section, emit_color has parse_color try a numeric triple, then the name table, then a fixed
// grey, so each text yields some colour. The bytes go out through emit_sequence, which leaves the
// column count alone, so a colour never shifts an anchor.
struct rgb {
  std::int32_t r, g, b;
};

struct named_color {
  std::string_view name;
  rgb value;
};

constexpr named_color kNamedColors[] = {
    {"red", {255, 0, 0}},       {"green", {0, 255, 0}},  {"blue", {0, 0, 255}},
    {"yellow", {255, 255, 0}},  {"cyan", {0, 255, 255}}, {"magenta", {255, 0, 255}},
    {"white", {255, 255, 255}}, {"black", {0, 0, 0}},
};

constexpr rgb kFallbackGrey = {200, 200, 200};

// One number as "%d" reads it; a number that does not fit 32 bits is none.
bool read_int(std::string_view& text, std::int32_t& value) {
  const leading_int number = parse_leading_int(text);
  if (number.length == 0 || number.clamped || number.value < INT32_MIN || number.value > INT32_MAX)
    return false;
  value = static_cast<std::int32_t>(number.value);
  // The view advances on success only; a failed read leaves it where it was.
  text.remove_prefix(number.length);
  return true;
}

bool skip_comma(std::string_view& text) {
  if (text.empty() || text[0] != ',') return false;
  text.remove_prefix(1);
  return true;
}

// "%d,%d,%d": each comma must follow its number directly; what follows the
// third number is ignored.
bool read_triple(std::string_view text, rgb& color) {
  // Stops at the first failure, leaving later fields unset: "1,2" fills r and g but not b, so the
  // colour may be used only when this returns true.
  return read_int(text, color.r) && skip_comma(text) && read_int(text, color.g) &&
         skip_comma(text) && read_int(text, color.b);
}

rgb parse_color(std::string_view color_text) {
  rgb color;
  if (read_triple(color_text, color)) return color;
  for (const named_color& named : kNamedColors) {
    // The match is exact: "Red" and "red " both end up grey.
    if (color_text == named.name) return named.value;
  }
  return kFallbackGrey;
}

}  // namespace

void emit_color(std::string_view color_text, bool background) {
  if (g_render.suppressed || g_render.mode != MODE_PRINT) return;
  const rgb color = parse_color(color_text);
  // The longest sequence takes 43 bytes: 7 up to the first number, three numbers of 11 such as
  // -2147483648, two semicolons and the "m".
  char sequence[64];
  text_builder out(sequence);
  out.add("\033[").add_int(background ? 48 : 38).add(";2;");
  out.add_int(color.r).add(';').add_int(color.g).add(';').add_int(color.b).add('m');
  emit_sequence(out.view());
}

}  // namespace tessaview
