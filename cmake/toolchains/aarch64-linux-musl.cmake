# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# The static program for 64-bit ARM, against musl (musl-dev:arm64), with
# Debian's cross compiler (g++-aarch64-linux-gnu; see musl_static.cmake).
# It runs under qemu-aarch64-static with no other file.
#   cmake -S . -B build-static-arm64 --toolchain cmake/toolchains/aarch64-linux-musl.cmake
set(musl_triplet aarch64-linux-musl)
set(musl_processor aarch64)
set(musl_gnu_prefix aarch64-linux-gnu-)
include(${CMAKE_CURRENT_LIST_DIR}/musl_static.cmake)
