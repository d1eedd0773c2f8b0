# Stages the resource root the game runs from: a copy of assets/ plus every
# generated asset, in build/<preset>/assets/.
set(HOLDOUT_STAGED_ASSETS ${CMAKE_BINARY_DIR}/assets)
file(GLOB_RECURSE HOLDOUT_HAND_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set(_stamp ${CMAKE_BINARY_DIR}/assets.stamp)
add_custom_command(OUTPUT ${_stamp}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${HOLDOUT_STAGED_ASSETS}
  COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
  DEPENDS ${HOLDOUT_HAND_ASSETS}
  COMMENT "Staging assets/")
get_property(_generated GLOBAL PROPERTY HOLDOUT_GENERATED_ASSETS)
add_custom_target(holdout_assets ALL DEPENDS ${_stamp} ${_generated})
