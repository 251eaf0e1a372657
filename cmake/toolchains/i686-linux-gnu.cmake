# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Cross-builds for 32-bit PCs (i386) with Debian's cross compiler
# (g++-i686-linux-gnu). The target's C library and C++ runtime are the ones
# that compiler brings under /usr/i686-linux-gnu (libc6-i386-cross and its
# companions), not multiarch packages; GoogleTest is built from the source
# that Debian's googletest package installs, with this same compiler, and
# ctest runs the tests under qemu-user (qemu-user-static), with the target's
# loader and libraries taken from /usr/i686-linux-gnu.
#   cmake -S . -B build-i386 --toolchain cmake/toolchains/i686-linux-gnu.cmake
# The compiler's triplet names the i686 it targets; Debian's library directory
# and architecture keep the name i386.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
# cpack would otherwise take the Architecture of the Debian package from the
# host (dpkg --print-architecture).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
set(TESSAVIEW_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, built for the target")
# qemu starts the target's loader by name, told to take the libraries from
# the cross tree before any that the host's /etc/ld.so.cache lists: the host
# may have copies of its own for this architecture (x86-64's /lib32, or a
# multiarch libc6) from another build of the C library, and the loader hangs
# or fails on those. -L roots the loader's own look-ups there too.
set(target_root /usr/i686-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR
    qemu-i386-static -L ${target_root} ${target_root}/lib/ld-linux.so.2 --library-path ${target_root}/lib
    CACHE STRING "Runs the target's programs")
