// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The filter every text of the record passes before it can reach the
// terminal.
#pragma once

#include <span>

#include "sysinfo/sys_info.h"

namespace tessaview {

// Removes, in place, what a terminal could take for a control: bytes below
// 0x20 and 0x7F, U+0080 to U+009F written in UTF-8 (C2 80 to C2 9F), and any
// byte 0x80 to 0x9F that is not part of a well-formed UTF-8 sequence (an
// 8-bit CSI). Every other byte stays, ill-formed UTF-8 above 0x9F included.
void strip_controls(std::span<char> text);
// The same over every text field of the record.
void strip_controls(sys_info& info);

}  // namespace tessaview
