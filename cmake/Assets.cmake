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
# HOLDOUT_GENERATED_ASSETS still lists every generated file.
get_property(_generators GLOBAL PROPERTY HOLDOUT_GENERATOR_TARGETS)
if(_generators)
  add_dependencies(holdout_assets ${_generators})
endif()
