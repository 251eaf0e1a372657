// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/control_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "common/text.h"
#include "sysinfo/fields.h"

namespace tessaview {
namespace {

// The control filter reaches a field only through text_fields: a text
// field added to the record but not to the list would pass unfiltered.
TEST(control_filter_test, text_fields_cover_every_text_of_the_record) {
  sys_info info{};
  std::size_t text_bytes = 0;
  for (std::span<char> field : text_fields(info)) text_bytes += field.size();
  constexpr std::size_t kNumberFields = 8;  // cores, cpu_max_freq and six amounts
  EXPECT_EQ(text_bytes + kNumberFields * sizeof(std::uint64_t), sizeof(sys_info));
}

TEST(control_filter_test, system_texts_lose_every_terminal_control) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Maison", "Maison"},
      {"Caf\xc3\xa9", "Caf\xc3\xa9"},
      {"a\033[31mb", "a[31mb"},
      {"a\tb\x7f"
       "c\n",
       "abc"},
      {"\033]52;c;ZXZpbA==\a", "]52;c;ZXZpbA=="},  // a clipboard write
      {"x\xc2\x9b"
       "2Jy",
       "x2Jy"},  // CSI as U+009B
      {"x\x9b"
       "2Jy",
       "x2Jy"},  // CSI as a raw 8-bit byte
      {"x\xc2\x80\xc2\x9fy\x85", "xy"},
      {"x\xc2\xa0y", "x\xc2\xa0y"},  // a no-break space is printable
      // Continuation bytes 0x80 to 0x9F inside well-formed characters stay.
      {"\xe2\x82\xac \xf0\x9f\x98\x80 \xe4\xb8\x9c", "\xe2\x82\xac \xf0\x9f\x98\x80 \xe4\xb8\x9c"},
      // Ill-formed UTF-8 above 0x9F stays byte for byte; below it goes.
      {"end\xc2", "end\xc2"},
      {"\xff\xc3(\xa0", "\xff\xc3(\xa0"},
      {"\xe2\x82", "\xe2"},                      // a sequence cut short
      {"\xc0\x9b\xed\xa0\x80", "\xc0\xed\xa0"},  // overlong form, surrogate
  };
  for (const auto& [raw, clean] : cases) {
    char text[128];
    copy_text(text, raw);
    strip_controls(text);
    EXPECT_EQ(std::string_view(text), clean) << ::testing::PrintToString(std::string(raw));
  }
}

}  // namespace
}  // namespace tessaview
