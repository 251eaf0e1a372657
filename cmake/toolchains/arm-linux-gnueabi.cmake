# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Cross-builds for 32-bit ARM with software floating point (armel: ARMv5 and
# later, as in older routers and NAS boxes) with Debian's cross compiler
# (g++-arm-linux-gnueabi). The target's C library and C++ runtime are the ones
# that compiler brings under /usr/arm-linux-gnueabi (libc6-armel-cross and its
# companions), not multiarch packages; GoogleTest is built from the source
# that Debian's googletest package installs, with this same compiler, and
# ctest runs the tests under qemu-user (qemu-user-static), with the target's
# loader and libraries taken from /usr/arm-linux-gnueabi.
#   cmake -S . -B build-armel --toolchain cmake/toolchains/arm-linux-gnueabi.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
# cpack would otherwise take the Architecture of the Debian package from the
# host (dpkg --print-architecture).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armel)
set(TESSAVIEW_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, built for the target")
# qemu starts the target's loader by name, told to take the libraries from
# the cross tree before any that the host's /etc/ld.so.cache lists: the host
# may have copies of its own for this architecture (x86-64's /lib32, or a
# multiarch libc6) from another build of the C library, and the loader hangs
# or fails on those. -L roots the loader's own look-ups there too.
set(target_root /usr/arm-linux-gnueabi)
set(CMAKE_CROSSCOMPILING_EMULATOR
    qemu-arm-static -L ${target_root} ${target_root}/lib/ld-linux.so.3 --library-path ${target_root}/lib
    CACHE STRING "Runs the target's programs")
