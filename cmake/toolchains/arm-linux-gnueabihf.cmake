# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Cross-builds for 32-bit ARM with hardware floating point (armhf) with Debian's cross compiler
# (g++-arm-linux-gnueabihf). Libraries such as GoogleTest come from Debian's
# multiarch packages (libgtest-dev:armhf), which live in the host's own tree
# under lib/arm-linux-gnueabihf, so the search stays on the host's prefixes.
#   cmake -S . -B build-armhf --toolchain cmake/toolchains/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# cpack would otherwise take the Architecture of the Debian package from the
# host (dpkg --print-architecture).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
