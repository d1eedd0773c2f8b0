# The glyph atlas "fonts/Main": DejaVu Sans Bold for Latin, Droid Sans Fallback for
# Chinese and full-width forms, as one signed-distance-field font.
add_executable(fontbake ${CMAKE_CURRENT_SOURCE_DIR}/fontbake/fontbake.cpp)
target_link_libraries(fontbake PRIVATE PkgConfig::STB CLI11::CLI11 nlohmann_json::nlohmann_json)
holdout_warnings(fontbake)

set(HOLDOUT_FONT_LATIN /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set(HOLDOUT_FONT_CJK /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf)
if(NOT EXISTS ${HOLDOUT_FONT_CJK})
  set(HOLDOUT_FONT_CJK /usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf)
endif()

file(GLOB _glyph_lists CONFIGURE_DEPENDS ${HOLDOUT_ART}/fonts/*.txt)
file(GLOB_RECURSE _glyph_json CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.json)
file(GLOB_RECURSE _glyph_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
list(SORT _glyph_lists)
list(SORT _glyph_json)
list(SORT _glyph_sources)
set(_args "")
foreach(f ${_glyph_lists})
  list(APPEND _args --list ${f})
endforeach()
foreach(f ${_glyph_json})
  list(APPEND _args --json ${f})
endforeach()
foreach(f ${_glyph_sources})
  list(APPEND _args --source ${f})
endforeach()
set(_fnt ${HOLDOUT_STAGED_ASSETS}/fonts/Main.fnt)
set(_png ${HOLDOUT_STAGED_ASSETS}/fonts/Main.png)
add_custom_command(OUTPUT ${_fnt} ${_png}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HOLDOUT_STAGED_ASSETS}/fonts
  COMMAND fontbake --latin ${HOLDOUT_FONT_LATIN} --cjk ${HOLDOUT_FONT_CJK}
          --fnt ${_fnt} --png ${_png} --face Main ${_args}
  DEPENDS fontbake ${_glyph_lists} ${_glyph_json} ${_glyph_sources}
  COMMENT "Baking glyph atlas fonts/Main"
  VERBATIM)
holdout_add_generated(${_fnt} ${_png})
