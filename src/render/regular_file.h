// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Opening the user's own files (the template, the logos) for reading.
#pragma once

#include <cstdio>

namespace tessaview {

// The file at `path` for reading, or nullptr unless it is a regular file (a
// symbolic link to one counts). The open never blocks, so a FIFO or a device
// in its place is refused instead of hanging the run.
std::FILE* open_regular_file(const char* path);

}  // namespace tessaview
