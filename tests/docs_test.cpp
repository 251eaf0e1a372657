// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The help text, the README and the man page against the template's
// vocabulary: every tag the help shows works, and every variable is named
// in all three.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/help.h"
#include "render/variables.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::read_file;
using testing::render_test;

// The names written between braces in `text`, in order.
std::vector<std::string> tags_in(std::string_view text) {
  std::vector<std::string> tags;
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    tags.emplace_back(text.substr(open + 1, close - open - 1));
  }
  return tags;
}

TEST_F(render_test, every_tag_of_the_help_is_understood) {
  const std::vector<std::string> tags = tags_in(kHelpText);
  ASSERT_FALSE(tags.empty());
  for (const std::string& tag : tags) {
    // A name outside the vocabulary is printed back as it was written.
    const std::string printed = render_lines({"{" + tag + "}"}, MODE_PRINT, info_);
    EXPECT_EQ(printed.find("{" + tag + "}"), std::string::npos) << tag;
  }
}

TEST(documents, name_every_variable) {
  const std::string source = TESSAVIEW_SOURCE_DIR;
  const struct {
    const char* name;
    std::string text;
  } documents[] = {
      {"help", std::string(kHelpText)},
      {"README.md", read_file(source + "/README.md")},
      {"man/tessaview.1.in", read_file(source + "/man/tessaview.1.in")},
  };
  for (const auto& document : documents) {
    ASSERT_FALSE(document.text.empty()) << document.name;
    for (std::string_view name : variable_names()) {
      EXPECT_NE(document.text.find("{" + std::string(name) + "}"), std::string::npos)
          << document.name << " does not name {" << name << "}";
    }
    // A usage variable may be shown bare or with a unit.
    for (std::string_view prefix : usage_prefixes()) {
      const std::string tag = "{" + std::string(prefix);
      EXPECT_TRUE(document.text.find(tag + "}") != std::string::npos ||
                  document.text.find(tag + ":") != std::string::npos)
          << document.name << " does not name " << tag << "}";
    }
  }
}

}  // namespace
}  // namespace tessaview
