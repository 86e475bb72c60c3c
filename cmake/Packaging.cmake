# Installation and the Debian package.
#
# `cmake --install` puts the program, its desktop entry, its icons and its
# AppStream metainfo under the prefix; `cpack` (or the `package` target)
# builds quendar_<version>_<arch>.deb from the same rules:
#
#   cmake -S . -B build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#         -DQUENDAR_BUILD_TESTS=OFF -DQUENDAR_BUILD_BENCH=OFF
#   cmake --build build-package --target package
#
# Included at the end of the top-level CMakeLists.txt; without the window
# (QUENDAR_BUILD_UI=OFF) there is nothing to install and it does nothing.
if(NOT TARGET quendar)
  return()
endif()

include(GNUInstallDirs)

# One identifier names the desktop entry and the metainfo, as AppStream wants.
set(QUENDAR_APP_ID "io.github.quendar.Quendar")
set(QUENDAR_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")

install(TARGETS quendar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${QUENDAR_PACKAGING_DIR}/${QUENDAR_APP_ID}.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${QUENDAR_PACKAGING_DIR}/${QUENDAR_APP_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The icon in every size that tools/moon_sheet renders (hicolor/<n>x<n>/apps).
install(DIRECTORY "${QUENDAR_PACKAGING_DIR}/icons/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        FILES_MATCHING PATTERN "quendar.png")

# The manual page and, where Debian keeps them, the copyright, the changelog
# and the credit for the Moon imagery (which the icons carry too).  Debian
# wants the manual page and the changelog compressed, without a time stamp.
set(QUENDAR_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quendar)
set(QUENDAR_GZIP_DIR "${PROJECT_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${QUENDAR_GZIP_DIR}")
foreach(name quendar.1 changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QUENDAR_PACKAGING_DIR}/${name}")
  execute_process(COMMAND gzip -9 --no-name --stdout "${QUENDAR_PACKAGING_DIR}/${name}"
                  OUTPUT_FILE "${QUENDAR_GZIP_DIR}/${name}.gz"
                  RESULT_VARIABLE gzip_result)
  if(NOT gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip of packaging/${name} failed: ${gzip_result}")
  endif()
endforeach()
install(FILES "${QUENDAR_GZIP_DIR}/quendar.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${QUENDAR_PACKAGING_DIR}/copyright" "${QUENDAR_GZIP_DIR}/changelog.gz"
              "${PROJECT_SOURCE_DIR}/NOTICE"
        DESTINATION ${QUENDAR_DOC_DIR})

# --- Debian package ---
set(QUENDAR_PACKAGE_MAINTAINER "The Quendar developers <quendar@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian package: name <e-mail>")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quendar")
set(CPACK_PACKAGE_VENDOR "The Quendar developers")
set(CPACK_PACKAGE_CONTACT "${QUENDAR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "month calendar with the phase of the Moon on every day")
# The extended description, wrapped as Debian wants it (lines under 80).
set(CPACK_PACKAGE_DESCRIPTION
"Quendar shows one month of the Gregorian calendar as a sheet on which
every day carries a small photograph of the Moon as it looks at noon that
day. A date picker chooses the month; the window opens on today's month.
The texts are German.

The phase is computed, not looked up: the apparent longitude of the Sun
from the complete VSOP87D series of the Earth and the longitude of the Moon
from the main terms of ELP-2000/82, in extended precision, give the Moon's
age, which picks one of 28 pictures.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/quendar/quendar")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# The binary goes in stripped; the build keeps its debugging information.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUENDAR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The shared libraries come from the binary itself (dpkg-shlibdeps); on
# Debian 12 libqt6gui6 also carries the X11 platform plugin that the window
# opens through.  The one run-time need that is no linked library is the
# DejaVu Sans font, the month sheet's fallback when Verdana is not there:
# fontconfig would be content with any of several font packages.  The other
# is the time-zone database, for the clock times of the phase line; the last
# Qt's German translations, for the save dialog of the export.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libgeonames is opened at run time (dlopen), where dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, tzdata, qt6-translations-l10n, libgeonames0")
# Qt's Wayland platform: in a Wayland session (XDG_SESSION_TYPE=wayland) Qt
# 6.4 opens the window as a Wayland client when the plugin is there, and
# through XWayland, where the session has it, when not.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# CPack leaves the libraries out of Depends without a word when dpkg-shlibdeps
# is missing; make that an error when the package is built.
file(WRITE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake" [=[
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(QUENDAR_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT QUENDAR_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is missing (Debian package dpkg-dev): "
                        "the package would not depend on the libraries it needs")
  endif()
endif()
]=])
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake")

include(CPack)
