// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The help text, the README and the man page against the template's
// vocabulary: every tag the help shows works, and every variable is named
// in all three. The README's list of logos against logos/.
#include <dirent.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/help.h"
#include "render/variables.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::read_file;
class docs_test : public testing::render_fixture {};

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

TEST_F(docs_test, every_tag_of_the_help_is_understood) {
  const std::vector<std::string> tags = tags_in(kHelpText);
  ASSERT_FALSE(tags.empty());
  for (const std::string& tag : tags) {
    // A name outside the vocabulary is printed back as it was written.
    const std::string printed = render_lines({"{" + tag + "}"}, MODE_PRINT, info_);
    EXPECT_EQ(printed.find("{" + tag + "}"), std::string::npos) << tag;
  }
}

TEST_F(docs_test, documents_name_every_variable) {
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

// The IDs that logos/ holds a logo for: "debian" for debian.txt and
// debian_small.txt.
std::set<std::string> ids_in_logos(const std::string& source) {
  std::set<std::string> ids;
  DIR* dir = opendir((source + "/logos").c_str());
  if (!dir) return ids;
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (!name.ends_with(".txt")) continue;
    name.resize(name.size() - 4);
    if (name.ends_with("_small")) name.resize(name.size() - 6);
    ids.insert(name);
  }
  closedir(dir);
  return ids;
}

// The paragraph after "for each of these IDs:", a list such as
// "almalinux, alpine and zorin.", word by word.
std::set<std::string> ids_in_readme(const std::string& readme) {
  constexpr std::string_view kLead = "for each of these IDs:\n\n";
  std::set<std::string> ids;
  const std::size_t start = readme.find(kLead);
  if (start == std::string::npos) return ids;
  const std::size_t from = start + kLead.size();
  std::istringstream words(readme.substr(from, readme.find("\n\n", from) - from));
  for (std::string word; words >> word;) {
    while (!word.empty() && (word.back() == ',' || word.back() == '.')) word.pop_back();
    if (word != "and") ids.insert(word);
  }
  return ids;
}

TEST_F(docs_test, readme_lists_every_shipped_logo_and_only_those) {
  const std::string source = TESSAVIEW_SOURCE_DIR;
  const std::string readme = read_file(source + "/README.md");
  std::set<std::string> shipped = ids_in_logos(source);
  ASSERT_TRUE(shipped.erase("generic")) << "no generic logo in logos/";
  const std::set<std::string> listed = ids_in_readme(readme);
  ASSERT_FALSE(listed.empty()) << "README.md has no list after \"for each of these IDs:\"";
  for (const std::string& id : shipped)
    EXPECT_TRUE(listed.contains(id)) << "README.md does not list logos/" << id << ".txt";
  for (const std::string& id : listed)
    EXPECT_TRUE(shipped.contains(id)) << "README.md lists " << id << ", which has no logo";
  // The generic pair is named apart, as the one to copy.
  EXPECT_NE(readme.find("`generic.txt`, `generic_small.txt`"), std::string::npos);
}

}  // namespace
}  // namespace tessaview
