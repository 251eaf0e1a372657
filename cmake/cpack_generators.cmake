# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Read by cpack for each generator: which install components its package
# holds. Both take the program and the compressed man page; the .deb adds
# Debian's copyright, changelog and lintian overrides (the licence is in
# the copyright file), the RPM the licence where %license puts it.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL program manual_gz debian)
elseif(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_COMPONENTS_ALL program manual_gz rpm_license)
endif()

# A cross build's .deb may take its C library dependency from the binary.
include(${CPACK_TESSAVIEW_DEB_DEPENDS})
