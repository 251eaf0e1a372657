// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Variable tags: a name of the vocabulary, or a usage prefix with a unit,
// expanded from the record through the emit rule.
#pragma once

#include <span>
#include <string_view>

#include "sysinfo/sys_info.h"

namespace tessaview {

// Expands one variable tag (its text without the braces) from the record;
// a name outside the vocabulary is written back with its braces.
void expand_variable(std::string_view tag, const sys_info& info);

// The vocabulary: the exact names, then the prefixes that take a unit
// ("ram", then optionally ":gb", ":mb" or ":%").
std::span<const std::string_view> variable_names() noexcept;
std::span<const std::string_view> usage_prefixes() noexcept;

}  // namespace tessaview
