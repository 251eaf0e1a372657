// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "render/logo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>

#include "test_support.h"

namespace tessaview {
namespace {

using testing::repeat;

// Exercises the logo store against real files written under dir_, from finding a file through
// splitting it into lines to padding a line for output. A test usually writes its files first and
// then asks for lines, counts or entries, since the first request for a name and size fixes the
// answer until logo_store_clear. The store's tables and search places are globals shared by the
// tests of one process. Many tests reuse the name "debian" with other content, so they count on
// starting with an empty store. Relative paths such as "logos/sub" also need dir_ to be the
// current directory.
class logo_test : public testing::render_fixture {
 protected:
  // The buffer starts as all '#', so a result without a terminator comes back with '#' bytes in it
  // instead of passing by luck. The default 1024 bytes leave room for the longest stored line, 511
  // bytes; a smaller `size` tests truncation and the padding limit.
  std::string line(std::string_view name, logo_size kind, int index, std::size_t size = 1024) {
    std::string out(size, '#');
    logo_line_padded(name, kind, index, {out.data(), out.size()});
    return out.substr(0, out.find('\0'));
  }
};

// The user's logos/ first, then the program's own prefix, then the data
// directory it was configured for: the first usable file wins, and a file
// in logos/ that cannot be used (not a regular file, another user's) lets
// the shipped one show.
TEST_F(logo_test, logo_is_looked_up_in_the_users_folder_then_the_shipped_directories) {
  const std::string prefix = dir_ / "prefix";
  const std::string data = dir_ / "data";
  ASSERT_EQ(mkdir(prefix.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ / "logos").c_str(), 0755), 0);
  const std::string_view shipped[] = {prefix, data};
  // AT_FDCWD makes "logos/" relative to the current directory. The store copies the shipped paths,
  // so the views in `shipped` matter only during this call.
  logo_store_set_places(AT_FDCWD, shipped);
  // Each row has its own name, because a name asked for once keeps its entry and a second row
  // using it would see the first row's result.
  const struct {
    const char* name;
    bool mine, in_prefix, in_data;
    bool mine_is_fifo;
    const char* first_line;
  } cases[] = {
      {"everywhere", true, true, true, false, "mine"},
      {"shipped", false, true, true, false, "prefix"},
      {"refused", true, true, true, true, "prefix"},
      {"data_only", false, false, true, false, "data"},
      {"nowhere", false, false, false, false, ""},
  };
  for (const auto& c : cases) {
    const std::string file = std::string(c.name) + ".txt";
    // Tested before `mine`, which is also true for "refused": the FIFO has to take the place of
    // the user's regular file.
    if (c.mine_is_fifo) {
      ASSERT_EQ(mkfifo((dir_ / ("logos/" + file)).c_str(), 0644), 0);
    } else if (c.mine) {
      testing::write_file(dir_ / ("logos/" + file), "mine\n");
    }
    if (c.in_prefix) testing::write_file(prefix + "/" + file, "prefix\n");
    if (c.in_data) testing::write_file(data + "/" + file, "data\n");
    // First request for this name, so it has to follow the writes above; a file added later would
    // go unseen.
    EXPECT_EQ(line(c.name, logo_size::normal, 0), c.first_line) << c.name;
  }
  // The small logo is looked up the same way, on its own.
  testing::write_file(data + "/shipped_small.txt", "small\n");
  // "shipped" already has a normal entry, but small logos sit in their own table, so this file is
  // still found after that load. The prefix holds only shipped.txt, so the search goes on to the
  // data directory.
  EXPECT_EQ(line("shipped", logo_size::small, 0), "small");
  // The shipped directories outlive the test, so they are dropped here to keep later tests from
  // finding logos in them.
  logo_store_set_places(AT_FDCWD, {});
}

// A system without a logo of its own shows its family's: the ID as
// written, then in lower case, then each word of ID_LIKE in order, each
// name looked for in every place before the next. Each size goes down the
// chain on its own.
TEST_F(logo_test, logo_falls_back_to_the_lower_case_id_then_the_family_in_order) {
  const std::string prefix = dir_ / "prefix";
  const std::string data = dir_ / "data";
  ASSERT_EQ(mkdir(prefix.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ / "logos").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ / "logos/sub").c_str(), 0755), 0);
  const std::string_view shipped[] = {prefix, data};
  logo_store_set_places(AT_FDCWD, shipped);
  // "..txt" and "...txt" are the files that the names "." and ".." would lead to. They exist so
  // that those words fail by the name rule and not for want of a file. Both spellings of openEuler
  // exist to show that the ID as written is tried before its lower case.
  const std::pair<std::string, const char*> files[] = {
      {"logos/mine.txt", "my mine\n"},
      {"logos/arch.txt", "my arch\n"},
      {"logos/blank.txt", ""},
      {"logos/sub/debian.txt", "nested\n"},
      {"logos/..txt", "dot\n"},
      {"logos/...txt", "dots\n"},
      {"prefix/debian.txt", "debian\n"},
      {"prefix/debian_small.txt", "debian small\n"},
      {"prefix/ubuntu.txt", "ubuntu\n"},
      {"prefix/deepin.txt", "deepin\n"},
      {"prefix/deepin_small.txt", "deepin small\n"},
      {"prefix/openEuler.txt", "openEuler\n"},
      {"prefix/openeuler.txt", "openeuler\n"},
      {"data/arch.txt", "arch\n"},
      {"data/fedora.txt", "fedora\n"},
  };
  for (const auto& [path, content] : files) testing::write_file(dir_ / path, content);
  // Rows may repeat a name because the files no longer change. For "Ubuntu" like "debian", the
  // normal chain stops at "ubuntu", while the small one finds no ubuntu_small.txt and goes on to
  // "debian". "../prefix/debian" would reach an existing file from logos/, so only the refusal of
  // '/' lets "fedora" win. Extra spaces in ID_LIKE give empty words, which are skipped.
  const struct {
    const char* id;
    const char* id_like;
    const char* name;  // the normal logo's
    const char* normal;
    const char* small;
  } cases[] = {
      {"debian", "", "debian", "debian", "debian small"},
      {"openEuler", "", "openEuler", "openEuler", ""},
      {"Deepin", "", "deepin", "deepin", "deepin small"},
      {"DEEPIN", "debian", "deepin", "deepin", "deepin small"},
      {"Ubuntu", "debian", "ubuntu", "ubuntu", "debian small"},
      {"somederivative", "ubuntu debian", "ubuntu", "ubuntu", "debian small"},
      {"somederivative", "nothing debian", "debian", "debian", "debian small"},
      {"somederivative", "  nothing   fedora ", "fedora", "fedora", ""},
      // A user's logo for a family wins over the shipped one, but not over a
      // shipped logo of the ID itself.
      {"somederivative", "arch", "arch", "my arch", ""},
      {"ubuntu", "arch", "ubuntu", "ubuntu", ""},
      // A user's logo for the ID wins over everything, an empty one too.
      {"mine", "debian", "mine", "my mine", "debian small"},
      {"blank", "debian", "blank", "", "debian small"},
      // Words that are no file name of logos/ name nothing.
      {"somederivative", "sub/debian", "somederivative", "", ""},
      {"somederivative", "../prefix/debian . .. fedora", "fedora", "fedora", ""},
      {"somederivative", "", "somederivative", "", ""},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    // The view points into the store's table or at c.id, so it holds only while the store is not
    // cleared.
    const std::string_view name = logo_name_for(c.id, c.id_like, logo_size::normal);
    EXPECT_EQ(name, c.name) << c.id << " like " << c.id_like;
    EXPECT_EQ(line(name, logo_size::normal, 0), c.normal) << c.id << " like " << c.id_like;
    EXPECT_EQ(line(logo_name_for(c.id, c.id_like, logo_size::small), logo_size::small, 0), c.small)
        << c.id << " like " << c.id_like;
  }
  logo_store_set_places(AT_FDCWD, {});
}

