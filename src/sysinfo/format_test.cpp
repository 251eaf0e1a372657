// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <utility>

#include "common/text.h"

namespace tessaview {
namespace {

// Pins the exact text the formatting functions produce for fixed inputs. Each test fills a local
// buffer or a zeroed record and compares the whole string, so lost padding or a missing terminator
// shows up.
TEST(format_test, uptime_shows_days_hours_and_minutes) {
  // 93784 is 86400 + 7200 + 180 + 4, and the last 4 seconds are dropped; 86399 is one second short
  // of a day.
  const std::pair<std::int64_t, const char*> cases[] = {{93784, "1d 2h 3m"},
                                                        {59, "0d 0h 0m"},
                                                        {0, "0d 0h 0m"},
                                                        {86399, "0d 23h 59m"},
                                                        {8640000, "100d 0h 0m"}};
  for (const auto& [seconds, text] : cases) {
    char out[128];
    format_uptime(seconds, out);
    EXPECT_STREQ(out, text) << seconds;
  }
}

TEST(format_test, date_is_day_month_year_and_time_is_24_hour) {
  std::tm local{};
  local.tm_mday = 7;
  // Month 2 is March, as months count from 0.
  local.tm_mon = 2;
  local.tm_year = 125;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 3;
  sys_info info{};
  fill_date_time(local, info);
  EXPECT_STREQ(info.date, "07/03/2025");
  EXPECT_STREQ(info.time, "09:05:03");
}

TEST(format_test, gpu_driver_capitalises_a_lower_case_first_letter_only) {
  const std::pair<const char*, const char*> cases[] = {
      {"i915", "I915"}, {"amdgpu", "Amdgpu"}, {"8086", "8086"}, {"Nouveau", "Nouveau"}, {"", ""}};
  for (const auto& [driver, shown] : cases) {
    // The function edits in place, so the literal is copied to a writable buffer first.
    char text[16];
    copy_text(text, driver);
    capitalise_first(text);
    EXPECT_STREQ(text, shown);
  }
}

}  // namespace
}  // namespace tessaview
