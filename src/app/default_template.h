// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string_view>

namespace tessaview {

// The template written on a run that finds none.
extern const std::string_view kDefaultTemplate;

// Creates the file at `path` holding the default template, with mode 0666
// less the umask, also on file systems without hard links. True only when
// the whole template is there and on the disk; false, leaving nothing
// behind, when any entry of that name exists (a dangling symbolic link
// included) or the file cannot be written whole and synced.
bool write_default_template(const char* path);

}  // namespace tessaview
