// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The renderer's process-wide state, which every render unit reads: the
// pass, the column, the logo line, the anchors and the template in memory.
#pragma once

#include <cstdint>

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

// Puts the state back to kStartState.
void reset_render_state();

}  // namespace tessaview
