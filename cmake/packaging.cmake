# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Installation and the packages cpack makes (cpack -G DEB, cpack -G RPM).
# The version is project()'s; the maintainer is this one address, which the
# files under packaging/ repeat and CI holds to it.
set(TESSAVIEW_MAINTAINER "The Tessaview developers <tessaview@users.noreply.invalid>")

include(GNUInstallDirs)
# A plain install keeps the licence beside the README; a distribution's
# package puts it where its rules say (Arch: share/licenses/tessaview) or
# nowhere (Debian: its copyright file holds the text; RPM: %license).
set(TESSAVIEW_LICENSE_DIR "${CMAKE_INSTALL_DOCDIR}" CACHE STRING
    "Where the licence is installed, relative to the prefix; empty installs none")

install(TARGETS tessaview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(DIRECTORY logos/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tessaview/logos COMPONENT program
        FILES_MATCHING PATTERN "*.txt")
# NEWS.md beside the README, where the README's link finds it.
install(FILES README.md NEWS.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
# The README's pictures, where its links (docs/screenshot.png) find them.
file(GLOB readme_pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${readme_pictures} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT program)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT program
        FILES_MATCHING PATTERN "*.conf")

# The man page names the installed logos and examples, so it is made when
# the prefix is known: cmake --install --prefix and cpack choose it late.
set(man_page_code "
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(TESSAVIEW_LOGO_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/tessaview/logos\")
  set(TESSAVIEW_EXAMPLE_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/examples\")
  configure_file(\"${PROJECT_SOURCE_DIR}/man/tessaview.1.in\"
                 \"${PROJECT_BINARY_DIR}/man/tessaview.1\" @ONLY)
")
# A plain install leaves compression to the distribution's tools (dh_compress,
# brp-compress, makepkg), which compress man pages themselves.
install(CODE "${man_page_code}" COMPONENT manual)
install(FILES ${PROJECT_BINARY_DIR}/man/tessaview.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT manual)
if(TESSAVIEW_LICENSE_DIR)
  install(FILES LICENSE DESTINATION ${TESSAVIEW_LICENSE_DIR} COMPONENT license)
endif()

# What only cpack's packages install, since nothing compresses or adds
# these after it: the man page as gzip -9n makes it (no name, no time, so
# the same bytes every build), and for the .deb the machine-readable
# copyright, the changelog made from NEWS.md and the lintian overrides.
install(CODE "${man_page_code}
  execute_process(COMMAND gzip -9n -f \"${PROJECT_BINARY_DIR}/man/tessaview.1\"
                  COMMAND_ERROR_IS_FATAL ANY)
" COMPONENT manual_gz EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_BINARY_DIR}/man/tessaview.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT manual_gz EXCLUDE_FROM_ALL)
install(CODE "
  execute_process(COMMAND \"${CMAKE_COMMAND}\" -DNEWS=${PROJECT_SOURCE_DIR}/NEWS.md
                          -DOUT=${PROJECT_BINARY_DIR}/debian/changelog
                          \"-DMAINTAINER=${TESSAVIEW_MAINTAINER}\"
                          -P ${PROJECT_SOURCE_DIR}/cmake/news_changelog.cmake
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND gzip -9n -f \"${PROJECT_BINARY_DIR}/debian/changelog\"
                  COMMAND_ERROR_IS_FATAL ANY)
" COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES packaging/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
# cpack's .deb is native, with no first upload that would close a bug: it
# takes the overrides before that one.
set(overrides_file ${PROJECT_SOURCE_DIR}/packaging/debian/tessaview.lintian-overrides)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${overrides_file})
file(READ ${overrides_file} overrides)
string(FIND "${overrides}" "\n# The first upload" first_upload)
string(SUBSTRING "${overrides}" 0 ${first_upload} overrides)
file(WRITE ${PROJECT_BINARY_DIR}/debian/lintian-overrides "${overrides}\n")
install(FILES ${PROJECT_BINARY_DIR}/debian/lintian-overrides RENAME tessaview
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/licenses/tessaview
        COMPONENT rpm_license EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME tessaview)
set(CPACK_PACKAGE_VENDOR "The Tessaview developers")
set(CPACK_PACKAGE_CONTACT "${TESSAVIEW_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "One-screen summary of the machine beside the distribution's logo")
# Lines of at most 79 columns, as both linters want them.
set(CPACK_PACKAGE_DESCRIPTION
    "Tessaview prints user and host, OS, kernel, uptime, packages, shell, desktop,
terminal, CPU, GPU, memory, swap, disk, theme, font, locale, battery, date and
time, local and public address, DNS and Wi-Fi beside an ASCII-art logo of the
distribution, in 24-bit colour, laid out by a user-editable template.")
# One package from the components each generator takes (see
# cmake/cpack_generators.cmake).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_generators.cmake)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps finds the C library's version through its package for the
# target; a cross build whose target has none installed (its C library came
# with the cross compiler) takes it from the binary instead, at cpack time
# (cmake/deb_depends.cmake, read from cmake/cpack_generators.cmake).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_TESSAVIEW_DEB_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/deb_depends.cmake)
set(CPACK_TESSAVIEW_CROSS_PROGRAM "")
if(CMAKE_CROSSCOMPILING)
  set(CPACK_TESSAVIEW_CROSS_PROGRAM ${PROJECT_BINARY_DIR}/tessaview)
endif()
set(CPACK_TESSAVIEW_READELF ${CMAKE_READELF})
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "curl, wireless-tools, libglib2.0-bin")
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
# rpmbuild finds the C library's Requires in the binary, as dpkg-shlibdeps
# does for the .deb.
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
set(CPACK_RPM_PACKAGE_AUTOPROV OFF)
set(CPACK_PACKAGE_RELOCATABLE OFF)
# The distribution's filesystem package owns these.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1
    /usr/share/licenses)
set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/tessaview/LICENSE")
# CPack's own Suggests is dropped by its test of rpmbuild, and the
# /usr/lib/.build-id links are files that the .deb does not have.
# With SOURCE_DATE_EPOCH set (CI takes the release commit's time), the
# RPM's build time and file times are that time and its build host a fixed
# name, so that two builds of one tarball make the same bytes.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define _build_id_links none
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible
Suggests: curl, wireless-tools, glib2
Packager: ${TESSAVIEW_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
