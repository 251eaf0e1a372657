#include <charconv>
#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "render/render.h"

namespace tessaview {

namespace {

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

bool is_c_space(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// One decimal number as "%d" reads it: optional white space, an optional sign,
// then digits. A number that does not fit 32 bits is no number.
bool read_int(std::string_view& text, std::int32_t& value) {
  std::size_t pos = 0;
  while (pos < text.size() && is_c_space(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  if (pos == text.size() || text[pos] < '0' || text[pos] > '9') return false;
  // Read the magnitude as 64 bits so that -2147483648 fits before negation.
  std::int64_t magnitude = 0;
  const char* first = text.data() + pos;
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), magnitude);
  if (ec != std::errc()) return false;
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value < INT32_MIN || signed_value > INT32_MAX) return false;
  value = static_cast<std::int32_t>(signed_value);
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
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
  return read_int(text, color.r) && skip_comma(text) && read_int(text, color.g) &&
         skip_comma(text) && read_int(text, color.b);
}

rgb parse_color(std::string_view spec) {
  rgb color;
  if (read_triple(spec, color)) return color;
  for (const named_color& named : kNamedColors) {
    if (spec == named.name) return named.value;
  }
  return kFallbackGrey;
}

}  // namespace

void emit_color(std::string_view spec, bool background) {
  if (g_render.suppressed || g_render.mode != MODE_PRINT) return;
  const rgb color = parse_color(spec);
  char sequence[64];
  text_builder out(sequence);
  out.add("\033[").add_int(background ? 48 : 38).add(";2;");
  out.add_int(color.r).add(';').add_int(color.g).add(';').add_int(color.b).add('m');
  emit_sequence(out.view());
}

}  // namespace tessaview
