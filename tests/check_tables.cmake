# The committed coefficient tables (astro/*_tables.cpp) against what
# tools/gen_tables.py makes of astro/data now: the generator writes into a
# scratch directory and every file it writes must equal the committed one
# byte for byte.
#
#   cmake -DPYTHON=python3 -DSOURCE_DIR=<top of the tree> -DSCRATCH=<dir> -P check_tables.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${PYTHON}" "${SOURCE_DIR}/tools/gen_tables.py" --output-dir "${SCRATCH}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tools/gen_tables.py failed: ${result}")
endif()
file(GLOB generated RELATIVE "${SCRATCH}" "${SCRATCH}/*")
if(NOT generated)
  message(FATAL_ERROR "tools/gen_tables.py wrote nothing into ${SCRATCH}")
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
  message(FATAL_ERROR "${stale}: not what tools/gen_tables.py makes of astro/data.  "
                      "Regenerate from the top of the tree with: python3 tools/gen_tables.py")
endif()
message("generated tables up to date: ${generated}")
