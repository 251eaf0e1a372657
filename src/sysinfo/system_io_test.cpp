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
  file_pieces file(root.path(), "/db");
  ASSERT_TRUE(file.is_open());
  std::string read;
  for (std::string_view piece = file.next(buffer); !piece.empty(); piece = file.next(buffer)) {
    EXPECT_LE(piece.size(), kFilePieceSize);
    read += piece;
  }
  EXPECT_EQ(read, content);

  // A sparse file a little larger than the limit: its last bytes are never
  // read.
  const int fd = open((root / "large").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "end", 3, static_cast<off_t>(kWholeFileLimit)), 3);
  close(fd);
  file_pieces large(root.path(), "/large");
  std::size_t total = 0;
  bool saw_end = false;
  for (std::string_view piece = large.next(buffer); !piece.empty(); piece = large.next(buffer)) {
    total += piece.size();
    saw_end = saw_end || piece.find('e') != std::string_view::npos;
  }
  EXPECT_EQ(total, kWholeFileLimit);
  EXPECT_FALSE(saw_end);

  ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((root / "dir").c_str(), 0755), 0);
  for (const char* path : {"/fifo", "/dir", "/missing"}) {
    file_pieces refused(root.path(), path);
    EXPECT_FALSE(refused.is_open()) << path;
    EXPECT_TRUE(refused.next(buffer).empty()) << path;
  }
}

}  // namespace
}  // namespace tessaview
