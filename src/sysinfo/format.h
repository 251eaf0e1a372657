// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// How facts are written for display: the uptime, the date and time, a
// driver's name.
#pragma once

#include <cstdint>
#include <span>

#include "sysinfo/sys_info.h"

struct tm;

namespace tessaview {

void format_uptime(std::int64_t seconds, std::span<char> out);  // "%dd %dh %dm"
void fill_date_time(const struct ::tm& local, sys_info& info);  // "DD/MM/YYYY", "HH:MM:SS"
void capitalise_first(std::span<char> text);                    // a-z only

}  // namespace tessaview
