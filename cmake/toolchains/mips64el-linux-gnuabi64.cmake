# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Cross-builds for 64-bit little-endian MIPS (mips64el, the n64 ABI) with
# Debian's cross compiler (g++-mips64el-linux-gnuabi64), its libraries taken
# from /usr/mips64el-linux-gnuabi64 (see cross_tree.cmake).
#   cmake -S . -B build-mips64el --toolchain cmake/toolchains/mips64el-linux-gnuabi64.cmake
set(cross_triplet mips64el-linux-gnuabi64)
set(cross_processor mips64)
set(cross_debian_architecture mips64el)
set(cross_qemu qemu-mips64el-static)
set(cross_loader lib64/ld.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/cross_tree.cmake)