// The widest line has 5 columns, so "abc" gets 2 spaces and "abcd" gets 1. Any index from 3 up
// gives 5 spaces.
TEST_F(logo_test, lines_are_padded_to_the_widest_and_blank_past_the_end) {
  write_logo("debian", "abc\nabcde\nabcd\n");
  EXPECT_EQ(logo_line_count("debian", logo_size::normal), 3);
  EXPECT_EQ(line("debian", logo_size::normal, 0), "abc  ");
  EXPECT_EQ(line("debian", logo_size::normal, 1), "abcde");
  EXPECT_EQ(line("debian", logo_size::normal, 2), "abcd ");
  EXPECT_EQ(line("debian", logo_size::normal, 3), "     ");
  EXPECT_EQ(line("debian", logo_size::normal, 50), "     ");
}

// Each block character is 3 bytes but one column: the first line is 9 bytes and 3 columns wide, so
// it gets 2 spaces to reach 5. Counted in bytes it would be the widest line and get none.
TEST_F(logo_test, width_counts_characters_not_bytes) {
  write_logo("debian", "\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\nabcde\n");
  EXPECT_EQ(line("debian", logo_size::normal, 0), "\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88  ");
  // An escape sequence in a logo counts a column per byte.
  logo_store_clear();
  // The escape sequence takes 5 columns and the X one, so 2 spaces bring the line to the 8 of
  // "abcdefgh".
  write_logo("debian", "\033[31mX\nabcdefgh\n");
  EXPECT_EQ(line("debian", logo_size::normal, 0), "\033[31mX  ");
}

