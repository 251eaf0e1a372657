// The template renderer: driver and state, line scanner, variables, colours
// and the logo store. Single-threaded and not re-entrant: template lines are
// rendered one at a time and in order, because the logo line index and the
// alignment anchors carry from one line to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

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

// The renderer's one process-wide state, and the template held in memory.
extern render_state g_render;
extern char template_lines[kMaxTemplateLines][kTemplateLineSize];

// Where the print pass writes; standard output unless a caller (a test, a
// benchmark) points it elsewhere. Passing nullptr restores standard output.
void set_render_output(std::FILE* out);

// Puts the state back to kStartState.
void reset_render_state();

// Reads up to kMaxTemplateLines lines of the template at `path` and renders
// them twice: a measure pass that records anchor widths, then a print pass.
void render_template(const char* path, const sys_info& info);

// Which logo tags a line holds anywhere, as a plain text search that also
// finds them inside other tags or hidden sections.
inline constexpr int kHasLogo = 1;       // "{logo}"
inline constexpr int kHasSmallLogo = 2;  // "{small_logo}"
int logo_tags_in(std::string_view line);

// Renders one template line in the current mode.
void render_line(const char* line, const sys_info& info);

// The emit rule: nothing while suppressed; bytes reach the output in
// MODE_PRINT only; every byte but a UTF-8 continuation byte counts a column.
void emit_char(char ch);
void emit_text(std::string_view text);
// As many spaces through the emit rule, `count` columns.
void emit_spaces(std::int32_t count);

// Writes an escape sequence: in MODE_PRINT outside a suppressed section only,
// and never counted as columns.
void emit_sequence(std::string_view sequence);

// Bytes whose two top bits are not 10: the on-screen width of a text.
std::int32_t display_width(std::string_view text);

// Expands one variable tag (its text without the braces) from the record.
void expand_variable(std::string_view tag, const sys_info& info);

// Writes a 24-bit colour sequence for the text after "fg:" or "bg:".
void emit_color(std::string_view spec, bool background);

// The logo store: two tables (normal and small) of logos read from
// "logos/<name>[_small].txt" on first request and kept for the run.
inline constexpr int kMaxLogos = 32;
inline constexpr int kMaxLogoLines = 100;
inline constexpr int kLogoLineSize = 512;  // bytes, terminator included
inline constexpr int kLogoNameSize = 64;

struct logo_entry {
  char name[kLogoNameSize];
  char lines[kMaxLogoLines][kLogoLineSize];  // without their line ends
  std::int32_t line_count;
  std::int32_t max_width;  // widest display_width among the lines
};

struct logo_table {
  std::int32_t entry_count;
  logo_entry entries[kMaxLogos];  // filled in order of first request
};

// Each name has a normal logo, "logos/<name>.txt", and a small one,
// "logos/<name>_small.txt".
enum class logo_size { normal, small };

// The logo of this name and size, loaded on the first request; nullptr once
// a table is full.
const logo_entry* logo_get(std::string_view name, logo_size size);

// Line `index` of the logo, filled with spaces to the logo's width; spaces
// alone past the logo's end; the empty text without a logo.
void logo_line_padded(std::string_view name, logo_size size, std::int32_t index,
                      std::span<char> out);

std::int32_t logo_line_count(std::string_view name, logo_size size);

// Forgets every loaded logo, so the next request reads the files again.
void logo_store_clear();

}  // namespace tessaview
