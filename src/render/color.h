// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Colour tags: 24-bit escape sequences from "R,G,B" or a colour's name.
#pragma once

#include <string_view>

namespace tessaview {

// Writes a 24-bit colour sequence for the text after "fg:" or "bg:".
void emit_color(std::string_view color_text, bool background);

}  // namespace tessaview
