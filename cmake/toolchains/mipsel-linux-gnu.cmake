# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Cross-builds for 32-bit little-endian MIPS (mipsel, as in routers) with
# Debian's cross compiler (g++-mipsel-linux-gnu), its libraries taken from
# /usr/mipsel-linux-gnu (see cross_tree.cmake).
#   cmake -S . -B build-mipsel --toolchain cmake/toolchains/mipsel-linux-gnu.cmake
set(cross_triplet mipsel-linux-gnu)
set(cross_processor mips)
set(cross_debian_architecture mipsel)
set(cross_qemu qemu-mipsel-static)
set(cross_loader lib/ld.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/cross_tree.cmake)
