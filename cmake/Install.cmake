# Installing and packaging. `cmake --install build/<preset> --prefix P` lays out
#   P/bin/holdout                                   the executable
#   P/share/holdout/                                the staged resource root
#   P/share/applications/holdout.desktop            the desktop entry
#   P/share/icons/hicolor/<N>x<N>/apps/holdout.png  the icon, rasterised from art/app/holdout.svg
#   P/share/icons/hicolor/scalable/apps/holdout.svg
# (add --strip for the size a package ships). The executable finds the resource
# root from its own folder, so the prefix can be anything. CPack builds a Debian
# package of the same tree: `cmake --build --preset release --target package`.
include(GNUInstallDirs)

set(HOLDOUT_INSTALL_ASSETS ${CMAKE_INSTALL_DATADIR}/holdout)
# Where the resource root is, seen from the executable's folder.
file(RELATIVE_PATH _assets_from_bin /x/${CMAKE_INSTALL_BINDIR} /x/${HOLDOUT_INSTALL_ASSETS})
target_compile_definitions(holdout_game PRIVATE HOLDOUT_INSTALLED_ASSETS="${_assets_from_bin}")

install(TARGETS holdout RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${HOLDOUT_STAGED_ASSETS}/ DESTINATION ${HOLDOUT_INSTALL_ASSETS})
install(FILES ${CMAKE_SOURCE_DIR}/art/app/holdout.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon in the sizes desktops look for.
set(_icon_svg ${CMAKE_SOURCE_DIR}/art/app/holdout.svg)
set(_icon_outputs "")
foreach(size 16 24 32 48 64 128 256 512)
  set(dir ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
  add_custom_command(OUTPUT ${dir}/holdout.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --format png --output ${dir}/holdout.png ${_icon_svg}
    DEPENDS ${_icon_svg}
    COMMENT "Rasterising the application icon at ${size} px"
    VERBATIM)
  list(APPEND _icon_outputs ${dir}/holdout.png)
  install(FILES ${dir}/holdout.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(holdout_app_icon ALL DEPENDS ${_icon_outputs})
install(FILES ${_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# --- Debian package ---------------------------------------------------------
set(HOLDOUT_PACKAGE_MAINTAINER "Holdout developers" CACHE STRING "Maintainer named in the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME holdout)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person zombie line-defence shooter")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HOLDOUT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary is the first line; this is the text below it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Hold the line against waves of zombies: aim, fire and throw items from\n"
  "behind the barricade, then spend what you earn on guns and upgrades.\n"
  "Plays with the mouse, the keyboard or a game controller.")
# The linked libraries come from dpkg-shlibdeps. SDL opens the GL front ends at run
# time (EGL, and GLX on X11), which no ELF dependency shows; they pull in Mesa's
# drivers.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme")
include(CPack)

# tests/install_test.cpp installs this build tree into a temporary prefix.
target_compile_definitions(holdout_tests PRIVATE HOLDOUT_CMAKE="${CMAKE_COMMAND}" HOLDOUT_BUILD_TREE="${CMAKE_BINARY_DIR}")
add_dependencies(holdout_tests holdout_app_icon)
