// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Hostile input for the built program: each case exits 0, writes nothing on
// standard error and prints a defined output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "common/text.h"
#include "render/logo.h"
#include "render/render.h"
#include "sysinfo/probes.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::kReset;
using testing::repeat;
using testing::run_result;
using testing::write_file;
using namespace std::string_literals;

class hostile_test : public testing::program_test {
 protected:
  // The program always reads "/", so a logo must be named as this machine is.
  std::string logo_path(const char* suffix = "") {
    return testing::machine_logo_path(work_, suffix);
  }

  run_result run_template(std::string_view content) {
    write_file(work_ / "tessaview.conf", content);
    return run();
  }

  void expect_clean(const run_result& result, const std::string& what) {
    EXPECT_EQ(result.exit_status, 0) << what;
    EXPECT_EQ(result.err, "") << what;
  }
};

// Renders a template in this process; for text in which no tag can close,
// the record and the logos play no part, so this is the program's output.
std::string render_here(const std::string& path) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* sink = open_memstream(&buffer, &size);
  set_render_output(sink);
  reset_render_state();
  logo_store_clear();
  render_template(path.c_str(), testing::sample_info());
  set_render_output(nullptr);
  std::fclose(sink);
  std::string out(buffer, size);
  std::free(buffer);
  return out;
}

TEST_F(hostile_test, random_bytes_as_the_template) {
  std::mt19937 random(20261231);
  std::string bytes(64 * 1024, '\0');
  for (char& byte : bytes) {
    do byte = static_cast<char>(random());
    while (byte == '}');
  }
  const run_result unclosed = run_template(bytes);
  expect_clean(unclosed, "bytes without '}'");
  EXPECT_EQ(unclosed.out, render_here(work_ / "tessaview.conf") + std::string(kReset));

  for (char& byte : bytes) byte = static_cast<char>(random());
  const run_result any = run_template(bytes);
  expect_clean(any, "any bytes");
  EXPECT_TRUE(any.out.ends_with(kReset));
}

TEST_F(hostile_test, huge_templates_are_read_200_lines_deep_in_flat_memory) {
  const run_result small = run_template("line\n");
  expect_clean(small, "one line");

  // Written in small pieces: the peak counts the forked test process before
  // it runs the program, so the test itself must not grow by the template.
  {
    std::FILE* file = std::fopen((work_ / "tessaview.conf").c_str(), "w");
    ASSERT_NE(file, nullptr);
    const std::string chunk = repeat("line\n", 1000);
    for (int i = 0; i < 5000; ++i) std::fwrite(chunk.data(), 1, chunk.size(), file);
    std::fclose(file);
  }
  const run_result tall = run();
  expect_clean(tall, "5 million lines");
  EXPECT_EQ(tall.out, repeat("line\n", 200) + std::string(kReset));
  EXPECT_LT(tall.peak_rss_kib - small.peak_rss_kib, 1024) << "peak memory grew with the template";

  const run_result wide = run_template(std::string(1'000'000, 'w'));
  expect_clean(wide, "one 1 MB line");
  EXPECT_EQ(wide.out, repeat(std::string(1023, 'w') + "\n", 200) + std::string(kReset));
}

TEST_F(hostile_test, nul_bytes_and_crlf_line_ends) {
  write_file(logo_path(), "a\0b\r\nxy\r\n"s);
  const run_result result = run_template("ab\0cd\r\nef\r\n{logo}|\r\n{logo}|\n\0\n"s);
  expect_clean(result, "NUL and CRLF");
  // A NUL ends its line; a carriage return is text and takes a column.
  EXPECT_EQ(result.out, "ab\nef\r\na  |\r\nxy\r|\n\n" + std::string(kReset));
}

TEST_F(hostile_test, logo_of_a_million_lines_shows_its_first_100) {
  write_file(logo_path(), repeat("L\n", 1'000'000));
  const run_result result = run_template("{logo}\n");
  expect_clean(result, "1 M logo lines");
  EXPECT_EQ(result.out, "L\n" + repeat("L \n", 99) + std::string(kReset));
}

TEST_F(hostile_test, logo_path_that_is_a_directory_shows_nothing) {
  ASSERT_EQ(mkdir(planted_logo_path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(planted_logo_path("_small").c_str(), 0755), 0);
  write_file(work_ / "tessaview.conf", "{logo}x{small_logo}\n");
  const run_result result = run_for_logos();
  expect_clean(result, "logo directory");
  EXPECT_EQ(result.out, shown_without_logos("x\n" + std::string(kReset)));
}

TEST_F(hostile_test, tag_names_around_the_127_byte_limit) {
  std::string content;
  std::string expected;
  for (std::size_t length = 126; length <= 130; ++length) {
    // "align:" and an id: a tag up to 127 bytes, plain text past it.
    const std::string line = "{align:" + std::string(length - 6, 'k') + "}|\n";
    content += line;
    expected += length <= 127 ? "|\n" : line;
  }
  const run_result result = run_template(content);
  expect_clean(result, "long tag names");
  EXPECT_EQ(result.out, expected + std::string(kReset));
}

TEST_F(hostile_test, forty_anchors_keep_the_first_32) {
  std::string first;
  for (int i = 0; i < 40; ++i) first += "x{align:a" + std::to_string(i) + "}";
  const run_result result = run_template(first + "\n{align:a35}|{align:a5}|\n");
  expect_clean(result, "40 anchors");
  EXPECT_EQ(result.out, std::string(40, 'x') + "\n|     |\n" + std::string(kReset));
}

TEST_F(hostile_test, commands_that_flood_stay_silent_fail_or_die) {
  stub("findmnt", "head -c 100000000 /dev/zero | tr '\\0' 'x'");
  stub("gsettings", "kill -9 $$");  // inside a pipeline, so the shell would report it
  stub("iwgetid", "echo Net; exit 1");
  stub("curl", "kill -SEGV $$");
  const run_result result = run_template("{disk_fs}|{theme}|{font}|{wifi}|{ip_public}\n");
  expect_clean(result, "hostile commands");
  EXPECT_EQ(result.out, std::string(31, 'x') + "|||Net|\n" + std::string(kReset));

  stub("findmnt", "");
  stub("gsettings", "exit 3");
  stub("iwgetid", "");
  stub("curl", "printf '\\033]0;owned\\a'");
  const run_result quiet = run_template("{disk_fs}|{theme}|{wifi}|{ip_public}\n");
  expect_clean(quiet, "silent commands");
  EXPECT_EQ(quiet.out, "||N/A|\n" + std::string(kReset));
}

}  // namespace
}  // namespace tessaview
