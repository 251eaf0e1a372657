// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The emit rule: the one way the renderer's visible text reaches the output
// and the column count that the anchors align on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace tessaview {

// Where the print pass writes; standard output unless a caller (a test, a
// benchmark) points it elsewhere. Passing nullptr restores standard output.
void set_render_output(std::FILE* out);

// Nothing while suppressed; bytes reach the output in MODE_PRINT only;
// every byte but a UTF-8 continuation byte counts a column, in both modes.
void emit_char(char ch);
void emit_text(std::string_view text);
// As many spaces through the emit rule, `count` columns.
void emit_spaces(std::int32_t count);

// Writes an escape sequence: in MODE_PRINT outside a suppressed section only,
// and never counted as columns.
void emit_sequence(std::string_view sequence);

// Bytes whose two top bits are not 10: the on-screen width of a text.
std::int32_t display_width(std::string_view text);

}  // namespace tessaview
