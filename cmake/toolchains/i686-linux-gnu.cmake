# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Cross-builds for 32-bit PCs (i386) with Debian's cross compiler
# (g++-i686-linux-gnu), its libraries taken from /usr/i686-linux-gnu (see
# cross_tree.cmake).
#   cmake -S . -B build-i386 --toolchain cmake/toolchains/i686-linux-gnu.cmake
# The compiler's triplet names the i686 it targets; Debian's library directory
# and architecture keep the name i386.
set(cross_triplet i686-linux-gnu)
set(cross_processor i686)
set(cross_library_architecture i386-linux-gnu)
set(cross_debian_architecture i386)
set(cross_qemu qemu-i386-static)
set(cross_loader lib/ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/cross_tree.cmake)
