// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Renders one template line: plain text, tags in braces, the conditionals'
// tests, anchors and the logo bookkeeping.
#pragma once

#include <string_view>

#include "sysinfo/sys_info.h"

namespace tessaview {

// Which logo tags a line holds anywhere, as a plain text search that also
// finds them inside other tags or hidden sections.
struct logo_tags {
  bool logo = false;        // "{logo}"
  bool small_logo = false;  // "{small_logo}"
};
logo_tags logo_tags_in(std::string_view line);

// Renders one template line in the current mode.
void render_line(const char* line, const sys_info& info);

}  // namespace tessaview
