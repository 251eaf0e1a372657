// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "render/emit.h"

#include <gtest/gtest.h>

#include "render/render.h"
#include "test_support.h"

namespace tessaview {
namespace {

// Checks the column rule and the write rule of the emit functions. Widths are tested directly; the
// other tests run the same calls in measure and print mode, comparing g_render.column and the
// captured output, first visible and then suppressed.
class emit_test : public testing::render_fixture {};

TEST_F(emit_test, display_width_counts_every_byte_but_utf8_continuation_bytes) {
  EXPECT_EQ(display_width(""), 0);
  EXPECT_EQ(display_width("abcde"), 5);
  EXPECT_EQ(display_width("\xc3\xa9"), 1);          // é
  EXPECT_EQ(display_width("\xe2\x96\x88"), 1);      // █
  EXPECT_EQ(display_width("\xf0\x9f\x90\xa7"), 1);  // a four-byte character
  EXPECT_EQ(display_width("\033[1m"), 4);           // escapes arriving as text count
  EXPECT_EQ(display_width("\x80\x80"), 0);          // stray continuation bytes
}

TEST_F(emit_test, emit_text_counts_columns_in_both_modes_and_writes_only_when_printing) {
  for (render_mode mode : {MODE_MEASURE, MODE_PRINT}) {
    g_render.mode = mode;
    // The column is global and would otherwise carry over from the previous mode.
    g_render.column = 0;
    emit_text("\xc3\xa9");
    EXPECT_EQ(g_render.column, 1);
    emit_text("\xe2\x96\x88");
    EXPECT_EQ(g_render.column, 2);
    emit_text("abc");
    EXPECT_EQ(g_render.column, 5);
    emit_char('x');
    EXPECT_EQ(g_render.column, 6);
    // 40 spaces need more than one run of kSpaces and take the column from 6 to 46; the negative
    // count must not pull it back.
    emit_spaces(40);
    emit_spaces(-2);
    EXPECT_EQ(g_render.column, 46);
    // The literal is split after \x88 because a hex escape takes in every hex digit that follows,
    // and a, b and c are hex digits.
    const std::string printed =
        "\xc3\xa9\xe2\x96\x88"
        "abcx" +
        std::string(40, ' ');
    EXPECT_EQ(take_output(), mode == MODE_PRINT ? printed : "");
  }
}

TEST_F(emit_test, emit_text_does_nothing_while_suppressed) {
  for (render_mode mode : {MODE_MEASURE, MODE_PRINT}) {
    g_render.mode = mode;
    // A nonzero start would reveal a column that was reset as well as one that was advanced.
    g_render.column = 3;
    g_render.suppressed = true;
    emit_text("hidden");
    emit_char('x');
    emit_spaces(5);
    EXPECT_EQ(g_render.column, 3);
    EXPECT_EQ(take_output(), "");
  }
}

}  // namespace
}  // namespace tessaview
