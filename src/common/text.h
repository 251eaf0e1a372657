// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Fixed-capacity texts: every text of the program is a NUL-terminated byte
// string in a fixed array, and a write that does not fit is cut to the
// capacity less one byte, byte for byte.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

namespace tessaview {

// Writes `text` into `dst`, cut to dst.size() - 1 bytes, NUL-terminated.
// A destination of no bytes is left untouched.
inline void copy_text(std::span<char> dst, std::string_view text) noexcept {
  if (dst.empty()) return;
  const std::size_t n = std::min(text.size(), dst.size() - 1);
  std::copy_n(text.data(), n, dst.data());
  dst[n] = '\0';
}

// A byte of the portable file name set: A-Z a-z 0-9 . _ -
inline bool is_portable_name_byte(char ch) noexcept {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '.' || ch == '_' || ch == '-';
}

// The part of `text` from `pos` on, empty when `pos` is at or past its end.
// Unlike substr it has no out-of-range throw, whose reporting function lives
// in the C++ runtime library that the program does not link.
constexpr std::string_view text_from(std::string_view text, std::size_t pos) noexcept {
  return pos < text.size() ? std::string_view(text.data() + pos, text.size() - pos)
                           : std::string_view();
}

// At most `count` bytes of `text` from `pos` on (substr without the throw).
constexpr std::string_view text_part(std::string_view text, std::size_t pos,
                                     std::size_t count) noexcept {
  const std::string_view rest = text_from(text, pos);
  return std::string_view(rest.data(), std::min(count, rest.size()));
}

// The text up to its first NUL byte, if it holds one.
inline std::string_view cut_at_nul(std::string_view text) noexcept {
  return text_part(text, 0, text.find('\0'));
}

// White space as the C library's isspace has it in the "C" locale.
constexpr bool is_c_space(char ch) noexcept {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// A decimal number at the start of a text, as strtol reads one.
struct leading_int {
  std::int64_t value = 0;  // clamped to the 64-bit range; 0 without digits
  std::size_t length = 0;  // bytes read, white space and sign included; 0 without digits
  bool clamped = false;    // the digits name a number beyond 64 bits
};

// White space skipped, an optional sign, then digits. Each caller chooses
// what a number beyond its range means: the probes take the clamped value,
// colours reject it.
inline leading_int parse_leading_int(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (pos < text.size() && is_c_space(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  if (pos == text.size() || text[pos] < '0' || text[pos] > '9') return {};
  std::size_t end = pos;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  // The magnitude as 64 unsigned bits, so that INT64_MIN fits before negation.
  std::uint64_t magnitude = 0;
  const std::errc ec = std::from_chars(text.data() + pos, text.data() + end, magnitude).ec;
  constexpr auto kMaxMagnitude = static_cast<std::uint64_t>(INT64_MAX);
  leading_int result;
  result.length = end;
  if (negative) {
    result.clamped = ec != std::errc() || magnitude > kMaxMagnitude + 1;
    result.value = result.clamped || magnitude == kMaxMagnitude + 1
                       ? INT64_MIN
                       : -static_cast<std::int64_t>(magnitude);
  } else {
    result.clamped = ec != std::errc() || magnitude > kMaxMagnitude;
    result.value = result.clamped ? INT64_MAX : static_cast<std::int64_t>(magnitude);
  }
  return result;
}

// The text held in a fixed array: up to its first NUL, never past its end.
inline std::string_view fixed_text(std::span<const char> src) noexcept {
  const void* nul = std::memchr(src.data(), '\0', src.size());
  const std::size_t n =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - src.data()) : src.size();
  return {src.data(), n};
}

// Builds a text in a fixed array from pieces; what does not fit is cut at
// capacity less one byte, and the array always holds a terminated string.
class text_builder {
 public:
  explicit text_builder(std::span<char> buf) noexcept : buf_(buf) {
    if (!buf_.empty()) buf_[0] = '\0';
  }

  text_builder& add(std::string_view text) noexcept {
    if (buf_.empty()) return *this;
    const std::size_t room = buf_.size() - 1 - len_;
    const std::size_t n = std::min(text.size(), room);
    std::copy_n(text.data(), n, buf_.data() + len_);
    len_ += n;
    buf_[len_] = '\0';
    return *this;
  }

  text_builder& add(char ch) noexcept { return add(std::string_view(&ch, 1)); }

  text_builder& add_int(std::int64_t value) noexcept { return add_number(value); }

  // As "%0*d" writes it: zeros after the sign up to `width` characters.
  text_builder& add_int_padded(std::int64_t value, std::size_t width) noexcept {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    if (ec != std::errc()) return *this;
    std::string_view text(digits, std::min(static_cast<std::size_t>(end - digits), sizeof digits));
    if (value < 0) {
      add('-');
      text.remove_prefix(1);
      if (width > 0) --width;
    }
    for (std::size_t n = text.size(); n < width; ++n) add('0');
    return add(text);
  }
  text_builder& add_uint(std::uint64_t value) noexcept { return add_number(value); }

  // One decimal, rounded as "%.1f" rounds (from the exact binary value).
  text_builder& add_fixed1(double value) noexcept {
    // The C library's printf, since to_chars for a double lives in the C++
    // runtime library. The program never sets a locale, so the point is '.'.
    char digits[400];  // the widest double in fixed notation has 309 integer digits
    const int written = std::snprintf(digits, sizeof digits, "%.1f", value);
    if (written > 0)
      add(std::string_view(digits, std::min(static_cast<std::size_t>(written), sizeof digits - 1)));
    return *this;
  }

  std::string_view view() const noexcept { return {buf_.data(), len_}; }
  std::size_t size() const noexcept { return len_; }

 private:
  template <typename Int>
  text_builder& add_number(Int value) noexcept {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    // The bound restates what to_chars guarantees, for the compiler's sake.
    const std::size_t n = std::min(static_cast<std::size_t>(end - digits), sizeof digits);
    if (ec == std::errc()) add(std::string_view(digits, n));
    return *this;
  }

  std::span<char> buf_;
  std::size_t len_ = 0;
};

}  // namespace tessaview
