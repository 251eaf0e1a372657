# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Cross-builds for 64-bit ARM with Debian's cross compiler
# (g++-aarch64-linux-gnu). Libraries such as GoogleTest come from Debian's
# multiarch packages (libgtest-dev:arm64), which live in the host's own tree
# under lib/aarch64-linux-gnu, so the search stays on the host's prefixes.
#   cmake -S . -B build-arm64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# cpack would otherwise take the Architecture of the Debian package from the
# host (dpkg --print-architecture).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
