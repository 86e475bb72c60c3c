# A committed generated file in astro/ against what its generator makes now:
# the generator writes into a scratch directory and every file it writes must
# equal the committed one byte for byte.
#
#   cmake -DPYTHON=python3 -DSOURCE_DIR=<top of the tree> -DGENERATOR=tools/<script>.py
#         -DSCRATCH=<dir> -P check_tables.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${PYTHON}" "${SOURCE_DIR}/${GENERATOR}" --output-dir "${SCRATCH}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${result}")
endif()
file(GLOB generated RELATIVE "${SCRATCH}" "${SCRATCH}/*")
if(NOT generated)
  message(FATAL_ERROR "${GENERATOR} wrote nothing into ${SCRATCH}")
endif()
set(stale "")
foreach(name IN LISTS generated)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SCRATCH}/${name}" "${SOURCE_DIR}/astro/${name}"
                  RESULT_VARIABLE differs)
  if(differs)
    list(APPEND stale "astro/${name}")
    execute_process(COMMAND diff -u "${SOURCE_DIR}/astro/${name}" "${SCRATCH}/${name}"
                    OUTPUT_VARIABLE diff_text ERROR_QUIET)
    string(SUBSTRING "${diff_text}" 0 3000 diff_text)
    message("${diff_text}")
  endif()
endforeach()
if(stale)
  list(JOIN stale ", " stale)
  message(FATAL_ERROR "${stale}: not what ${GENERATOR} makes now.  "
                      "Regenerate from the top of the tree with: python3 ${GENERATOR}")
endif()
message("generated tables up to date: ${generated}")
