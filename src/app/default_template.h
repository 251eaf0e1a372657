// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string_view>

namespace tessaview {

// The template written on a run that finds none (files/user_files.h
// creates it).
extern const std::string_view kDefaultTemplate;

}  // namespace tessaview
