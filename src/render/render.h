// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The template renderer's public entry: render a template file, choose
// where the output goes, put the state back as at program start.
#pragma once

#include <cstdint>
#include <cstdio>

#include "sysinfo/sys_info.h"

namespace tessaview {

enum render_mode : std::int32_t { MODE_MEASURE = 1, MODE_PRINT = 2 };

inline constexpr int kMaxTemplateLines = 200;
inline constexpr int kTemplateLineSize = 1024;  // bytes, terminator included
inline constexpr int kMaxAnchors = 32;
inline constexpr int kAnchorIdSize = 32;  // ids compare on their first 31 bytes

struct align_entry {
  char name[kAnchorIdSize];
  std::int32_t width;  // widest column recorded in the measure pass
};

struct render_state {
  render_mode mode;
  bool suppressed;         // while a failed conditional hides output
  std::int32_t column;     // display columns emitted on the current line
  std::int32_t logo_line;  // logo line shown by the current template line
  bool prev_line_had_logo;
  align_entry align_table[kMaxAnchors];  // in order of first meeting
  std::int32_t align_count;
};

// The state at program start, and after reset_render_state.
inline constexpr render_state kStartState = {.mode = MODE_MEASURE,
                                             .suppressed = false,
                                             .column = 0,
                                             .logo_line = 0,
                                             .prev_line_had_logo = false,
                                             .align_table = {},
                                             .align_count = 0};

// The renderer's one state, and the template held in memory, are
// process-wide and static. A run renders one template, one line at a time
// and in order, and the logo line and the anchors carry from one line to the
// next; every unit (line, variables, colours, emit rule) reads the one
// instance rather than having it passed down through each call, and nothing
// is allocated. So the renderer is single-threaded and not re-entrant.
extern render_state g_render;
extern char template_lines[kMaxTemplateLines][kTemplateLineSize];

// Where the print pass writes; standard output unless a caller (a test, a
// benchmark) points it elsewhere. Passing nullptr restores standard output.
void set_render_output(std::FILE* out);

// Puts the state back to kStartState.
void reset_render_state();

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
