# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Read by cpack before each package it makes, from cmake/cpack_generators.cmake.
#
# dpkg-shlibdeps takes the C library's version from the target's libc6
# package, which a cross build may not have: Debian's cross compilers bring
# their own copy of the C library (libc6-<arch>-cross), and multiarch
# libc6:<arch> installs only where the archive carries the host's version for
# that architecture. The .deb of such a build then depends on the C library
# of the newest GLIBC_ version that the program references: libc6's symbols
# file gives each symbol of version GLIBC_2.N the dependency libc6 (>= 2.N).
if(NOT CPACK_GENERATOR STREQUAL "DEB" OR NOT CPACK_TESSAVIEW_CROSS_PROGRAM)
  return()
endif()

execute_process(
  COMMAND dpkg-query -W -f=\${db:Status-Status} libc6:${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}
  OUTPUT_VARIABLE libc6_status ERROR_QUIET)
if(libc6_status STREQUAL "installed")
  return()
endif()

set(readelf ${CPACK_TESSAVIEW_READELF})
if(NOT readelf)
  set(readelf readelf)
endif()
# The version needs of the program: one GLIBC_2.N line for each version of
# the C library, its loader and libm that it calls into.
execute_process(
  COMMAND ${readelf} --version-info --wide ${CPACK_TESSAVIEW_CROSS_PROGRAM}
  OUTPUT_VARIABLE version_info RESULT_VARIABLE readelf_status)
string(REGEX MATCHALL "Name: GLIBC_[0-9]+(\\.[0-9]+)+" needs "${version_info}")
set(newest "")
foreach(need IN LISTS needs)
  string(REGEX REPLACE "^Name: GLIBC_" "" version "${need}")
  if(newest STREQUAL "" OR version VERSION_GREATER newest)
    set(newest ${version})
  endif()
endforeach()
if(NOT readelf_status EQUAL 0 OR newest STREQUAL "")
  message(FATAL_ERROR "no GLIBC_ version found in ${CPACK_TESSAVIEW_CROSS_PROGRAM} by ${readelf}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
message(STATUS "libc6:${CPACK_DEBIAN_PACKAGE_ARCHITECTURE} is not installed: Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}, from the program's GLIBC_ versions")
