// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The template driver: loads the template, adds the logo's filler lines and
// runs the measure and print passes.
#pragma once

#include <cstdio>
#include <string_view>

#include "sysinfo/sys_info.h"

namespace tessaview {

// Reads up to kMaxTemplateLines lines of the template at `path` and renders
// them twice: a measure pass that records anchor widths, then a print pass.
// Only a regular file of a trusted owner is read (see open_user_file);
// anything else renders nothing.
void render_template(const char* path, const sys_info& info);
// The same for a template held in memory, read as a file holding `text`.
void render_template_text(std::string_view text, const sys_info& info);

// Reading is apart from rendering: each load fills template_lines (lines of
// at most kTemplateLineSize - 1 bytes, a newline included, up to
// kMaxTemplateLines of them) and returns how many it holds; kNoTemplate for a
// file that is missing, not a regular file or another user's, which renders
// nothing and leaves the state as it was.
inline constexpr int kNoTemplate = -1;
int load_template(const char* path);
// Reads the template from `file`, open for reading, and closes it.
int load_template_file(std::FILE* file);
int load_template_text(std::string_view text);
// Renders the first `count` loaded lines, both passes.
void render_loaded_template(int count, const sys_info& info);

}  // namespace tessaview
