// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "render/line.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "render/render.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::render_fixture;
using testing::repeat;

// Checks how a template line becomes output, columns and logo progress. Tests of tags and logo
// runs pass lines to render_lines in a chosen mode, while anchor tests use render, since padding
// needs a measure pass before the print pass. The expectations read the captured text and the
// global g_render, which holds the column, the anchor table and the logo line. That state can
// outlast a call, so some tests reset it or build on it.
class line_test : public render_fixture {
 protected:
  // Prints without measuring first, so an anchor not yet in the table adds no spaces.
  std::string print(const std::string& line) { return render_lines({line}, MODE_PRINT, info_); }
  // Four-line logos whose lines name themselves, to follow a run of logo
  // lines.
  void write_numbered_logos() {
    write_logo("debian", "L0\nL1\nL2\nL3\n");
    write_logo("debian_small", "s0\ns1\ns2\ns3\n");
  }
};

TEST_F(line_test, plain_text_and_stray_braces_print_as_written) {
  struct line_case {
    std::string line;
    std::string printed;
    int columns;
  };
  // Columns leave out escape sequences and the final newline but count a carriage return:
  // "ab{bold}cd" is 4 wide and "a\r" is 2.
  const line_case cases[] = {
      {"ab{bold}cd\n", "ab\033[1mcd\n", 4},
      {"x{reset}y", "x\033[0my\n", 2},
      {"\n", "\n", 0},
      {"", "\n", 0},
      {"ab{\n", "ab{\n", 3},
      {"}{", "}{\n", 2},
      {"a\r\n", "a\r\n", 2},
      {"caf\xc3\xa9!\n", "caf\xc3\xa9!\n", 5},
      // The name runs from the first "{" to the first "}"; an unknown name
      // is written back whole, so the user name is not shown.
      {"a { b {user}\n", "a { b {user}\n", 12},
      {"{}", "{}\n", 2},
      {"{{user}}", "{{user}}\n", 8},
      {"{user", "{user\n", 5},
      {"{if:foo}{align}{fg}{Bold}{reset }", "{if:foo}{align}{fg}{Bold}{reset }\n", 33},
      // The line ends at its newline; what follows it is not rendered.
      {"ab\ncd", "ab\n", 2},
  };
  for (const line_case& c : cases) {
    EXPECT_EQ(print(c.line), c.printed) << c.line;
    EXPECT_EQ(g_render.column, c.columns) << c.line;
  }
}

TEST_F(line_test, measure_pass_writes_nothing_and_counts_the_same_columns) {
  EXPECT_EQ(render_lines({"ab{bold}{fg:red}{bg:1,2,3}{reset}cd{user}\n"}, MODE_MEASURE, info_), "");
  // Two for "ab", two for "cd" and three for the user name "ada"; the style tags add none.
  EXPECT_EQ(g_render.column, 7);
  EXPECT_EQ(render_lines({"ab{bold}{fg:red}{bg:1,2,3}{reset}cd{user}\n"}, MODE_PRINT, info_),
            "ab\033[1m\033[38;2;255;0;0m\033[48;2;1;2;3m\033[0mcdada\n");
  EXPECT_EQ(g_render.column, 7);
}

TEST_F(line_test, tag_names_of_127_bytes_are_tags_and_longer_ones_text) {
  // The closing brace is looked for in the 128 bytes after the opening one. With a 127-byte name
  // it is the last of them; one more "k" puts it out of reach, and the whole tag prints as text.
  const std::string id121(121, 'k');  // "align:" and 121 bytes: 127 in all
  EXPECT_EQ(print("{align:" + id121 + "}|"), "|\n");
  const std::string long_line = "{align:" + id121 + "k}|";
  EXPECT_EQ(print(long_line), long_line + "\n");
  // After a rejected "{", a later "{" on the line may still open a tag.
  EXPECT_EQ(print("{" + std::string(130, 'z') + "{user}"), "{" + std::string(130, 'z') + "ada\n");
}

TEST_F(line_test, failed_conditionals_hide_their_section) {
  info_.gpu[0] = '\0';
  EXPECT_EQ(print("{if:gpu}GPU{endif}"), "\n");
  EXPECT_EQ(g_render.column, 0);
  EXPECT_EQ(print("{if:gpu}GPU {gpu}{logo}{fg:red}{bold}{align:A}{endif}ok"), "ok\n");
  // {if:gpu} replaces the state set by {if:swap} instead of nesting in it, so B is hidden and a
  // single {endif} brings C back.
  EXPECT_EQ(print("{if:swap}A{if:gpu}B{endif}C"), "AC\n");
  EXPECT_EQ(print("{endif}x"), "x\n");
  EXPECT_EQ(print("{if:laptop}B{endif}{if:wifi}W{endif}"), "BW\n");

  // A battery text of "N/A" makes the laptop test fail.
  copy_text(info_.battery, "N/A");
  info_.wifi[0] = '\0';
  info_.swap_total_mb = 0;
  EXPECT_EQ(print("{if:laptop}B{endif}{if:wifi}W{endif}{if:swap}S{endif}."), ".\n");
}

TEST_F(line_test, line_ending_hidden_joins_the_next_line) {
  info_.wifi[0] = '\0';
  // The first line is still hidden at its end, so its newline is held back too and no blank line
  // remains.
  EXPECT_EQ(render_lines({"{if:wifi}Wifi: {wifi}\n", "next\n"}, MODE_PRINT, info_), "next\n");
  // Suppression never outlives its line.
  EXPECT_EQ(render_lines({"a{if:wifi}\n", "b\n"}, MODE_PRINT, info_), "ab\n");
}

