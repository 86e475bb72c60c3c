# Debian's hardening flags, as dpkg-buildflags gives them to a package built
# with hardening=+all: fortified C library calls (_FORTIFY_SOURCE), a stack
# protector, and relocations made read-only and bound at start-up (relro,
# now).  Every build that can takes them, the Debian package's and the tested
# one alike, so that the tests run the code the package ships.  The build type
# keeps the say over optimisation and debugging information (and so -O and -g
# are left out), and source paths stay absolute for the debugger.  Not with the
# sanitizers, which replace the fortified calls, nor in a Debug build, where
# _FORTIFY_SOURCE has no effect without optimisation.
option(QUENDAR_HARDENING "Compile and link with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(QUENDAR_DPKG_BUILDFLAGS dpkg-buildflags)
if(QUENDAR_HARDENING AND QUENDAR_DPKG_BUILDFLAGS AND NOT QUENDAR_SANITIZE AND NOT QUENDAR_TSAN
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${QUENDAR_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O|g|ffile-prefix-map=)")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
endif()
