// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/system_io.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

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

}  // namespace
}  // namespace tessaview
