// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The logos and example templates that the project installs: their sizes and
// bytes, and that each renders whole with every logo.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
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
// for a distribution without one.
// clang-format off
constexpr std::string_view kLogoIds[] = {
    "almalinux",           "alpine",              "altlinux",            "amzn",
    "anolis",              "aosc",                "arch",                "artix",
    "astra",               "azurelinux",          "bazzite",             "cachyos",
    "centos",              "chimera",             "clear-linux-os",      "debian",
    "deepin",              "devuan",              "elementary",          "endeavouros",
    "endless",             "exherbo",             "fedora",              "fedora-asahi-remix",
    "garuda",              "generic",             "gentoo",              "guix",
    "kali",                "kaos",                "linuxmint",           "mageia",
    "manjaro",             "manjaro-arm",         "mariner",             "neon",
    "nixos",               "nobara",              "ol",                  "openEuler",
    "openmandriva",        "opensuse-leap",       "opensuse-microos",    "opensuse-tumbleweed",
    "parrot",              "photon",              "pop",                 "postmarketos",
    "pureos",              "qubes",               "raspbian",            "rhel",
    "rocky",               "sailfishos",          "slackware",           "sles",
    "solus",               "steamos",             "ubuntu",              "ultramarine",
    "void",                "wolfi",               "zorin",
};
// clang-format on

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

// A logo file that is not in the list above would ship untested.
TEST_F(shipped_test, every_file_in_logos_is_a_listed_pair) {
  DIR* dir = opendir((kSourceDir + "/logos").c_str());
  ASSERT_NE(dir, nullptr);
  int files = 0;
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    ++files;
    ASSERT_TRUE(name.ends_with(".txt")) << name;
    name.resize(name.size() - 4);
    if (name.ends_with("_small")) name.resize(name.size() - 6);
    EXPECT_NE(std::find(std::begin(kLogoIds), std::end(kLogoIds), name), std::end(kLogoIds))
        << entry->d_name << " is not in kLogoIds";
  }
  closedir(dir);
  EXPECT_EQ(files, 2 * static_cast<int>(std::size(kLogoIds)));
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

}  // namespace
}  // namespace tessaview
