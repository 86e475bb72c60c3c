# The committed table ui/place/zone_places.inc against what its generator makes now
# from libgeonames and the zone database: the generator writes a scratch file
# that must equal the committed one byte for byte.  The generator writes
# nothing unless every place keeps the rule of the zone's city
# (ui/place/zonecity.h), which it checks on its own: every zone of zone.tab with
# a place has one of its own country within 300 km of zone.tab's coordinates,
# and every link a place of a country whose clock it is, or none.  Its last
# line, printed here, counts them.
#
#   cmake -DGENERATOR=<gen_zone_places> -DSOURCE_DIR=<top of the tree>
#         -DSCRATCH=<file> -P check_zone_places.cmake
set(committed "${SOURCE_DIR}/ui/place/zone_places.inc")
file(REMOVE "${SCRATCH}")
execute_process(COMMAND "${GENERATOR}" "${SCRATCH}" RESULT_VARIABLE result ERROR_VARIABLE report)
message("${report}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${result}): a place breaks the rule, or the directory is missing")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SCRATCH}" "${committed}" RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff -u "${committed}" "${SCRATCH}" OUTPUT_VARIABLE diff_text ERROR_QUIET)
  string(SUBSTRING "${diff_text}" 0 3000 diff_text)
  message("${diff_text}")
  message(FATAL_ERROR "ui/place/zone_places.inc: not what the generator makes now.  Regenerate from the top of "
                      "the tree with: cmake --build build --target gen_zone_places && "
                      "build/ui/gen_zone_places ui/place/zone_places.inc")
endif()
message("ui/place/zone_places.inc up to date")
