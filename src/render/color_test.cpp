// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "render/color.h"

#include <gtest/gtest.h>

#include "render/render.h"
#include "test_support.h"

namespace tessaview {
namespace {

// Checks emit_color through the bytes it writes and the column count it must leave untouched. One
// test walks a table of triples, names and malformed texts in print mode; the other covers the two
// states in which nothing may be written. The render state is global, so each test sets the mode
// it needs before the call.
class color_test : public testing::render_fixture {
 protected:
  std::string print(std::string_view color_text, bool background) {
    g_render.mode = MODE_PRINT;
    emit_color(color_text, background);
    return take_output();
  }
};

TEST_F(color_test, triples_and_names_write_24_bit_sequences) {
  struct color_case {
    const char* color_text;
    bool background;
    const char* sequence;
  };
  // Blanks before a number are accepted, blanks before a comma are not: "10, 20, 30" is a triple,
  // "10 ,20,30" is grey. Values are not limited to 0..255, so 300 and -5 are written as given,
  // while "+7" loses its sign.
  const color_case cases[] = {
      {"255,0,0", false, "\033[38;2;255;0;0m"},
      {"red", false, "\033[38;2;255;0;0m"},
      {"blue", true, "\033[48;2;0;0;255m"},
      {"black", false, "\033[38;2;0;0;0m"},
      {"magenta", true, "\033[48;2;255;0;255m"},
      {"10, 20, 30", false, "\033[38;2;10;20;30m"},
      {" \t1,2,3", false, "\033[38;2;1;2;3m"},
      {"1,2,3xyz", false, "\033[38;2;1;2;3m"},
      {"300,-5,+7", false, "\033[38;2;300;-5;7m"},
      {"-2147483648,2147483647,0", false, "\033[38;2;-2147483648;2147483647;0m"},
      // Neither a triple nor a name: the fallback grey, never the text.
      {"Red", false, "\033[38;2;200;200;200m"},
      {"grey", false, "\033[38;2;200;200;200m"},
      {"", false, "\033[38;2;200;200;200m"},
      {"", true, "\033[48;2;200;200;200m"},
      {"1,2", false, "\033[38;2;200;200;200m"},
      {"1,2,", false, "\033[38;2;200;200;200m"},
      {"10 ,20,30", false, "\033[38;2;200;200;200m"},
      {"+-5,0,0", false, "\033[38;2;200;200;200m"},
      {"- 5,0,0", false, "\033[38;2;200;200;200m"},
      {"red ", false, "\033[38;2;200;200;200m"},
      // A number beyond 32 bits makes it no triple.
      {"2147483648,0,0", false, "\033[38;2;200;200;200m"},
      {"0,0,-2147483649", false, "\033[38;2;200;200;200m"},
      {"99999999999999999999999,0,0", false, "\033[38;2;200;200;200m"},
  };
  for (const color_case& c : cases) {
    EXPECT_EQ(print(c.color_text, c.background), c.sequence) << "colour '" << c.color_text << "'";
    // Escape bytes take no room on screen; counting them would push later anchors out of line.
    EXPECT_EQ(g_render.column, 0);
  }
}

TEST_F(color_test, writes_nothing_when_measuring_or_suppressed) {
  g_render.mode = MODE_MEASURE;
  emit_color("255,0,0", false);
  EXPECT_EQ(take_output(), "");
  g_render.mode = MODE_PRINT;
  // The mode is already MODE_PRINT here, so only the suppressed flag can hold the sequence back.
  g_render.suppressed = true;
  emit_color("red", true);
  EXPECT_EQ(take_output(), "");
  EXPECT_EQ(g_render.column, 0);
}

}  // namespace
}  // namespace tessaview
