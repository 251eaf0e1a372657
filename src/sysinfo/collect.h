// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The one pass over the system that fills the record.
#pragma once

#include <string_view>

#include "sysinfo/sys_info.h"

namespace tessaview {

// Fills every field of `info`; a field whose source fails takes its fixed
// fallback. Never fails, reports nothing. Every file read is `root` joined
// with its absolute path: the program uses "/", tests a fixture tree.
void collect_sys_info(sys_info& info, std::string_view root = "/");

}  // namespace tessaview
