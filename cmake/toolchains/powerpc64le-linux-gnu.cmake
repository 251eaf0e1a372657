# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Cross-builds for 64-bit little-endian POWER (ppc64el) with Debian's cross
# compiler (g++-powerpc64le-linux-gnu), its libraries taken from
# /usr/powerpc64le-linux-gnu (see cross_tree.cmake).
#   cmake -S . -B build-ppc64el --toolchain cmake/toolchains/powerpc64le-linux-gnu.cmake
set(cross_triplet powerpc64le-linux-gnu)
set(cross_processor ppc64le)
set(cross_debian_architecture ppc64el)
set(cross_qemu qemu-ppc64le-static)
set(cross_loader lib/ld64.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/cross_tree.cmake)
