# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Cross-builds for 64-bit little-endian MIPS (mips64el, the n64 ABI) with
# Debian's cross compiler (g++-mips64el-linux-gnuabi64). The target's C
# library and C++ runtime are the ones that compiler brings under
# /usr/mips64el-linux-gnuabi64 (libc6-mips64el-cross and its companions), not
# multiarch packages; GoogleTest is built from the source that Debian's
# googletest package installs, with this same compiler, and ctest runs the
# tests under qemu-user (qemu-user-static), with the target's loader and
# libraries taken from /usr/mips64el-linux-gnuabi64.
#   cmake -S . -B build-mips64el --toolchain cmake/toolchains/mips64el-linux-gnuabi64.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(CMAKE_LIBRARY_ARCHITECTURE mips64el-linux-gnuabi64)
set(CMAKE_C_COMPILER mips64el-linux-gnuabi64-gcc)
set(CMAKE_CXX_COMPILER mips64el-linux-gnuabi64-g++)
# cpack would otherwise take the Architecture of the Debian package from the
# host (dpkg --print-architecture).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE mips64el)
set(TESSAVIEW_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, built for the target")
# qemu starts the target's loader by name, told to take the libraries from
# the cross tree before any that the host's /etc/ld.so.cache lists: the host
# may have copies of its own for this architecture (x86-64's /lib32, or a
# multiarch libc6) from another build of the C library, and the loader hangs
# or fails on those. -L roots the loader's own look-ups there too.
set(target_root /usr/mips64el-linux-gnuabi64)
set(CMAKE_CROSSCOMPILING_EMULATOR
    qemu-mips64el-static -L ${target_root} ${target_root}/lib64/ld.so.1 --library-path ${target_root}/lib
    CACHE STRING "Runs the target's programs")
