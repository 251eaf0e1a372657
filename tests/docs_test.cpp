// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The help text, the README and the man page against the template's
// vocabulary: every tag the help shows works, and every variable, every
// conditional and every colour name is named in all three. The README's
// list of logos against logos/, and what the README and the man page say a
// run starts against the commands the probes run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/help.h"
#include "common/text.h"
#include "render/render.h"
#include "render/variables.h"
#include "sysinfo/fields.h"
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

// Whether `word` stands in `text` as a word of its own, not inside another.
bool names_word(std::string_view text, std::string_view word) {
  const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    const bool starts = at == 0 || !letter(text[at - 1]);
    const std::size_t end = at + word.size();
    if (starts && (end == text.size() || !letter(text[end]))) return true;
  }
  return false;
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

struct document {
  const char* name;
  std::string text;
};

std::vector<document> documents() {
  const std::string source = TESSAVIEW_SOURCE_DIR;
  return {
      {"help", std::string(kHelpText)},
      {"README.md", read_file(source + "/README.md")},
      {"man/tessaview.1.in", read_file(source + "/man/tessaview.1.in")},
  };
}

// The renderer keeps these in tables of its own (the tag rules, the colour
// names); each is checked below to be one the renderer understands, so a
// name that goes from the renderer must go from here.
constexpr std::string_view kConditionals[] = {"laptop", "gpu", "swap", "wifi"};
constexpr std::string_view kColourNames[] = {"red",  "green",   "blue",  "yellow",
                                             "cyan", "magenta", "white", "black"};

TEST_F(docs_test, the_conditionals_and_colour_names_are_the_renderers) {
  sys_info empty{};
  copy_text(empty.battery, "N/A");
  for (std::string_view name : kConditionals) {
    const std::string tag = "{if:" + std::string(name) + "}";
    // Held true by the sample record and false by an empty one; any other
    // name is printed back.
    EXPECT_EQ(render_lines({tag + "x{endif}"}, MODE_PRINT, info_), "x\n") << tag;
    reset_render_state();
    EXPECT_EQ(render_lines({tag + "x{endif}"}, MODE_PRINT, empty), "\n") << tag;
    reset_render_state();
  }
  const std::string grey = render_lines({"{fg:no-such-colour}"}, MODE_PRINT, info_);
  for (std::string_view name : kColourNames) {
    const std::string printed = render_lines({"{fg:" + std::string(name) + "}"}, MODE_PRINT, info_);
    EXPECT_TRUE(printed.starts_with("\033[38;2;")) << name;
    EXPECT_NE(printed, grey) << name;
  }
}

TEST_F(docs_test, documents_name_every_conditional_and_colour) {
  for (const document& document : documents()) {
    ASSERT_FALSE(document.text.empty()) << document.name;
    for (std::string_view name : kConditionals) {
      EXPECT_NE(document.text.find("{if:" + std::string(name) + "}"), std::string::npos)
          << document.name << " does not name {if:" << name << "}";
    }
    // The colour names are listed on the line that says "named colo(u)r".
    std::string list;
    std::istringstream lines(document.text);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("amed colo") != std::string::npos) list += line + "\n";
    }
    ASSERT_FALSE(list.empty()) << document.name << " has no line of named colours";
    for (std::string_view name : kColourNames) {
      EXPECT_TRUE(names_word(list, name)) << document.name << " does not list the colour " << name;
    }
  }
}

TEST_F(docs_test, documents_name_every_variable) {
  for (const document& document : documents()) {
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

// The parts of a document that show the vocabulary, comments left out: the
// whole help; the README's "The template language" section, without HTML
// comments and shell blocks; the man page's TEMPLATE LANGUAGE section,
// without roff comments and with roff's "\-" read as "-".
std::string vocabulary_span(const document& document) {
  const std::string_view name = document.name;
  if (name == "help") return document.text;
  std::string text = document.text;
  if (name == "README.md") {
    for (std::size_t open = text.find("<!--"); open != std::string::npos;
         open = text.find("<!--", open)) {
      const std::size_t close = text.find("-->", open);
      text.erase(open, close == std::string::npos ? std::string::npos : close + 3 - open);
    }
  }
  const bool man = name != "README.md";
  const std::string_view start = man ? ".SH TEMPLATE LANGUAGE" : "## The template language";
  const std::string_view next = man ? ".SH " : "## ";
  std::string span;
  bool inside = false;
  bool shell = false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line == start) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.starts_with(next)) break;
    if (man && line.starts_with(".\\\"")) continue;
    if (!man && line.starts_with("```")) {
      shell = !shell && line != "```";
      continue;
    }
    if (shell) continue;
    if (man) {
      for (std::size_t dash = line.find("\\-"); dash != std::string::npos;
           dash = line.find("\\-", dash))
        line.erase(dash, 1);
    }
    span += line + "\n";
  }
  return span;
}