// Only the "\n" is cut off, so "abcd\r" measures 5 and "ab\r" measures 3, which leaves 2 spaces
// after the carriage return.
TEST_F(logo_test, carriage_returns_stay_and_count) {
  write_logo("debian", "ab\r\nabcd\r\n");
  EXPECT_EQ(logo_get("debian", logo_size::normal)->max_width, 5);
  EXPECT_EQ(line("debian", logo_size::normal, 0), "ab\r  ");
}

TEST_F(logo_test, missing_or_empty_logo_gives_empty_lines) {
  EXPECT_EQ(logo_line_count("debian", logo_size::normal), 0);
  EXPECT_EQ(line("debian", logo_size::normal, 0), "");
  write_logo("arch", "");
  EXPECT_EQ(logo_line_count("arch", logo_size::normal), 0);
  EXPECT_EQ(line("arch", logo_size::normal, 0), "");
}

// The first request stores an entry without lines, and later requests return that entry without
// looking at the disk.
TEST_F(logo_test, a_missing_file_is_tried_once) {
  EXPECT_EQ(logo_line_count("debian", logo_size::normal), 0);
  write_logo("debian", "late\n");
  EXPECT_EQ(logo_line_count("debian", logo_size::normal), 0);
  EXPECT_EQ(line("debian", logo_size::normal, 0), "");
}

TEST_F(logo_test, loaded_logo_is_never_read_again) {
  write_logo("debian", "first\n");
  EXPECT_EQ(line("debian", logo_size::normal, 0), "first");
  write_logo("debian", "second\nthird\n");
  EXPECT_EQ(line("debian", logo_size::normal, 0), "first");
  EXPECT_EQ(logo_line_count("debian", logo_size::normal), 1);
}

TEST_F(logo_test, keeps_the_first_100_lines) {
  std::string content;
  for (int i = 0; i < 150; ++i)
    content += "line" + std::to_string(i) + (i == 120 ? "xxxxxx\n" : "\n");
  write_logo("debian", content);
  EXPECT_EQ(logo_line_count("debian", logo_size::normal), 100);
  EXPECT_EQ(line("debian", logo_size::normal, 99), "line99");
  // Line 120 is wider but was never stored.
  EXPECT_EQ(line("debian", logo_size::normal, 100), "      ");
}

// One read takes at most 511 bytes. The 600 a's split into 511 and 89; the 511 b's fill a read
// exactly, so their newline is left for the next read and becomes an empty line. "last" counts
// although no newline ends it.
TEST_F(logo_test, long_physical_lines_split_at_511_bytes) {
  write_logo("debian", std::string(600, 'a') + "\n" + std::string(511, 'b') + "\nlast");
  EXPECT_EQ(logo_line_count("debian", logo_size::normal), 5);
  const logo_entry* entry = logo_get("debian", logo_size::normal);
  EXPECT_EQ(std::string(entry->lines[0]), std::string(511, 'a'));
  EXPECT_EQ(std::string(entry->lines[1]), std::string(89, 'a'));
  EXPECT_EQ(std::string(entry->lines[2]), std::string(511, 'b'));
  EXPECT_EQ(std::string(entry->lines[3]), "");
  EXPECT_EQ(std::string(entry->lines[4]), "last");
  EXPECT_EQ(entry->max_width, 511);
}

// The explicit length 9 keeps the bytes after the NUL, where the string would otherwise end at
// "ab". The read still runs to the newline, so "cd" is dropped and does not become a line of its
// own.
TEST_F(logo_test, nul_byte_ends_its_line) {
  write_logo("debian", std::string("ab\0cd\nef\n", 9));
  EXPECT_EQ(logo_line_count("debian", logo_size::normal), 2);
  EXPECT_EQ(line("debian", logo_size::normal, 0), "ab");
  EXPECT_EQ(line("debian", logo_size::normal, 1), "ef");
}

TEST_F(logo_test, kinds_load_apart_and_either_may_be_missing) {
  write_logo("debian_small", "s\n");
  EXPECT_EQ(logo_line_count("debian", logo_size::normal), 0);
  EXPECT_EQ(logo_line_count("debian", logo_size::small), 1);
  EXPECT_EQ(line("debian", logo_size::small, 0), "s");
}

