// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "common/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaview {
namespace {

// Pins down the fixed-array text helpers at their edges: cutting to capacity, arrays without a
// terminator, positions past the end, and numbers at the limits of 64 bits. Each test builds its
// own buffers and shares no state with the others, so they can run in any order. Where a test
// walks a table, the failure message prints the input, which identifies the failing row.
TEST(text_test, copy_text_cuts_to_capacity_less_one_byte) {
  char field[8];
  copy_text(field, "0123456789");
  EXPECT_EQ(std::string(field), "0123456");
  copy_text(field, "ab");
  EXPECT_EQ(std::string(field), "ab");
  char display_server[32];
  copy_text(display_server, std::string(40, 'w'));
  EXPECT_EQ(std::string(display_server), std::string(31, 'w'));
}

TEST(text_test, fixed_text_never_reads_past_an_unterminated_array) {
  // With no NUL in the array, the length has to come from the array's size, so all four bytes
  // count.
  const char full[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(fixed_text(full), "abcd");
  const char early[4] = {'a', '\0', 'c', 'd'};
  EXPECT_EQ(fixed_text(early), "a");
}

TEST(text_test, text_part_takes_what_substr_would_and_stays_empty_past_the_end) {
  struct part_case {
    std::size_t pos, count;
    std::string_view part;
  };
  constexpr std::string_view text = "key=value";
  // Position 9 is exactly the end of the nine-byte text and 10 is beyond it; both must give an
  // empty part.
  for (const part_case& c :
       {part_case{0, 3, "key"}, part_case{4, 100, "value"}, part_case{9, 1, ""},
        part_case{10, 1, ""}, part_case{std::string_view::npos, std::string_view::npos, ""},
        part_case{3, 0, ""}}) {
    EXPECT_EQ(text_part(text, c.pos, c.count), c.part) << c.pos << " " << c.count;
    // substr throws for a position beyond the end, so it is called only for positions inside the
    // text.
    EXPECT_EQ(text_from(text, c.pos), c.pos < text.size() ? text.substr(c.pos) : "") << c.pos;
  }
}

TEST(text_test, text_builder_cuts_every_piece_at_capacity_and_stays_terminated) {
  char buf[6];
  text_builder out(buf);
  // Six bytes leave room for five characters: "abc" takes three, "-42" is cut to "-4", and "tail"
  // finds no room.
  out.add("abc").add_int(-42).add("tail");
  EXPECT_EQ(out.view(), "abc-4");
  EXPECT_EQ(std::string(buf), "abc-4");
  // The only byte goes to the terminator, so nothing can be added.
  char none[1];
  text_builder empty(none);
  empty.add("x");
  EXPECT_EQ(std::string(none), "");
}

TEST(text_test, text_builder_numbers_read_as_formatted_output_writes_them) {
  struct fixed_case {
    // 0.25 is an exact tie and goes to the even digit, 0.2; 0.35 is stored slightly below its
    // decimal value, hence 0.3.
    double value;
    const char* text;
  };
  // Rounding follows the exact binary value, as "%.1f" does.
  for (const fixed_case& c :
       {fixed_case{0.25, "0.2"}, fixed_case{0.35, "0.3"}, fixed_case{1.05078125, "1.1"},
        fixed_case{1.0498046875, "1.0"}, fixed_case{0.0, "0.0"},
        fixed_case{18014398509481984.0, "18014398509481984.0"}}) {
    char buf[64];
    EXPECT_EQ(text_builder(buf).add_fixed1(c.value).view(), c.text) << c.value;
  }
  char buf[64];
  // Each new builder starts again at the front of the shared buffer.
  EXPECT_EQ(text_builder(buf).add_uint(UINT64_MAX).view(), "18446744073709551615");
  EXPECT_EQ(text_builder(buf).add_int(INT64_MIN).view(), "-9223372036854775808");
}

TEST(text_test, parse_leading_int_reads_as_strtol_and_says_when_it_clamped) {
  struct int_case {
    const char* text;
    std::int64_t value;
    // Counts skipped white space and the sign too, but is 0 when no digit follows them.
    std::size_t length;
    bool clamped;
  };
  // The negative range reaches one further than the positive: 9223372036854775808 clamps, while
  // the same digits after a minus sign fit. A clamped number still reports the length of all its
  // digits.
  const int_case cases[] = {
      {"42", 42, 2, false},
      {" \t\n\v\f\r7,", 7, 7, false},
      {"+5x", 5, 2, false},
      {"-0", 0, 2, false},
      {"007", 7, 3, false},
      {"", 0, 0, false},
      {"  ", 0, 0, false},
      {"x1", 0, 0, false},
      {"+-1", 0, 0, false},
      {"- 1", 0, 0, false},
      {"9223372036854775807", INT64_MAX, 19, false},
      {"-9223372036854775808", INT64_MIN, 20, false},
      {"9223372036854775808", INT64_MAX, 19, true},
      {"-9223372036854775809", INT64_MIN, 20, true},
      {"99999999999999999999999 1", INT64_MAX, 23, true},
      {"-99999999999999999999999", INT64_MIN, 24, true},
  };
  for (const int_case& c : cases) {
    const leading_int number = parse_leading_int(c.text);
    EXPECT_EQ(number.value, c.value) << c.text;
    EXPECT_EQ(number.length, c.length) << c.text;
    EXPECT_EQ(number.clamped, c.clamped) << c.text;
  }
}

}  // namespace
}  // namespace tessaview