// A tag is a brace, a name without blanks, backquotes or braces, and its
// closing brace on the same line: "a `{` without its `}`" names none.
std::vector<std::string> written_tags(std::string_view text) {
  std::vector<std::string> tags;
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    const std::size_t close = text.find_first_of("{} \t\n`", open + 1);
    if (close == std::string_view::npos || text[close] != '}' || close == open + 1) continue;
    tags.emplace_back(text.substr(open + 1, close - open - 1));
  }
  return tags;
}

TEST_F(docs_test, vocabulary_spans_name_every_variable_outside_comments) {
  for (const document& document : documents()) {
    const std::string span = vocabulary_span(document);
    ASSERT_FALSE(span.empty()) << document.name << " has no span showing the vocabulary";
    const std::vector<std::string> tags = written_tags(span);
    for (std::string_view name : variable_names()) {
      EXPECT_NE(std::find(tags.begin(), tags.end(), name), tags.end())
          << document.name << " does not show {" << name << "} outside comments";
    }
    for (std::string_view prefix : usage_prefixes()) {
      EXPECT_TRUE(std::any_of(tags.begin(), tags.end(),
                              [&](const std::string& tag) {
                                return tag == prefix || tag.starts_with(std::string(prefix) + ":");
                              }))
          << document.name << " does not show {" << prefix << "} outside comments";
    }
  }
}

// What the vocabulary spans show as a tag is one the renderer understands:
// a placeholder such as {fg:R,G,B} or {align:ID} is a tag it takes too.
TEST_F(docs_test, every_tag_the_vocabulary_spans_show_is_understood) {
  for (const document& document : documents()) {
    for (const std::string& tag : written_tags(vocabulary_span(document))) {
      const std::string printed = render_lines({"{" + tag + "}"}, MODE_PRINT, info_);
      EXPECT_EQ(printed.find("{" + tag + "}"), std::string::npos)
          << document.name << ": {" << tag << "}";
      reset_render_state();
    }
  }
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
  std::set<std::string> shipped = testing::logo_ids_in(source + "/logos");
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

struct command_fact {
  std::vector<std::string> names;  // the fields that call for the command
  std::set<std::string> programs;
};

// Each command-backed step's names and the programs its probe starts, on
// two machines that between them give every command of the list a reason
// to run: one with a graphics card, dpkg's and rpm's databases, and a NixOS
// one.
std::vector<command_fact> command_facts() {
  testing::temp_dir every_source;
  testing::temp_dir nixos;
  testing::lay_out_command_sources(every_source.path());
  testing::lay_tree(nixos.path(), {{"/run/current-system/sw/", ""}});
  std::vector<command_fact> facts;
  for (const probe_step& s : kProbeSteps) {
    if (s.command == runs::no_command) continue;
    command_fact fact{testing::names_calling_for(s.id), {}};
    for (const std::string& root : {every_source.path(), nixos.path()}) {
      for (const std::string& command : testing::commands_started(s, root)) {
        for (const std::string& program : testing::programs_of(command))
          fact.programs.insert(program);
      }
    }
    facts.push_back(fact);
  }
  return facts;
}

// The table of README's "What a run costs": each row's first cell and the
// rest of the row.
std::vector<std::pair<std::string, std::string>> run_cost_rows(const std::string& readme) {
  std::vector<std::pair<std::string, std::string>> rows;
  const std::size_t start = readme.find("\n## What a run costs\n");
  if (start == std::string::npos) return rows;
  const std::size_t end = readme.find("\n## ", start + 1);
  std::istringstream lines(readme.substr(start, end - start));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("| ") || line.starts_with("| Named in the template")) continue;
    const std::size_t cell_end = line.find(" |", 2);
    if (cell_end == std::string::npos) continue;
    rows.emplace_back(line.substr(2, cell_end - 2), line.substr(cell_end + 2));
  }
  return rows;
}

