// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/default_template.h"

namespace tessaview::testing {
namespace {

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Some cases run the program.
class test_support_test : public program_test {};

// Tests run as root: a clean-up that followed links would change system
// files that the temporary directories link to.
TEST_F(test_support_test, temp_dir_clean_up_never_follows_a_link_out_of_the_directory) {
  temp_dir outside;
  write_file(outside / "file", "kept\n");
  ASSERT_EQ(chmod((outside / "file").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((outside / "dir").c_str(), 0755), 0);
  write_file(outside / "dir/inner", "kept too\n");
  ASSERT_EQ(chmod((outside / "dir/inner").c_str(), 0600), 0);

  std::string removed_path;
  {
    temp_dir doomed;
    removed_path = doomed.path();
    ASSERT_EQ(symlink((outside / "file").c_str(), (doomed / "file_link").c_str()), 0);
    ASSERT_EQ(symlink((outside / "dir").c_str(), (doomed / "dir_link").c_str()), 0);
    ASSERT_EQ(mkdir((doomed / "locked").c_str(), 0755), 0);
    write_file(doomed / "locked/file", "x");
    ASSERT_EQ(symlink((outside / "file").c_str(), (doomed / "locked/link").c_str()), 0);
    ASSERT_EQ(chmod((doomed / "locked").c_str(), 0), 0);
  }

  EXPECT_NE(access(removed_path.c_str(), F_OK), 0);
  EXPECT_EQ(mode_of(outside / "file"), 0644u);
  EXPECT_EQ(mode_of(outside / "dir"), 0755u);
  EXPECT_EQ(mode_of(outside / "dir/inner"), 0600u);
  EXPECT_EQ(read_file(outside / "file"), "kept\n");
  EXPECT_EQ(read_file(outside / "dir/inner"), "kept too\n");
}

// The labels are read from the template: a reading that found none, or
// took a line for a label, would leave the tests that walk them empty.
TEST_F(test_support_test, default_labels_are_the_fact_lines_of_the_template) {
  std::size_t fact_lines = 0;
  std::size_t conditional_lines = 0;
  for (const std::string& line : split_lines(std::string(kDefaultTemplate))) {
    fact_lines += line.find("{align:V}") != std::string::npos;
    conditional_lines += line.find("{if:") != std::string::npos;
  }
  const std::vector<default_label> labels = default_labels();
  ASSERT_EQ(labels.size(), fact_lines);
  ASSERT_EQ(kDefaultLabels.size(), fact_lines);
  std::size_t optional = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i].text, kDefaultLabels[i]);
    EXPECT_FALSE(labels[i].text.empty());
    EXPECT_EQ(labels[i].text.find_first_of("{}:"), std::string::npos) << labels[i].text;
    optional += labels[i].optional;
  }
  EXPECT_EQ(optional, conditional_lines);
  EXPECT_EQ(labels.front().text, "OS");
  EXPECT_EQ(labels.back().text, "DNS");
}

// The tests that must see no installed logo name theirs with
// planted_logo_path() and run with run_for_logos(): the two must agree, or
// such a test would pass without ever reaching the logo it plants. With
// the fixture os-release the run sees the fixture's ID and name.
TEST_F(test_support_test, run_for_logos_shows_the_logo_planted_for_it) {
  write_file(planted_logo_path(), "P\n");
  write_file(work_ / "tessaview.conf", "{logo}|{os}\n");
  const run_result result = run_for_logos();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  if (fixture_os_missing().empty()) {
    EXPECT_EQ(result.out, "P|Testix 1\n" + std::string(kReset));
  } else {
    EXPECT_TRUE(result.out.starts_with("P|")) << result.out;
  }
}

}  // namespace
}  // namespace tessaview::testing
