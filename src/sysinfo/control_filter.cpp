// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/control_filter.h"

#include <string_view>

#include "common/text.h"
#include "sysinfo/fields.h"

namespace tessaview {

namespace {

auto byte_value(char ch) { return static_cast<unsigned char>(ch); }

// The length of the well-formed UTF-8 sequence that starts `text`, or 0
// when none does (a stray continuation byte, an overlong form, a surrogate,
// a sequence cut short).
std::size_t utf8_sequence_length(std::string_view text) {
  const auto lead = byte_value(text[0]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte_value(text[1]) < second_low || byte_value(text[1]) > second_high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte_value(text[i]) < 0x80 || byte_value(text[i]) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

void strip_controls(std::span<char> text) {
  const std::string_view in = fixed_text(text);
  // Bytes are only ever moved toward the start, so one buffer serves.
  std::size_t out = 0;
  for (std::size_t i = 0; i < in.size();) {
    const auto lead = byte_value(in[i]);
    const std::size_t length = utf8_sequence_length(text_from(in, i));
    bool keep = false;
    if (length == 0) {
      keep = lead > 0x9F;  // a lone 8-bit C1 control (CSI is 0x9B) goes
    } else if (length == 1) {
      keep = lead >= 0x20 && lead != 0x7F;
    } else {
      keep = !(lead == 0xC2 && byte_value(in[i + 1]) <= 0x9F);  // U+0080 to U+009F
    }
    const std::size_t taken = length == 0 ? 1 : length;
    if (keep) {
      for (std::size_t k = 0; k < taken; ++k) text[out++] = in[i + k];
    }
    i += taken;
  }
  if (out < text.size()) text[out] = '\0';
}

void strip_controls(sys_info& info) {
  for (std::span<char> field : text_fields(info)) strip_controls(field);
}

}  // namespace tessaview
