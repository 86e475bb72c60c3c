# Precompiled headers and the test programs' own flags: what makes the two
# builds of scripts/test affordable on a small machine.
#
# Nearly every file of the window includes Qt Core's basic headers, and every
# test GoogleTest's: parsing them costs about 3 to 5 s per file, more than
# compiling many of the files themselves.  Each library precompiles them once,
# and the test programs, which have one file each, share one precompiled
# header per kind (REUSE_FROM: same flags, same definitions; GCC refuses an
# incompatible one with -Winvalid-pch, which -Werror makes an error).  Only
# headers the files include anyway are listed, Qt Core's and the standard
# library's, so that a model file cannot come to depend on a widget unseen;
# a build with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON checks that every file
# still names its own includes.

set(QUENDAR_QT_CORE_HEADERS
  <QObject> <QString> <QStringList> <QByteArray> <QList> <QDate> <QDateTime> <QTimeZone> <QLocale> <QTimer>
  <QPointer> <QEvent>)
set(QUENDAR_STD_HEADERS <algorithm> <cmath> <functional> <memory> <string> <vector>)

# quendar_precompile_qt(TARGET): a library of the window precompiles Qt
# Core's and the standard library's common headers.
function(quendar_precompile_qt target)
  target_precompile_headers(${target} PRIVATE ${QUENDAR_QT_CORE_HEADERS} ${QUENDAR_STD_HEADERS})
endfunction()

# quendar_test_program(TARGET KIND): a test program's own code is compiled
# with -O1 (-O0 under the sanitizers, whose checks make optimising a large
# file take minutes) and line tables (-g1) only: it calls the libraries,
# which keep the build type's optimisation and debugging information, and
# checks their results; optimising it harder or describing its variables to
# a debugger costs more compile time than it saves anywhere.  KIND names the shared
# precompiled header: "gtest" (GoogleTest and the standard library, for the
# programs without Qt), "widget" (those, Qt Core's and QTest, for the programs
# on Qt's widgets and QTest) or "none" (a program that has neither's flags:
# Qt's -fPIC and definitions must match too).  The first program of a kind
# makes the header, the others reuse it.
function(quendar_test_program target kind)
  if(QUENDAR_SANITIZE OR QUENDAR_TSAN)
    target_compile_options(${target} PRIVATE -O0 -g1)
  elseif(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O1 -g1)
  endif()
  if(kind STREQUAL "none")
    return()
  endif()
  get_property(maker GLOBAL PROPERTY quendar_pch_${kind})
  if(maker)
    target_precompile_headers(${target} REUSE_FROM ${maker})
  else()
    set_property(GLOBAL PROPERTY quendar_pch_${kind} ${target})
    if(kind STREQUAL "widget")
      target_precompile_headers(${target} PRIVATE <gtest/gtest.h> ${QUENDAR_STD_HEADERS}
        ${QUENDAR_QT_CORE_HEADERS} <QTest>)
    else()
      target_precompile_headers(${target} PRIVATE <gtest/gtest.h> ${QUENDAR_STD_HEADERS})
    endif()
  endif()
endfunction()
