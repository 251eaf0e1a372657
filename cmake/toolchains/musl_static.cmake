# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# What the two musl toolchains share: the program alone (no tests, no
# benchmarks: GoogleTest needs the C++ runtime, which is built for glibc),
# compiled by Debian's GCC for glibc against musl's headers (musl-dev) with
# libstdc++'s headers, and linked as a static PIE from musl's libc.a and its
# rcrt1.o, the start file that relocates the program itself before main.
# musl-gcc's specs would take Scrt1.o, which needs a dynamic loader, so the
# link rule names the start files here.
#
# The including toolchain sets:
#   musl_triplet     musl's directory names (x86_64-linux-musl)
#   musl_processor   CMAKE_SYSTEM_PROCESSOR
#   musl_gnu_prefix  the prefix of Debian's GCC for the target ("" for the
#                    host's own, aarch64-linux-gnu- for the cross compiler)
#
# The build is reproducible: the sources' and build tree's paths are mapped
# to "." (CMakeLists.txt), and nothing else of the build place or time goes
# into the program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${musl_processor})
set(CMAKE_CXX_COMPILER ${musl_gnu_prefix}g++)
set(TESSAVIEW_STATIC ON CACHE BOOL "A static program against musl: the program alone")

set(musl_include /usr/include/${musl_triplet})
set(musl_lib /usr/lib/${musl_triplet})
foreach(file ${musl_include}/stdio.h ${musl_lib}/libc.a ${musl_lib}/rcrt1.o)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: scripts/setup --static installs musl-dev")
  endif()
endforeach()

# The compiler's own search list, less the glibc headers: libstdc++'s
# directories and GCC's own include (stddef.h, the intrinsics), then musl's.
# GCC's include-fixed holds copies of glibc's headers, so it stays out too.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null
                OUTPUT_QUIET ERROR_VARIABLE search RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not run: scripts/setup --static installs it")
endif()
string(REGEX REPLACE ".*#include <...> search starts here:\n(.*)End of search list.*" "\\1" search "${search}")
string(REPLACE "\n" ";" search "${search}")
set(include_flags "")
foreach(dir ${search})
  string(STRIP "${dir}" dir)
  if(dir MATCHES "/c\\+\\+/" OR dir MATCHES "/gcc(-cross)?/[^/]+/[^/]+/include$")
    string(APPEND include_flags " -isystem ${dir}")
  endif()
endforeach()
# libstdc++'s configuration headers, made for glibc, test its version with
# __GLIBC_PREREQ, which musl does not define.
set(CMAKE_CXX_FLAGS_INIT
    "-nostdinc${include_flags} -isystem ${musl_include} -include ${CMAKE_CURRENT_LIST_DIR}/musl_glibc_prereq.h")

# Static PIE: rcrt1.o, then GCC's frame set-up (crtbeginS.o), the objects,
# musl's C library, GCC's helper routines, and the closing start files. No
# C++ runtime: the program calls none of it, so a call that creeps in fails
# the link. --no-dynamic-linker (from -static-pie) leaves out the
# interpreter, and relro with now makes the relocated data read-only.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=crtbeginS.o
                OUTPUT_VARIABLE crt_begin OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=crtendS.o
                OUTPUT_VARIABLE crt_end OUTPUT_STRIP_TRAILING_WHITESPACE)
set(start_files "${musl_lib}/rcrt1.o ${musl_lib}/crti.o ${crt_begin}")
set(end_files "-L${musl_lib} -Wl,--start-group -lc -lgcc -lgcc_eh -Wl,--end-group ${crt_end} ${musl_lib}/crtn.o")
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> -static-pie -nostdlib -nostartfiles ${start_files} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${end_files}")

# Only musl's tree and the compiler's: nothing found on the host's glibc
# paths may be linked in.
set(CMAKE_FIND_ROOT_PATH ${musl_lib})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
