// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// libFuzzer target for the key-value lookup and the other parsers of system
// text. Input: one byte of key length, one byte of capacity, the key, then
// the text searched.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/text.h"
#include "sysinfo/control_filter.h"
#include "sysinfo/lookup.h"
#include "sysinfo/packages.h"
#include "sysinfo/parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaview;
  if (size < 2) return 0;
  const std::size_t key_length = data[0] % 32;
  const std::size_t capacity = data[1];  // 0 to 255; the program uses 64 and 256
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string_view key = rest.substr(0, key_length);
  const std::string_view text = rest.substr(key.size());

  // A buffer of exactly the capacity, so any write past it is caught.
  std::unique_ptr<char[]> out(new char[capacity == 0 ? 1 : capacity]);
  extract_value(text, key, {out.get(), capacity});
  if (capacity > 0 && std::strlen(out.get()) >= capacity) __builtin_trap();
  extract_os_release_value(text, key, {out.get(), capacity});
  if (capacity > 0 && std::strlen(out.get()) >= capacity) __builtin_trap();
  parse_cpu_name(text, {out.get(), capacity});
  if (capacity > 0 && std::strlen(out.get()) >= capacity) __builtin_trap();
  const std::string_view value = colon_value(text, key);
  if (!value.empty() && (value.data() < text.data() || value.end() > text.end())) __builtin_trap();

  std::unique_ptr<char[]> clean(new char[capacity == 0 ? 1 : capacity]);
  copy_text({clean.get(), capacity}, text);
  strip_controls({clean.get(), capacity});
  if (capacity > 0) {
    for (const char* byte = clean.get(); *byte; ++byte) {
      if (static_cast<unsigned char>(*byte) < 0x20 || *byte == 0x7F) __builtin_trap();
    }
  }
  // A database cut anywhere between two pieces counts as it does whole; the
  // capacity byte chooses the cut.
  const std::size_t cut = capacity % (text.size() + 1);
  const auto same_count_when_cut = [&](auto whole, auto halves) {
    whole.feed(text);
    halves.feed(text.substr(0, cut));
    halves.feed(text.substr(cut));
    if (whole.count() != halves.count() || whole.count() < 0) __builtin_trap();
  };
  same_count_when_cut(apk_package_counter(), apk_package_counter());
  same_count_when_cut(xbps_package_counter(), xbps_package_counter());
  same_count_when_cut(guix_package_counter(), guix_package_counter());
  (void)is_placeholder_model(text);
  (void)sum_package_counts(text);
  (void)parse_cpu_freq_mhz(text);
  (void)parse_leading_int(text);
  (void)is_ip_address(text);
  return 0;
}
