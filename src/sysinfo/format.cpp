// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/format.h"

#include <ctime>

#include "common/text.h"

namespace tessaview {

// Builds the display text for uptime, date and time with text_builder, and upper-cases a name in
// place.
void format_uptime(std::int64_t seconds, std::span<char> out) {
  // Each remainder drops the larger unit: 93784 seconds leave 7384 after one day, giving "1d 2h
  // 3m".
  text_builder(out)
      .add_int(seconds / 86400)
      .add("d ")
      .add_int(seconds % 86400 / 3600)
      .add("h ")
      .add_int(seconds % 3600 / 60)
      .add('m');
}

void fill_date_time(const std::tm& local, sys_info& info) {
  // tm_mon counts from 0 and tm_year from 1900, hence the offsets.
  text_builder(info.date)
      .add_int_padded(local.tm_mday, 2)
      .add('/')
      .add_int_padded(local.tm_mon + 1, 2)
      .add('/')
      .add_int_padded(static_cast<std::int64_t>(local.tm_year) + 1900, 4);
  text_builder(info.time)
      .add_int_padded(local.tm_hour, 2)
      .add(':')
      .add_int_padded(local.tm_min, 2)
      .add(':')
      .add_int_padded(local.tm_sec, 2);
}

void capitalise_first(std::span<char> text) {
  // The empty check must precede text[0].
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
}

}  // namespace tessaview
