# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Cross-builds for 64-bit RISC-V (riscv64) with Debian's cross compiler
# (g++-riscv64-linux-gnu). The target's C library and C++ runtime are the ones
# that compiler brings under /usr/riscv64-linux-gnu (libc6-riscv64-cross and
# its companions), not multiarch packages; GoogleTest is built from the source
# that Debian's googletest package installs, with this same compiler, and
# ctest runs the tests under qemu-user (qemu-user-static), with the target's
# loader and libraries taken from /usr/riscv64-linux-gnu.
#   cmake -S . -B build-riscv64 --toolchain cmake/toolchains/riscv64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMAKE_LIBRARY_ARCHITECTURE riscv64-linux-gnu)
set(CMAKE_C_COMPILER riscv64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER riscv64-linux-gnu-g++)
# cpack would otherwise take the Architecture of the Debian package from the
# host (dpkg --print-architecture).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE riscv64)
set(TESSAVIEW_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, built for the target")
# qemu starts the target's loader by name, told to take the libraries from
# the cross tree before any that the host's /etc/ld.so.cache lists: the host
# may have copies of its own for this architecture (x86-64's /lib32, or a
# multiarch libc6) from another build of the C library, and the loader hangs
# or fails on those. -L roots the loader's own look-ups there too.
set(target_root /usr/riscv64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR
    qemu-riscv64-static -L ${target_root} ${target_root}/lib/ld-linux-riscv64-lp64d.so.1 --library-path ${target_root}/lib
    CACHE STRING "Runs the target's programs")
