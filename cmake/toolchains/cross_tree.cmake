# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# What the toolchains of the architectures without multiarch packages share:
# the target's C library and C++ runtime are the ones Debian's cross compiler
# (g++-<triplet>) brings under /usr/<triplet> (libc6-<arch>-cross and its
# companions); GoogleTest is built from the source that Debian's googletest
# package installs, with this same compiler; and ctest runs the tests under
# qemu-user (qemu-user-static), with the target's loader and libraries taken
# from /usr/<triplet>.
#
# The including toolchain sets:
#   cross_triplet              the compiler's triplet (i686-linux-gnu)
#   cross_processor            CMAKE_SYSTEM_PROCESSOR
#   cross_debian_architecture  the Debian package's Architecture (i386)
#   cross_qemu                 the emulator (qemu-i386-static)
#   cross_loader               the target's loader below /usr/<triplet>
#   cross_library_architecture the library directory's name, where it is
#                              not the triplet's
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cross_processor})
if(NOT DEFINED cross_library_architecture)
  set(cross_library_architecture ${cross_triplet})
endif()
set(CMAKE_LIBRARY_ARCHITECTURE ${cross_library_architecture})
set(CMAKE_C_COMPILER ${cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triplet}-g++)
# cpack would otherwise take the Architecture of the Debian package from the
# host (dpkg --print-architecture).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${cross_debian_architecture})
set(TESSAVIEW_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, built for the target")
# qemu starts the target's loader by name, told to take the libraries from
# the cross tree before any that the host's /etc/ld.so.cache lists: the host
# may have copies of its own for this architecture (x86-64's /lib32, or a
# multiarch libc6) from another build of the C library, and the loader hangs
# or fails on those. No -L: qemu would then look every absolute path up
# in the cross tree first, "/" included, and a walk of the user's files
# from "/" would walk the cross tree. The program qemu runs is the loader,
# so the program's /proc/self/exe names the loader (folder_test says so).
set(target_root /usr/${cross_triplet})
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${cross_qemu} ${target_root}/${cross_loader} --library-path ${target_root}/lib
    CACHE STRING "Runs the target's programs")
set(TESSAVIEW_EMULATOR_RUNS_LOADER ON CACHE BOOL "The emulator runs the target's loader, which runs the program")
