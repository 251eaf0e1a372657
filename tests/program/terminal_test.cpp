// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The program in a real terminal: tmux runs it with the default template and
// a logo drawn with multi-byte characters, and the screen is read back as a
// person would see it.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/default_template.h"
#include "common/text.h"
#include "sysinfo/probes.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::program_command;
using testing::temp_dir;
using testing::write_file;

std::string shell_output(const std::string& command) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  pclose(pipe);
  return out;
}

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// Screen columns of a line of UTF-8 text: one per character, as for the
// single-width characters this test draws with.
std::vector<std::string> characters(const std::string& line) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80 && !out.empty()) {
      out.back() += line[i];
    } else {
      out.emplace_back(1, line[i]);
    }
  }
  return out;
}

std::string columns(const std::vector<std::string>& chars, std::size_t from, std::size_t count) {
  std::string out;
  for (std::size_t i = from; i < from + count && i < chars.size(); ++i) out += chars[i];
  return out;
}

// The blanks that the default template's fact lines put before and after
// the logo column: labels start after both and the logo.
struct logo_gutters {
  std::size_t before;
  std::size_t after;
};
logo_gutters default_logo_gutters() {
  const std::string_view text = kDefaultTemplate;
  const std::size_t logo = text.find("{logo}");
  const std::size_t before = logo - (text.rfind('}', logo - 1) + 1);
  const std::size_t after =
      text.find("{align:L}", logo) - (logo + std::string_view("{logo}").size());
  return {before, after};
}

class terminal_test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed; the terminal test needs it";
    socket_ = tmp_ / "tmux.sock";
  }

  void TearDown() override {
    if (socket_.empty()) return;
    // A server that is already gone leaves nothing to do: the status is moot.
    [[maybe_unused]] const int status =
        std::system(("tmux -S " + socket_ + " kill-server 2>/dev/null").c_str());
  }

  std::string tmux(const std::string& arguments) {
    return shell_output("tmux -S " + socket_ + " " + arguments + " 2>/dev/null");
  }

  temp_dir work_;
  temp_dir tmp_;
  std::string socket_;
};

TEST_F(terminal_test, default_output_lines_up_on_screen) {
  const std::vector<std::string> logo = {"  \u2584\u2584\u2584  ",
                                         " \u2588\u2593\u2592\u2591\u2588 ",
                                         " \u2580\u2580\u2580\u2580\u2580", "caf\u00e9"};
  std::string logo_text;
  for (const std::string& line : logo) logo_text += line + "\n";
  write_file(testing::machine_logo_path(work_), logo_text);
  write_file(work_ / "tessaview.conf", kDefaultTemplate);

  std::string command;
  for (const std::string& word : testing::wrapper_words()) command += word + " ";
  for (const std::string& word : program_command()) command += word + " ";
  const std::string inner = "cd " + work_.path() + " && " + command + "; echo AFTER; sleep 60";
  // tmux runs the command through the user's login shell otherwise, which
  // for an account like nobody refuses to run anything.
  const std::string config = tmp_ / "tmux.conf";
  write_file(config, "set -g default-shell /bin/sh\n");
  ASSERT_EQ(std::system(("TERM=xterm-256color tmux -S " + socket_ + " -f " + config +
                         " new-session -d -x 160 -y 50 '" + inner + "'")
                            .c_str()),
            0);
  std::string plain;
  for (int i = 0; i < 200 && plain.find("AFTER") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    plain = tmux("capture-pane -p -t 0");
  }
  ASSERT_NE(plain.find("AFTER"), std::string::npos) << plain;
  const std::string styled = tmux("capture-pane -p -e -t 0");

  std::vector<std::vector<std::string>> screen;
  std::istringstream lines(plain);
  for (std::string line; std::getline(lines, line);) screen.push_back(characters(line));

  // Labels start after the gutters and the logo; values after the widest
  // label and ": ".
  const logo_gutters gutters = default_logo_gutters();
  std::size_t logo_width = 0;
  for (const std::string& line : logo) logo_width = std::max(logo_width, characters(line).size());
  const std::size_t label_column = gutters.before + logo_width + gutters.after;
  const std::vector<testing::default_label> labels = testing::default_labels();
  std::size_t widest_label = 0;
  std::size_t shown_everywhere = 0;  // labels no machine's facts can hide
  for (const testing::default_label& label : labels) {
    widest_label = std::max(widest_label, label.text.size());
    shown_everywhere += !label.optional;
  }
  const std::size_t value_column = label_column + widest_label + std::string(": ").size();
  const std::size_t template_lines = testing::default_template_lines();
  const passwd* user = getpwuid(getuid());
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  ASSERT_GE(screen.size(), template_lines + 1);  // and AFTER
  EXPECT_EQ(columns(screen[0], 0, 200),
            std::string(label_column, ' ') + (user ? user->pw_name : "unknown") + "@" + host);
  EXPECT_EQ(columns(screen[1], 0, 200), std::string(label_column, ' ') + std::string(29, '-'));

  std::size_t labels_seen = 0;
  for (std::size_t row = 2; row < 2 + labels.size(); ++row) {
    const std::vector<std::string>& line = screen[row];
    // The logo stands intact beside the facts, each line after the gutter.
    const std::size_t logo_row = row - 2;
    if (logo_row < logo.size()) {
      EXPECT_EQ(columns(line, 0, gutters.before + characters(logo[logo_row]).size()),
                std::string(gutters.before, ' ') + logo[logo_row]);
    } else {
      EXPECT_EQ(columns(line, 0, label_column).find_first_not_of(' '), std::string::npos) << row;
    }
    const std::string rest = columns(line, label_column, 200);
    if (rest.empty()) continue;  // a section the machine hides (no GPU, swap...)
    bool known = false;
    for (const testing::default_label& label : labels) {
      const std::string prefix = label.text + ":";
      if (!rest.starts_with(prefix)) continue;
      known = true;
      ++labels_seen;
      const std::size_t value = rest.find_first_not_of(' ', prefix.size());
      if (value != std::string::npos) {
        EXPECT_EQ(label_column + value, value_column) << rest;
      }
    }
    EXPECT_TRUE(known) << "row " << row << ": " << rest;
  }
  EXPECT_GE(labels_seen, shown_everywhere);

  const std::string block = "\u2588\u2588\u2588";
  EXPECT_EQ(columns(screen[template_lines - 1], 0, 200),
            std::string(label_column, ' ') + block + block + block + block);
  EXPECT_NE(styled.find("\033[38;2;0;255;0m" + block + "\033[38;2;255;255;0m" + block +
                        "\033[38;2;255;0;255m" + block + "\033[38;2;0;255;255m" + block),
            std::string::npos)
      << styled;
  EXPECT_NE(styled.find("\033[38;2;255;255;0mOS"), std::string::npos);

  // What comes after the program is drawn in the terminal's default style.
  const std::string before_after = styled.substr(0, styled.find("AFTER"));
  const std::size_t last_colour = before_after.rfind("\033[38;2;");
  ASSERT_NE(last_colour, std::string::npos);
  const std::size_t colour_reset = std::min(before_after.find("\033[39m", last_colour),
                                            before_after.find("\033[0m", last_colour));
  EXPECT_NE(colour_reset, std::string::npos) << "colour still on after the program";
  const std::size_t last_bold = before_after.rfind("\033[1m");
  ASSERT_NE(last_bold, std::string::npos);
  EXPECT_NE(before_after.find("\033[0m", last_bold), std::string::npos) << "bold still on";
}

}  // namespace
}  // namespace tessaview
