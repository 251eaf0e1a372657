// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/system_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "test_support.h"

namespace tessaview {
namespace {

TEST(system_io_test, commands_never_search_the_current_directory) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/usr/bin:/bin", "/usr/bin:/bin"},
      {"/usr/bin:/bin:.", "/usr/bin:/bin"},
      {":/usr/bin::/bin:", "/usr/bin:/bin"},
      {"bin:./tools:/opt/x/bin:..", "/opt/x/bin"},
      {"", kDefaultCommandPath},
      {".:", kDefaultCommandPath},
  };
  for (const auto& [path, safe] : cases) {
    char out[256];
    safe_command_path(path, out);
    EXPECT_EQ(std::string_view(out), safe) << path;
  }
  // An entry that does not fit whole is left out, never cut.
  char small[12];
  safe_command_path("/usr/bin:/usr/local/bin", small);
  EXPECT_STREQ(small, "/usr/bin");
}

// The whole file, in pieces of at most 4 KiB, up to 64 MiB; a FIFO (which
// would block), a directory or a missing file gives none.
TEST(system_io_test, a_file_is_read_whole_in_pieces_up_to_64_mib) {
  testing::temp_dir root;
  std::string content;
  for (int i = 0; content.size() < 10000; ++i) content += "line " + std::to_string(i) + "\n";
  testing::write_file(root / "db", content);
  std::array<char, kFilePieceSize> buffer;
  // Everything the file gives, each piece checked against the size.
  const auto read_all = [&](file_pieces& file) {
    std::string read;
    for (std::string_view piece = next_file_piece(file, buffer); !piece.empty();
         piece = next_file_piece(file, buffer)) {
      EXPECT_LE(piece.size(), kFilePieceSize);
      read += piece;
    }
    close_file_pieces(file);
    return read;
  };
  file_pieces file = open_file_pieces(root.path(), "/db");
  ASSERT_GE(file.fd, 0);
  EXPECT_EQ(read_all(file), content);
  EXPECT_EQ(file.fd, -1);

  // A sparse file a little larger than the limit: its last bytes are never
  // read.
  const int fd = open((root / "large").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "end", 3, static_cast<off_t>(kWholeFileLimit)), 3);
  close(fd);
  file_pieces large = open_file_pieces(root.path(), "/large");
  const std::string large_read = read_all(large);
  EXPECT_EQ(large_read.size(), kWholeFileLimit);
  EXPECT_EQ(large_read.find('e'), std::string::npos);

  ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((root / "dir").c_str(), 0755), 0);
  for (const char* path : {"/fifo", "/dir", "/missing"}) {
    file_pieces refused = open_file_pieces(root.path(), path);
    EXPECT_EQ(refused.fd, -1) << path;
    EXPECT_EQ(read_all(refused), "") << path;
  }
}

}  // namespace
}  // namespace tessaview
