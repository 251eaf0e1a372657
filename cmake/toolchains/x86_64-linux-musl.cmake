# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# The static program for 64-bit PCs, against musl (musl-dev, musl-tools),
# with the host's GCC (see musl_static.cmake).
#   cmake -S . -B build-static --toolchain cmake/toolchains/x86_64-linux-musl.cmake
set(musl_triplet x86_64-linux-musl)
set(musl_processor x86_64)
set(musl_gnu_prefix "")
include(${CMAKE_CURRENT_LIST_DIR}/musl_static.cmake)