// The files are logos/.txt and logos/_small.txt; the name check passes an empty name because no
// byte of it fails.
TEST_F(logo_test, empty_name_is_an_ordinary_name) {
  write_logo("", "plain\n");
  write_logo("_small", "small\n");
  EXPECT_EQ(line("", logo_size::normal, 0), "plain");
  EXPECT_EQ(line("", logo_size::small, 0), "small");
}

// The name is the system's os-release ID: it names a file in logos/ or none.
TEST_F(logo_test, only_plain_names_name_a_logo_file) {
  write_logo("Fedora-39.1_x", "ok\n");
  // This is where "../secret" would lead from logos/, so a count of 0 shows that the name was
  // refused and not that the file was missing.
  testing::write_file(dir_ / "secret.txt", "outside\n");
  ASSERT_EQ(mkdir("logos/sub", 0755), 0);
  testing::write_file(dir_ / "logos/sub/x.txt", "nested\n");
  testing::write_file(dir_ / "logos/...txt", "dots\n");
  EXPECT_EQ(logo_line_count("Fedora-39.1_x", logo_size::normal), 1);
  for (const char* name : {"../secret", "sub/x", "..", ".", "a b", "x\033"})
    EXPECT_EQ(logo_line_count(name, logo_size::normal), 0) << name;
}

// The link's target is resolved from logos/, so "../art.txt" is the file in dir_. A link to a
// regular file is followed, while a FIFO gives no lines.
TEST_F(logo_test, only_a_regular_file_is_read_as_a_logo) {
  ASSERT_EQ(mkdir("logos", 0755), 0);
  ASSERT_EQ(mkfifo("logos/debian.txt", 0644), 0);
  EXPECT_EQ(logo_line_count("debian", logo_size::normal), 0);
  testing::write_file(dir_ / "art.txt", "art\n");
  ASSERT_EQ(symlink("../art.txt", "logos/debian_small.txt"), 0);
  EXPECT_EQ(logo_line_count("debian", logo_size::small), 1);
}

TEST_F(logo_test, directory_in_place_of_the_file_gives_no_lines) {
  ASSERT_EQ(mkdir("logos", 0755), 0);
  ASSERT_EQ(mkdir("logos/debian.txt", 0755), 0);
  EXPECT_EQ(logo_line_count("debian", logo_size::normal), 0);
}

TEST_F(logo_test, small_buffers_get_no_padding) {
  write_logo("debian", "abc\nabcde\n");
  // "abc" and two spaces need 6 bytes with the terminator: 7 pads, 6 does not.
  EXPECT_EQ(line("debian", logo_size::normal, 0, 7), "abc  ");
  // 3 bytes of text, 2 spaces and the terminator make 6, and padding needs a buffer strictly
  // larger than that.
  EXPECT_EQ(line("debian", logo_size::normal, 0, 6), "abc");
  EXPECT_EQ(line("debian", logo_size::normal, 1, 4), "abc");
  // Past the end, a buffer not wider than the logo gives the empty text.
  EXPECT_EQ(line("debian", logo_size::normal, 2, 6), "     ");
  // The blank needs 5 spaces and a terminator, so 5 bytes are too few and the text stays empty.
  EXPECT_EQ(line("debian", logo_size::normal, 2, 5), "");
  EXPECT_EQ(line("debian", logo_size::normal, 0, 1), "");
  // An empty span has no room even for a terminator; the call has to return before it writes
  // anything.
  logo_line_padded("debian", logo_size::normal, 0, {});
}

// None of these names has a file, yet each takes a slot. Held names are searched before the full
// check, so "n5" is still found, and the small table has its own kMaxLogos slots.
TEST_F(logo_test, table_full_gives_no_entry) {
  for (int i = 0; i < kMaxLogos; ++i)
    ASSERT_NE(logo_get("n" + std::to_string(i), logo_size::normal), nullptr);
  EXPECT_EQ(logo_get("one-more", logo_size::normal), nullptr);
  EXPECT_EQ(logo_line_count("one-more", logo_size::normal), 0);
  EXPECT_EQ(line("one-more", logo_size::normal, 0), "");
  EXPECT_NE(logo_get("n5", logo_size::normal), nullptr);
  EXPECT_NE(logo_get("one-more", logo_size::small), nullptr);
}

// The name is cut before it is compared and stored, so both spellings share one entry. Compared
// uncut, the longer one would never match its stored 63 bytes and would take a new slot on each
// request.
TEST_F(logo_test, long_names_are_taken_as_their_first_63_bytes) {
  const std::string name(63, 'n');
  write_logo(name, "long\n");
  EXPECT_EQ(line(name + "extra", logo_size::normal, 0), "long");
  EXPECT_EQ(logo_get(name, logo_size::normal), logo_get(name + "more", logo_size::normal));
}

}  // namespace
}  // namespace tessaview
