// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The logos and example templates that the project installs: their sizes and
// bytes, and that each renders whole with every logo. The packagings'
// changelogs against NEWS.md.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/default_template.h"
#include "common/text.h"
#include "render/emit.h"
#include "render/logo.h"
#include "render/render.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::kReset;
using testing::read_file;
using testing::split_lines;

const std::string kSourceDir = TESSAVIEW_SOURCE_DIR;

// Every distribution with a shipped logo, by its os-release ID exactly as
// os-release writes it (case included), and the generic one that users copy
// for a distribution without one: the files of logos/, so that a new logo
// is checked by itself.
const std::set<std::string> kLogoIds = testing::logo_ids_in(kSourceDir + "/logos");

constexpr std::string_view kExamples[] = {"minimal", "small_logo", "background"};

std::string logo_path(std::string_view id, bool small) {
  return kSourceDir + "/logos/" + std::string(id) + (small ? "_small" : "") + ".txt";
}

// Renders run in a temporary directory whose logos/ is the shipped one.
class shipped_test : public testing::render_fixture {
 protected:
  void SetUp() override {
    render_fixture::SetUp();
    ASSERT_EQ(symlink((kSourceDir + "/logos").c_str(), (dir_ / "logos").c_str()), 0);
  }

  std::string render_with_logo(std::string_view content, std::string_view id) {
    reset_render_state();
    logo_store_clear();
    copy_text(info_.os_id, id);
    return render(content, info_);
  }
};

TEST_F(shipped_test, every_logo_and_its_small_variant_fit_their_sizes) {
  for (std::string_view id : kLogoIds) {
    for (bool small : {false, true}) {
      SCOPED_TRACE(logo_path(id, small));
      const std::string text = read_file(logo_path(id, small));
      ASSERT_FALSE(text.empty());
      EXPECT_EQ(text.back(), '\n');
      const std::vector<std::string> lines = split_lines(text);
      if (small) {
        EXPECT_LE(lines.size(), 8u);
      } else {
        EXPECT_GE(lines.size(), 12u);
        EXPECT_LE(lines.size(), 20u);
      }
      for (const std::string& line : lines) {
        EXPECT_LE(display_width(line), 40) << line;
        EXPECT_FALSE(!line.empty() && line.back() == ' ') << "trailing space: " << line;
      }
    }
  }
}

// The program looks a logo up only under an ID of these bytes, and of at
// most 63 of them: a logo under any other name would never be shown.
TEST_F(shipped_test, every_logo_id_is_one_the_program_looks_up) {
  for (std::string_view id : kLogoIds) {
    EXPECT_FALSE(id.empty());
    EXPECT_LE(id.size(), 63u) << id;
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), is_portable_name_byte)) << id;
  }
}

// Every file of logos/ is one of an ID's pair, which the checks above read
// whole: anything else would ship untested.
TEST_F(shipped_test, every_file_in_logos_is_a_listed_pair) {
  ASSERT_TRUE(kLogoIds.contains("generic")) << "no generic logo in logos/";
  DIR* dir = opendir((kSourceDir + "/logos").c_str());
  ASSERT_NE(dir, nullptr);
  int files = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    ++files;
    EXPECT_TRUE(name.ends_with(".txt")) << name;
  }
  closedir(dir);
  EXPECT_EQ(files, 2 * static_cast<int>(kLogoIds.size()));
}

TEST_F(shipped_test, logos_are_plain_printable_text) {
  // The template colours a logo: an escape or a tab in one would break the
  // width that the columns beside it are aligned on.
  for (std::string_view id : kLogoIds) {
    for (bool small : {false, true}) {
      const std::string text = read_file(logo_path(id, small));
      for (char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        EXPECT_TRUE(byte == '\n' || (value >= 0x20 && value < 0x7f))
            << logo_path(id, small) << " holds byte " << int{value};
      }
    }
  }
}

// Each line of the logo, in order, each on its own output line.
void expect_whole_logo(const std::string& out, std::string_view id, bool small) {
  const std::vector<std::string> logo = split_lines(read_file(logo_path(id, small)));
  const std::vector<std::string> shown = split_lines(out);
  std::size_t next = 0;
  for (const std::string& line : shown) {
    if (next < logo.size() && line.find(logo[next]) != std::string::npos) ++next;
  }
  EXPECT_EQ(next, logo.size()) << id << (small ? " small" : "") << ": shown up to line " << next
                               << "\n"
                               << out;
}

TEST_F(shipped_test, examples_use_only_known_tags) {
  for (std::string_view name : kExamples) {
    const std::string path = kSourceDir + "/examples/" + std::string(name) + ".conf";
    const std::string content = read_file(path);
    ASSERT_FALSE(content.empty()) << path;
    const std::string out = render_with_logo(content, "debian");
    // An unknown tag is printed as written, braces and all.
    EXPECT_EQ(out.find_first_of("{}"), std::string::npos) << path << "\n" << out;
  }
}

