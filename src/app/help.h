// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string_view>

namespace tessaview {

// What "help", "--help" and "-h" print: usage and the template's vocabulary.
extern const std::string_view kHelpText;

void print_usage();

}  // namespace tessaview
