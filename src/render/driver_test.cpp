// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "render/logo.h"
#include "render/render.h"
#include "sysinfo/fields.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::repeat;
using namespace std::string_literals;

// Its renders that are data (a template, a logo, the output) are golden
// cases in tests/cases/.
class driver_test : public testing::render_fixture {};

TEST_F(driver_test, missing_empty_or_directory_template_renders_nothing) {
  EXPECT_EQ(render("", info_), "");
  render_template("no-such-file", info_);
  EXPECT_EQ(take_output(), "");
  ASSERT_EQ(mkdir("template-dir", 0755), 0);
  render_template("template-dir", info_);
  EXPECT_EQ(take_output(), "");
}

// A FIFO would block a plain open forever; a link to a file is the file.
TEST_F(driver_test, only_a_regular_file_is_read_as_the_template) {
  ASSERT_EQ(mkfifo("tessaview.conf", 0644), 0);
  EXPECT_EQ(load_template("tessaview.conf"), kNoTemplate);
  ASSERT_EQ(symlink("/dev/null", "device.conf"), 0);
  EXPECT_EQ(load_template("device.conf"), kNoTemplate);
  testing::write_file(dir_ / "real.conf", "real\n");
  ASSERT_EQ(symlink("real.conf", "link.conf"), 0);
  render_template("link.conf", info_);
  EXPECT_EQ(take_output(), "real\n");
}

// The built-in template is shown from memory when it cannot be written; it
// must read exactly as the same text read from a file.
TEST_F(driver_test, template_text_loads_as_the_same_file_would) {
  const std::string cases[] = {
      "",
      "one\ntwo",
      "a\0b\nc\r\n\n\n"s,
      std::string(1022, 'a') + "\n" + std::string(1023, 'b') + "\n" + std::string(2500, 'c'),
      testing::repeat("line\n", 250),
  };
  for (const std::string& text : cases) {
    testing::write_file(dir_ / "case.conf", text);
    const int from_file = load_template("case.conf");
    std::vector<std::string> file_lines(template_lines, template_lines + from_file);
    ASSERT_EQ(load_template_text(text), from_file) << text.size();
    EXPECT_EQ(std::vector<std::string>(template_lines, template_lines + from_file), file_lines);
  }
}

TEST_F(driver_test, each_render_starts_afresh) {
  // Anchor widths and logo lines of one render never reach the next: the
  // benchmark and the fuzzer render many templates in one process.
  write_logo("debian", "L0\nL1\n");
  EXPECT_EQ(render("abcdef{align:X}|\n{logo}\n{logo}\n", info_), "abcdef|\nL0\nL1\n");
  EXPECT_EQ(render("", info_), "");
  render_template("no-such-file", info_);
  EXPECT_EQ(render("a{align:X}|\n{logo}\n{logo}\n", info_), "a|\nL0\nL1\n");
}

TEST_F(driver_test, only_the_first_200_lines_are_rendered) {
  std::string content;
  for (int i = 0; i < 250; ++i) content += std::to_string(i) + "\n";
  std::string expected;
  for (int i = 0; i < 200; ++i) expected += std::to_string(i) + "\n";
  EXPECT_EQ(render(content, info_), expected);
}

TEST_F(driver_test, long_line_is_read_and_rendered_in_pieces) {
  const std::string line(1500, 'a');
  EXPECT_EQ(render(line + "\nend\n", info_),
            std::string(1023, 'a') + "\n" + std::string(477, 'a') + "\nend\n");
}

TEST_F(driver_test, no_filler_when_the_template_is_as_tall_as_the_logo) {
  write_logo("debian", "L0\nL1\nL2\nL3\nL4\n");
  EXPECT_EQ(render("{logo}\n{logo}\n{logo}\n{logo}\nx\n", info_), "L0\nL1\nL2\nL3\nx\n");
  logo_store_clear();
  write_logo("debian", repeat("L\n", 100));
  EXPECT_EQ(render(repeat("x\n", 150) + "{logo}\n", info_), repeat("x\n", 150) + "L\n");
}