TEST_F(shipped_test, every_logo_shows_whole_in_the_default_template_and_examples) {
  const std::string background = read_file(kSourceDir + "/examples/background.conf");
  const std::string small_logo = read_file(kSourceDir + "/examples/small_logo.conf");
  for (std::string_view id : kLogoIds) {
    expect_whole_logo(render_with_logo(kDefaultTemplate, id), id, false);
    expect_whole_logo(render_with_logo(background, id), id, false);
    expect_whole_logo(render_with_logo(small_logo, id), id, true);
  }
}

TEST_F(shipped_test, background_example_label_boxes_line_up) {
  // Each label is a box on a grey background; the spaces that bring the
  // value out must fall inside the box, or the boxes end at uneven columns.
  constexpr std::string_view kBox = "\033[48;2;48;48;48m";
  const std::string content = read_file(kSourceDir + "/examples/background.conf");
  const std::string out = render_with_logo(content, "debian");
  std::vector<int> widths;
  for (std::size_t at = out.find(kBox); at != std::string::npos; at = out.find(kBox, at + 1)) {
    const std::size_t end = out.find(kReset, at);
    ASSERT_NE(end, std::string::npos) << out;
    std::string text = out.substr(at + kBox.size(), end - at - kBox.size());
    // Drop the label's colour escape: it takes no column.
    for (std::size_t esc; (esc = text.find('\033')) != std::string::npos;)
      text.erase(esc, text.find('m', esc) - esc + 1);
    widths.push_back(display_width(text));
  }
  // os, cpu, memory, disk, uptime, packages, address, wifi and date.
  ASSERT_EQ(widths.size(), 9u) << out;
  for (int width : widths) EXPECT_EQ(width, widths.front()) << out;
}

// A release of NEWS.md: "## VERSION (YYYY-MM-DD)" and its item lines, each
// "- " or a continuation's "  ".
struct release {
  std::string version;
  std::tm date{};
  std::vector<std::string> items;
};

std::vector<release> news_releases() {
  std::vector<release> releases;
  for (const std::string& line : split_lines(read_file(kSourceDir + "/NEWS.md"))) {
    int year = 0, month = 0, day = 0;
    char version[32] = "";
    if (std::sscanf(line.c_str(), "## %31s (%4d-%2d-%2d)", version, &year, &month, &day) == 4) {
      release next;
      next.version = version;
      next.date.tm_year = year - 1900;
      next.date.tm_mon = month - 1;
      next.date.tm_mday = day;
      std::time_t seconds = timegm(&next.date);
      gmtime_r(&seconds, &next.date);  // the day of the week
      releases.push_back(next);
    } else if (!releases.empty() && (line.starts_with("- ") || line.starts_with("  "))) {
      releases.back().items.push_back(line);
    }
  }
  return releases;
}

std::string date_text(const std::tm& date, const char* format) {
  char text[64];
  std::strftime(text, sizeof text, format, &date);
  return text;
}

// cpack's .deb takes its changelog from NEWS.md when it is built
// (cmake/news_changelog.cmake); Debian's and the RPM's packagings carry
// theirs in the tree, and must say the same.
TEST_F(shipped_test, packaging_changelogs_carry_each_release_of_news) {
  const std::vector<release> releases = news_releases();
  ASSERT_FALSE(releases.empty()) << "NEWS.md has no \"## VERSION (YYYY-MM-DD)\" section";
  const std::string debian = read_file(kSourceDir + "/packaging/debian/changelog");
  const std::string spec = read_file(kSourceDir + "/packaging/rpm/tessaview.spec");
  const std::string rpm = spec.substr(std::min(spec.size(), spec.find("\n%changelog\n")));
  for (const release& r : releases) {
    std::string debian_entry = "tessaview (" + r.version + "-1) unstable; urgency=medium\n\n";
    std::string rpm_items;
    for (const std::string& item : r.items) {
      debian_entry += (item.starts_with("- ") ? "  * " : "    ") + item.substr(2) + "\n";
      rpm_items += item + "\n";
    }
    debian_entry += "\n -- ";
    EXPECT_NE(debian.find(debian_entry), std::string::npos)
        << "packaging/debian/changelog does not say what NEWS.md says of " << r.version;
    const std::string day = std::to_string(r.date.tm_mday);
    EXPECT_NE(debian.find(date_text(r.date, "%a, ") + day + date_text(r.date, " %b %Y 00:00:00"),
                          debian.find(debian_entry)),
              std::string::npos)
        << "packaging/debian/changelog does not date " << r.version << " as NEWS.md does";
    const std::string rpm_header_start =
        "\n* " + date_text(r.date, "%a %b ") + day + date_text(r.date, " %Y ");
    const std::size_t header = rpm.find(rpm_header_start);
    ASSERT_NE(header, std::string::npos)
        << "tessaview.spec's %changelog does not date " << r.version << " as NEWS.md does";
    const std::string header_end = " - " + r.version + "-1\n";
    EXPECT_NE(rpm.find(header_end + rpm_items, header), std::string::npos)
        << "tessaview.spec's %changelog does not say what NEWS.md says of " << r.version;
  }
}

}  // namespace
}  // namespace tessaview