TEST_F(line_test, anchor_brings_shorter_lines_out_to_the_widest) {
  // Measuring raises X from 2 to 4; printing then adds two spaces after "ab" and none after
  // "abcd".
  EXPECT_EQ(render("ab{align:X}!\nabcd{align:X}!\n", info_), "ab  !\nabcd!\n");
  EXPECT_EQ(g_render.align_table[0].width, 4);
}

TEST_F(line_test, anchor_is_measured_against_widths_recorded_so_far) {
  // Measuring sets X to 2 and Y to 4 on the first line, then X to 6 and Y to 7 on the second. Y is
  // never measured with X's final padding: when printed, the first line reaches Y at column 8,
  // already past 7, and gets no spaces there.
  EXPECT_EQ(render("ab{align:X}cd{align:Y}!\nabcdef{align:X}c{align:Y}!\n", info_),
            "ab    cd!\nabcdefc!\n");
  EXPECT_EQ(g_render.align_table[0].width, 6);
  EXPECT_EQ(g_render.align_table[1].width, 7);
}

TEST_F(line_test, anchor_never_moves_text_left) {
  // The recorded width grows from 0 to 8 to 11, so the print pass adds 11, 3 and 0 spaces.
  EXPECT_EQ(render("{align:Z}abc\nabcdefgh{align:Z}!\nabcdefghijk{align:Z}!\n", info_),
            "           abc\nabcdefgh   !\nabcdefghijk!\n");
}

TEST_F(line_test, hidden_anchors_neither_move_text_nor_take_part_in_the_measure) {
  info_.gpu[0] = '\0';
  // The spaces that would bring a hidden anchor out are hidden too, so the
  // column would never reach the width.
  EXPECT_EQ(render("abcd{align:X}|\n{if:gpu}{align:X}{endif}x\n", info_), "abcd|\nx\n");
  reset_render_state();
  // The hidden Y at column 4 is not recorded; only the visible one at column 1 is, so no padding
  // follows "a".
  EXPECT_EQ(render("abcd{if:gpu}{align:Y}{endif}\na{align:Y}|\n", info_), "abcd\na|\n");
}

TEST_F(line_test, empty_and_long_anchor_ids) {
  // An empty id is an anchor like the others, matched by its empty name.
  EXPECT_EQ(render("ab{align:}!\nabcd{align:}!\n", info_), "ab  !\nabcd!\n");
  reset_render_state();
  // Both ids share their first 31 bytes and differ only after them. They are cut to that length
  // before the lookup, so they name one anchor.
  const std::string shared(31, 'i');
  EXPECT_EQ(render("ab{align:" + shared + "123456789}!\nabcd{align:" + shared + "x}!\n", info_),
            "ab  !\nabcd!\n");
  EXPECT_EQ(g_render.align_count, 1);
  EXPECT_EQ(std::string(g_render.align_table[0].name), shared);
}

TEST_F(line_test, anchors_past_the_32nd_have_no_effect) {
  std::string first;
  for (int i = 0; i < 32; ++i) first += "{align:a" + std::to_string(i) + "}";
  // a31 is the 32nd anchor and still works: its width rises from 0 to 2, which also pads the first
  // line. z finds the table full and is never recorded, so its target stays 0 and its lines get no
  // spaces.
  const std::string content = first + "\nxx{align:a31}|\n{align:a31}|\nxxx{align:z}|\n{align:z}|\n";
  EXPECT_EQ(render(content, info_), "  \nxx|\n  |\nxxx|\n|\n");
  EXPECT_EQ(g_render.align_count, 32);
}

TEST_F(line_test, a_line_without_logo_ends_the_run) {
  write_numbered_logos();
  // "C" ends the run, so D starts again at L0 rather than going on to L2.
  EXPECT_EQ(render_lines({"{logo}A", "{logo}B", "C", "{logo}D"}, MODE_PRINT, info_),
            "L0A\nL1B\nC\nL0D\n");
}

TEST_F(line_test, logo_tags_on_one_line_share_the_logo_line) {
  write_numbered_logos();
  EXPECT_EQ(render_lines({"{logo}{logo}", "{logo}|{small_logo}"}, MODE_PRINT, info_),
            "L0L0\nL1|s1\n");
  EXPECT_EQ(render_lines({"{logo}", "{small_logo}"}, MODE_PRINT, info_), "L2\ns3\n");
}

TEST_F(line_test, hidden_logo_still_counts_as_a_logo_line) {
  write_numbered_logos();
  info_.gpu[0] = '\0';
  // The hidden tag prints nothing but still advances the counter, so the third line shows L2, not
  // L1.
  EXPECT_EQ(render_lines({"{logo}1", "{if:gpu}{logo}{endif}2", "{logo}3"}, MODE_PRINT, info_),
            "L01\n2\nL23\n");
}

TEST_F(line_test, logo_tag_written_inside_another_tag_counts_too) {
  write_numbered_logos();
  // The tag's name is "x{logo", which is unknown and written back as text. The text search for
  // "{logo}" still finds a match inside it, so the line uses up L1.
  EXPECT_EQ(render_lines({"{logo}1", "{x{logo}}2", "{logo}3"}, MODE_PRINT, info_),
            "L01\n{x{logo}}2\nL23\n");
}

}  // namespace
}  // namespace tessaview
