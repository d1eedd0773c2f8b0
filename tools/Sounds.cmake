# Sound clips: every recipe in art/sound/ becomes sound/<name>.wav, and every gun
# sound prefix of the gun table gets _Shoot, _Reload and _Equip: from its own
# recipes gun/<prefix in lower case>_<action>.txt when they exist, else from the
# recipes of its gun type's family.
add_executable(sfx ${CMAKE_CURRENT_SOURCE_DIR}/sfx/sfx.cpp)
target_link_libraries(sfx PRIVATE CLI11::CLI11)
holdout_warnings(sfx)

file(GLOB _recipes CONFIGURE_DEPENDS ${HOLDOUT_ART}/sound/*.txt)
# A new per-prefix recipe must re-run the choice below.
file(GLOB _gun_recipes CONFIGURE_DEPENDS ${HOLDOUT_ART}/sound/gun/*.txt)
foreach(recipe ${_recipes})
  get_filename_component(_name ${recipe} NAME_WE)
  set(_out ${HOLDOUT_STAGED_ASSETS}/sound/${_name}.wav)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${HOLDOUT_STAGED_ASSETS}/sound
    COMMAND sfx ${recipe} -o ${_out}
    DEPENDS sfx ${recipe}
    COMMENT "Synthesising sound/${_name}"
    VERBATIM)
  holdout_add_generated(${_out})
endforeach()

set(_families handgun rifle shotgun smg)  # by gun type 1..4
foreach(_prefix _type IN ZIP_LISTS HOLDOUT_GUN_PREFIXES HOLDOUT_GUN_PREFIX_TYPES)
  math(EXPR _index "${_type} - 1")
  list(GET _families ${_index} _family)
  foreach(_action Shoot Reload Equip)
    string(TOLOWER ${_action} _lower)
    string(TOLOWER ${_prefix} _own)
    set(_recipe ${HOLDOUT_ART}/sound/gun/${_own}_${_lower}.txt)
    if(NOT EXISTS ${_recipe})
      set(_recipe ${HOLDOUT_ART}/sound/gun/${_family}_${_lower}.txt)
    endif()
    set(_out ${HOLDOUT_STAGED_ASSETS}/sound/${_prefix}_${_action}.wav)
    add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${HOLDOUT_STAGED_ASSETS}/sound
      COMMAND sfx ${_recipe} -o ${_out} --variant ${_prefix}
      DEPENDS sfx ${_recipe}
      COMMENT "Synthesising sound/${_prefix}_${_action}"
      VERBATIM)
    holdout_add_generated(${_out})
  endforeach()
endforeach()
