# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Cross-builds for IBM Z mainframes (s390x, 64-bit and big-endian) with
# Debian's cross compiler (g++-s390x-linux-gnu), its libraries taken from
# /usr/s390x-linux-gnu (see cross_tree.cmake).
#   cmake -S . -B build-s390x --toolchain cmake/toolchains/s390x-linux-gnu.cmake
set(cross_triplet s390x-linux-gnu)
set(cross_processor s390x)
set(cross_debian_architecture s390x)
set(cross_qemu qemu-s390x-static)
set(cross_loader lib/ld64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/cross_tree.cmake)
