// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// libstdc++'s headers for glibc test the C library's version; musl is no glibc.
#define __GLIBC_PREREQ(major, minor) 0
