// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "app/default_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/render.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::render_test;
using testing::sample_info;
using testing::split_lines;

// Renders the default template twice, once with the full sample record and once with four facts
// taken away, and compares the two line by line. A hidden fact blanks its line rather than
// removing it, so both runs must give 27 lines and the same index means the same fact in each.
TEST_F(render_test, default_template_without_the_optional_facts_keeps_every_line) {
  write_logo("debian", "  /\\  \n /  \\\n/____\\\n");
  info_.gpu[0] = '\0';
  info_.swap_total_mb = info_.swap_used_mb = 0;
  // The battery text "N/A" is what makes {if:laptop} drop its block; the other three facts go by
  // an empty text or a zero total.
  copy_text(info_.battery, "N/A");
  info_.wifi[0] = '\0';
  const std::vector<std::string> with_all = split_lines(render(kDefaultTemplate, sample_info()));
  reset_render_state();
  const std::vector<std::string> lines = split_lines(render(kDefaultTemplate, info_));
  // Both sizes are asserted, not just expected, because the loop below indexes the two vectors
  // with one counter.
  ASSERT_EQ(lines.size(), 27u);
  ASSERT_EQ(with_all.size(), 27u);
  // The GPU, Swap, Battery and Wifi lines keep the logo column and show
  // nothing after it; every other line is as with the facts.
  const std::string cyan = "\033[38;2;0;255;255m";
  // Two spaces, the six-column logo and six more spaces make 14. The yellow of the label sits
  // inside the {if} block, so only the cyan before the logo is left.
  const std::string blank_logo = cyan + std::string(14, ' ');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 12 || i == 14 || i == 19 || i == 22) {
      EXPECT_EQ(lines[i], blank_logo) << "line " << i + 1;
    } else {
      EXPECT_EQ(lines[i], with_all[i]) << "line " << i + 1;
    }
  }
}

TEST_F(render_test, default_template_lines_labels_and_values_up) {
  // The middle row is one column short and must be padded to 6, or its label would start at column
  // 13.
  write_logo("debian", "  /\\  \n /  \\\n/____\\\n");  // widths 6, 5, 6
  testing::write_file(dir_ / "tessaview.conf", kDefaultTemplate);
  render_template("tessaview.conf", info_);
  const std::string out = take_output();
  const std::vector<std::string> lines = split_lines(out);
  ASSERT_EQ(lines.size(), 27u);

  // Labels start after two spaces, the logo (6) and six spaces: column 14.
  // The widest label is "Public IP: ", so values start at column 25.
  const std::string label_pad(14, ' ');
  // The reset comes before the padding because {reset} precedes {align:L} in the template; escape
  // sequences take up no columns.
  EXPECT_EQ(lines[0], "\033[0m" + label_pad + "\033[1mada\033[0m@\033[1mengine\033[0m");
  EXPECT_EQ(lines[1], label_pad + std::string(29, '-'));
  EXPECT_EQ(lines[2], "\033[38;2;0;255;255m    /\\        \033[38;2;255;255;0mOS\033[0m: " +
                          std::string(7, ' ') + "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(lines[3], "\033[38;2;0;255;255m   /  \\       \033[38;2;255;255;0mHost\033[0m: " +
                          std::string(5, ' ') + "XPS 13 9380");
  EXPECT_EQ(lines[25], "");
  EXPECT_EQ(lines[26], label_pad +
                           "\033[38;2;0;255;0m\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88"
                           "\033[38;2;255;255;0m\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88"
                           "\033[38;2;255;0;255m\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88"
                           "\033[38;2;0;255;255m\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\033[0m");

  // Labels and values run in parallel: entry i of both belongs to output line i + 2, so a new fact
  // needs an entry at the same place in each.
  const auto& labels = testing::kDefaultLabels;
  const char* values[] = {"Debian GNU/Linux 12 (bookworm)",
                          "XPS 13 9380",
                          "6.1.0-18-amd64 x86_64",
                          "1d 2h 3m",
                          "1843",
                          "/bin/bash",
                          "GNOME (gnome)",
                          "wayland",
                          "xterm-256color",
                          "Intel(R) Core(TM) i7-8565U CPU @ 1.80GHz (8) @ 4600MHz",
                          "I915",
                          "4.2GB / 15.4GB (27.5%)",
                          "0.0GB / 2.0GB (0.0%)",
                          "120.6GB / 456.9GB (26.4%) - ext4",
                          "Adwaita",
                          "Cantarell 11",
                          "fr_FR.UTF-8",
                          "85% (Discharging)",
                          "31/12/2026 23:59:58",
                          "192.168.1.20 (wlan0)",
                          "Maison",
                          "203.0.113.7",
                          "192.168.1.1"};
  // Each fact line: the cyan logo column, the yellow label, then the value
  // at column 25, byte for byte.
  const char* logo[] = {"  /\\  ", " /  \\ ", "/____\\"};
  for (std::size_t i = 0; i < 23; ++i) {
    const std::string label = labels[i];
    // The logo has three rows; from the fourth fact on, spaces of the same width hold its column.
    const std::string logo_column = i < 3 ? logo[i] : std::string(6, ' ');
    // The gap fills what the label and its ": " leave of the 11 columns between the anchors: 7 for
    // "OS", 0 for "Public IP". The subtraction is unsigned, so a label longer than nine characters
    // needs a larger value column than 25.
    EXPECT_EQ(lines[i + 2], "\033[38;2;0;255;255m  " + logo_column + std::string(6, ' ') +
                                "\033[38;2;255;255;0m" + label + "\033[0m: " +
                                std::string(25 - 14 - label.size() - 2, ' ') + values[i])
        << labels[i];
  }
}

}  // namespace
}  // namespace tessaview
