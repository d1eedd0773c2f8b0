# Stages the resource root the game runs from: a copy of assets/ plus every
# generated asset, in build/<preset>/assets/.
# tools/ defines HOLDOUT_STAGED_ASSETS first, since its generators write there.
if(NOT DEFINED HOLDOUT_STAGED_ASSETS)
  set(HOLDOUT_STAGED_ASSETS ${CMAKE_BINARY_DIR}/assets)
endif()
file(GLOB_RECURSE HOLDOUT_HAND_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set(_stamp ${CMAKE_BINARY_DIR}/assets.stamp)
add_custom_command(OUTPUT ${_stamp}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${HOLDOUT_STAGED_ASSETS}
  COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
  DEPENDS ${HOLDOUT_HAND_ASSETS}
  COMMENT "Staging assets/")
add_custom_target(holdout_assets ALL DEPENDS ${_stamp})
# Generated outputs belong to targets of tools/ (a custom command's output can only
# be depended on from its own directory), so staging depends on those targets;
# HOLDOUT_GENERATED_ASSETS still lists every generated file. Both are read at the
# end of configuring, so generators declared after this file count too.
#
# The keep list is everything that belongs in the root: after each build, files
# no longer made (a gun dropped from the table, a renamed icon) are removed, so
# the root and an install hold exactly the current resources.
function(_holdout_finish_assets)
  get_property(generators GLOBAL PROPERTY HOLDOUT_GENERATOR_TARGETS)
  if(generators)
    add_dependencies(holdout_assets ${generators})
  endif()
  file(GLOB_RECURSE hand RELATIVE ${CMAKE_SOURCE_DIR}/assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  get_property(generated GLOBAL PROPERTY HOLDOUT_GENERATED_ASSETS)
  set(keep ${hand})
  foreach(f ${generated})
    file(RELATIVE_PATH r ${HOLDOUT_STAGED_ASSETS} ${f})
    list(APPEND keep ${r})
  endforeach()
  list(REMOVE_DUPLICATES keep)
  list(SORT keep)
  list(JOIN keep "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/assets.keep CONTENT "${text}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _holdout_finish_assets)
add_custom_command(TARGET holdout_assets POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DROOT=${HOLDOUT_STAGED_ASSETS} -DKEEP=${CMAKE_BINARY_DIR}/assets.keep
          -P ${CMAKE_SOURCE_DIR}/tools/PruneStaged.cmake
  VERBATIM)
