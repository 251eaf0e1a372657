# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Cross-builds for 32-bit ARM with software floating point (armel: ARMv5 and
# later, as in older routers and NAS boxes) with Debian's cross compiler
# (g++-arm-linux-gnueabi), its libraries taken from /usr/arm-linux-gnueabi
# (see cross_tree.cmake).
#   cmake -S . -B build-armel --toolchain cmake/toolchains/arm-linux-gnueabi.cmake
set(cross_triplet arm-linux-gnueabi)
set(cross_processor arm)
set(cross_debian_architecture armel)
set(cross_qemu qemu-arm-static)
set(cross_loader lib/ld-linux.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/cross_tree.cmake)
