// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "golden_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace tessaview::testing {
namespace {

using namespace std::string_literals;

// Feeds small case texts to parse_golden_case and checks what comes back: the decoded sections of
// a well-formed text, or the message for a malformed one. Field lines take a second step, as
// parsing keeps them and apply_case_fields later writes them over a sample record, which is where
// unknown names and unfit values are refused. The last test turns the same parser on the cases of
// the source tree.
TEST(golden_case_test, sections_write_every_byte) {
  const golden_case c = parse_golden_case(
      "# SPDX-"
      "License-Identifier: MIT\n"  // split, so licence tools do not read it
      "# A case.\n"
      "#   Second line.\n"
      "\n"
      "--- template\n"
      "a\\e[1m\\r\\0\\\\\\t\\x7f\\x2d-- x\n"
      "trailing\\s\n"
      "no end\\c\n"
      "--- logo\n"
      "--- fields\n"
      "gpu =\n"
      "cores = -1\n"
      "os = a \\s = b\n"
      "--- output\n"
      "\n"
      "\\\\c\n");
  ASSERT_EQ(c.error, "");
  EXPECT_EQ(c.description, "A case.\nSecond line.\n");
  EXPECT_FALSE(c.default_template);
  // The s suffix keeps the bytes after the NUL, where a plain literal would end. In the input,
  // \x2d stands for a dash, \s for the closing blank of its line, and \c drops the line feed after
  // "no end".
  EXPECT_EQ(c.template_text, "a\033[1m\r\0\\\t\x7f--- x\ntrailing \nno end"s);
  // A section with a header and no lines is present but empty, unlike the small logo, which has no
  // header at all.
  EXPECT_TRUE(c.has_logo);
  EXPECT_EQ(c.logo, "");
  EXPECT_FALSE(c.has_small_logo);
  // The blank line belongs to the output, and an escaped backslash before a c is two plain
  // characters, not the \c mark.
  EXPECT_EQ(c.output, "\n\\c\n");

  sys_info info = sample_info();
  std::string why;
  // The name ends at the first equals sign, so os keeps the second one in its value. An empty
  // value clears gpu, which the sample had set, while host, named by no line, keeps its sample
  // text.
  ASSERT_TRUE(apply_case_fields(c, info, why)) << why;
  EXPECT_EQ(fixed_text(info.gpu), "");
  EXPECT_EQ(info.cores, -1);
  EXPECT_EQ(fixed_text(info.os), "a   = b");
  EXPECT_EQ(fixed_text(info.host), "engine");
}

TEST(golden_case_test, escaping_reads_back_as_the_same_bytes) {
  const std::string texts[] = {
      "",
      "\n",
      "plain\n",
      "a \n  \n\t\n",
      "\033[0m\r\0\\e\\\x01\x7f\xc3\xa9\n"s,
      "--- output\n--- \n-- x\n",
      "no newline",
      "ends in a space ",
      "back\\",
      "\\c",
  };
  for (const std::string& text : texts) {
    // The escaped text closes the file, so it must bring its own final line feed even for a text
    // without one, and must disguise lines that look like section headers.
    const golden_case c = parse_golden_case("--- template\n--- output\n" + escape_case_text(text));
    ASSERT_EQ(c.error, "") << escape_case_text(text);
    EXPECT_EQ(c.output, text) << escape_case_text(text);
  }
}

TEST(golden_case_test, malformed_cases_say_why) {
  const struct {
    const char* file;
    const char* error;
  } cases[] = {
      {"--- template\n--- output\nx ", "line 0: the file does not end in a newline"},
      {"text\n--- template\n--- output\n", "line 1: text before the first section"},
      {"--- template\n--- outputs\n", "line 2: unknown section"},
      {"--- template\n--- output\n--- template\n", "line 3: a second such section"},
      {"--- template\nx \n--- output\n",
       "line 2: a blank ends the line: write the last one as \\s or \\t"},
      {"--- template\nx\\q\n--- output\n", "line 2: unknown escape \\q"},
      {"--- template\nx\\\n--- output\n",
       "line 2: a lone backslash ends the line: write it as \\\\"},
      {"--- template\n\\x4\n--- output\n", "line 2: \\x takes two hex digits"},
      {"--- template\na\\c\nb\n--- output\n", "line 3: a line after one that ends in \\c"},
      {"--- default template\nx\n--- output\n", "line 2: the built-in template has no lines"},
      {"--- template\n--- fields\nno equals\n--- output\n",
       "line 3: a field line is \"name = value\""},
      {"--- output\n",
       "line 1: one template section: \"--- template\" or \"--- default template\""},
      {"--- template\n--- default template\n--- output\n",
       "line 3: one template section: \"--- template\" or \"--- default template\""},
      {"--- template\n", "line 1: no output section"},
  };
  // The first entry also ends in a blank, yet the missing line feed is what gets reported. A
  // missing section is reported at the last line read.
  for (const auto& c : cases) EXPECT_EQ(parse_golden_case(c.file).error, c.error) << c.file;
}

TEST(golden_case_test, fields_are_checked) {
  const struct {
    const char* fields;
    const char* error;
  } cases[] = {
      {"colour = red\n", "no field named colour"},
      {"cores = many\n", "field cores cannot hold \"many\""},
      {"ram_used_mb = -1\n", "field ram_used_mb cannot hold \"-1\""},
      {"swap_total_mb =\n", "field swap_total_mb cannot hold \"\""},
      {"os_id = a\\0b\n", "field os_id cannot hold \"a"},
  };
  for (const auto& c : cases) {
    const golden_case parsed =
        parse_golden_case("--- template\n--- fields\n" + std::string(c.fields) + "--- output\n");
    ASSERT_EQ(parsed.error, "") << c.fields;
    sys_info info = sample_info();
    std::string why;
    EXPECT_FALSE(apply_case_fields(parsed, info, why)) << c.fields;
    // Comparing the start is enough, and for the value with a NUL it is needed: the expected C
    // string cannot go on past that byte.
    EXPECT_TRUE(why.starts_with(c.error)) << why;
  }
  sys_info info = sample_info();
  std::string why;
  // Sixty-four characters are more than os_id takes, and the value must be refused, not cut short.
  const golden_case too_long = parse_golden_case(
      "--- template\n--- fields\nos_id = " + std::string(64, 'x') + "\n--- output\n");
  EXPECT_FALSE(apply_case_fields(too_long, info, why));
  EXPECT_TRUE(why.starts_with("field os_id cannot hold")) << why;
}

// An empty list would instantiate no case at all, and two names that read
// alike as test names would clash.
TEST(golden_case_test, the_source_tree_holds_cases_named_as_tests) {
  const std::string dir = TESSAVIEW_SOURCE_DIR "/tests/cases";
  const std::vector<std::string> names = golden_case_names(dir);
  ASSERT_FALSE(names.empty()) << dir;
  for (const std::string& name : names) {
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos)
        << name;
    EXPECT_EQ(parse_golden_case(read_file(golden_case_path(dir, name))).error, "") << name;
  }
}

}  // namespace
}  // namespace tessaview::testing