// A command-backed fact with no row, a program its probe starts that its
// row leaves out, or a row for a fact that starts none would tell a reader
// a cost that is not the program's.
TEST_F(docs_test, readme_run_cost_rows_name_every_commands_programs) {
  const auto rows = run_cost_rows(read_file(std::string(TESSAVIEW_SOURCE_DIR) + "/README.md"));
  ASSERT_FALSE(rows.empty()) << "README.md has no table under \"What a run costs\"";
  std::set<std::string> names;
  for (const command_fact& fact : command_facts()) {
    bool has_row = false;
    for (const auto& [named, runs] : rows) {
      const bool its_row = std::any_of(fact.names.begin(), fact.names.end(), [&](auto& name) {
        return named.find("`" + name + "`") != std::string::npos;
      });
      if (!its_row) continue;
      has_row = true;
      for (const std::string& program : fact.programs)
        EXPECT_NE(runs.find("`" + program + "`"), std::string::npos)
            << "the row of " << named << " does not name `" << program << "`";
    }
    EXPECT_TRUE(has_row) << "no row names " << fact.names.front();
    names.insert(fact.names.begin(), fact.names.end());
  }
  for (const auto& [named, runs] : rows) {
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [&](auto& name) { return named.find("`" + name + "`") == 0; }))
        << "the row " << named << " names no fact that runs a command";
  }
}

// Roff source as plain text: a font macro's words (joined without blanks
// for the alternating ones, .BR and the like), other lines as they are,
// all on one line, "\\-" read as "-".
std::string roff_plain(std::string_view roff) {
  std::string plain;
  std::istringstream lines{std::string(roff)};
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with('.')) {
      const std::size_t blank = line.find(' ');
      const std::string macro = line.substr(1, blank == std::string::npos ? blank : blank - 1);
      const bool alternating = macro.size() == 2;
      std::string words;
      std::istringstream args(blank == std::string::npos ? "" : line.substr(blank + 1));
      for (std::string word; args >> std::quoted(word);) {
        if (!alternating && !words.empty()) words += ' ';
        words += word;
      }
      line = words;
    }
    if (!plain.empty()) plain += ' ';
    plain += line;
  }
  for (std::size_t dash = plain.find("\\-"); dash != std::string::npos;
       dash = plain.find("\\-", dash))
    plain.erase(dash, 1);
  return plain;
}

// The man page's paragraph of commands, "findmnt(8) for {disk_fs}, cat,
// grep and head for {gpu}, ...": the programs that serve a fact stand
// between the tag before them and the "for" before its own tag.
TEST_F(docs_test, man_page_paragraph_of_commands_names_every_commands_programs) {
  const std::string man = read_file(std::string(TESSAVIEW_SOURCE_DIR) + "/man/tessaview.1.in");
  const std::size_t start = man.find("A command runs only when");
  ASSERT_NE(start, std::string::npos) << "the man page has no paragraph of commands";
  const std::string paragraph = roff_plain(man.substr(start, man.find("\n.PP", start) - start));
  for (const command_fact& fact : command_facts()) {
    for (const std::string& name : fact.names) {
      const std::size_t tag = paragraph.find("{" + name + "}");
      if (tag == std::string::npos) {
        ADD_FAILURE() << "the paragraph of commands does not name {" << name << "}";
        continue;
      }
      const std::size_t for_at = paragraph.rfind(" for ", tag);
      ASSERT_NE(for_at, std::string::npos) << name;
      const std::size_t before = paragraph.rfind('}', for_at);
      const std::size_t from = before == std::string::npos ? 0 : before + 1;
      const std::string serving = paragraph.substr(from, for_at - from);
      for (const std::string& program : fact.programs)
        EXPECT_TRUE(names_word(serving, program))
            << "the paragraph does not name " << program << " for {" << name << "}: " << serving;
    }
  }
}

}  // namespace
}  // namespace tessaview