TEST_F(driver_test, logo_height_is_the_last_logo_tags_but_a_small_logo_never_lowers_it) {
  write_logo("debian", "n0\nn1\nn2\nn3\nn4\nn5\n");
  write_logo("debian_small", "s0\ns1\ns2\n");
  // Fillers take the last logo tag's kind; the height stays the normal logo's.
  EXPECT_EQ(render("{logo}\n{small_logo}\n", info_), "n0\ns1\ns2 \n   \n   \n   \n");
  // A later {logo} sets the height outright, lower than the small logo's.
  write_logo("other", "n0\nn1\n");
  write_logo("other_small", "s0\ns1\ns2\ns3\ns4\n");
  copy_text(info_.os_id, "other");
  EXPECT_EQ(render("{small_logo}\n{logo}\n", info_), "s0\nn1\n");
  // Taller small logo after a normal one: the small logo's height.
  EXPECT_EQ(render("{logo}\n{small_logo}\n", info_), "n0\ns1\ns2 \ns3 \ns4 \n");
}

// Each size shows, and counts the lines of, the logo it finds: here the
// system's own normal logo and its family's small one.
TEST_F(driver_test, logo_height_comes_from_the_logo_each_size_shows) {
  copy_text(info_.os_id, "somederivative");
  copy_text(info_.os_id_like, "debian");
  write_logo("somederivative", "n0\n");
  write_logo("debian", "d0\nd1\nd2\nd3\n");
  write_logo("debian_small", "s0\ns1\ns2\n");
  EXPECT_EQ(render("{logo}\n", info_), "n0\n");
  EXPECT_EQ(render("{small_logo}\n", info_), "s0\ns1 \ns2 \n");
}

// A fact is collected only for a template that may show it; a name found
// where the renderer never shows it costs a command, never a fact.
TEST_F(driver_test, commands_follow_the_names_in_the_loaded_lines) {
  const struct {
    std::string text;
    command_set commands;
  } cases[] = {
      {"{user}@{host} {os} {kernel} {uptime} {ram}\n", kNoCommands},
      {"", kNoCommands},
      {"{if:gpu}x{endif}", command_of(step::gpu)},
      {"{disk_fs}\n{theme}", command_of(step::disk_fs) | command_of(step::theme)},
      {"{font}{packages}", command_of(step::font) | command_of(step::packages)},
      {"{wifi}", command_of(step::wifi)},
      {"{if:wifi}{endif}", command_of(step::wifi)},
      // Hidden, inside another tag, or not a tag at all: still named.
      {"{if:laptop}{ip_public}{endif}\n", command_of(step::ip_public)},
      {"{fg:disk_fs}{align:theme}", command_of(step::disk_fs) | command_of(step::theme)},
      {"my gpu and packages\n", command_of(step::gpu) | command_of(step::packages)},
      // Case counts, and a shorter word is not the name.
      {"{GPU}{Theme}{ip}{disk}{wif}\n", kNoCommands},
      {repeat("x\n", 199) + "{gpu}\n", command_of(step::gpu)},
      {repeat("x\n", 200) + "{gpu}\n", kNoCommands},
      // A line is loaded in pieces of 1023 bytes; a name cut between two
      // is in neither, and the renderer shows no tag there either.
      {std::string(1020, 'x') + "{gpu}\n", kNoCommands},
      {std::string(1018, 'x') + "{gpu}\n", command_of(step::gpu)},
  };
  for (const auto& c : cases) {
    testing::write_file(dir_ / "case.conf", c.text);
    EXPECT_EQ(commands_for_template(template_lines, load_template("case.conf")), c.commands)
        << c.text.substr(0, 60) << " (" << c.text.size() << " bytes)";
    EXPECT_EQ(commands_for_template(template_lines, load_template_text(c.text)), c.commands)
        << c.text.substr(0, 60) << " (" << c.text.size() << " bytes)";
  }
  EXPECT_EQ(commands_for_template(template_lines, load_template("no-such-file")), kNoCommands);
  ASSERT_EQ(mkdir("template-dir", 0755), 0);
  EXPECT_EQ(commands_for_template(template_lines, load_template("template-dir")), kNoCommands);
}

}  // namespace
}  // namespace tessaview
