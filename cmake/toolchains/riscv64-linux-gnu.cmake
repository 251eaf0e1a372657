# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Cross-builds for 64-bit RISC-V (riscv64) with Debian's cross compiler
# (g++-riscv64-linux-gnu), its libraries taken from /usr/riscv64-linux-gnu
# (see cross_tree.cmake).
#   cmake -S . -B build-riscv64 --toolchain cmake/toolchains/riscv64-linux-gnu.cmake
set(cross_triplet riscv64-linux-gnu)
set(cross_processor riscv64)
set(cross_debian_architecture riscv64)
set(cross_qemu qemu-riscv64-static)
set(cross_loader lib/ld-linux-riscv64-lp64d.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/cross_tree.cmake)
