# Installing: `cmake --install build --prefix P` gives P/bin/garage-racer, which finds its data in
# P/share/garage-racer (platform/files.hpp) from any working folder, and the desktop's entry, icon
# (drawn at build time by tools/icon/make_icon.cpp, as SVG and PNGs), AppStream metainfo and man
# page (made from --help by help2man).
set(GR_APP_ID org.garageracer.GarageRacer)

install(TARGETS garage-racer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${GR_DATA_DIR} PATTERN "*.md" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${GR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${GR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(gr_icon_sizes 16 24 32 48 64 128 256)
set(gr_icon_dir ${CMAKE_BINARY_DIR}/icons)
add_executable(gr_make_icon ${CMAKE_SOURCE_DIR}/tools/icon/make_icon.cpp)
target_link_libraries(gr_make_icon PRIVATE gr_render gr_warnings)
set(gr_icon_files ${gr_icon_dir}/garage-racer.svg)
foreach(size ${gr_icon_sizes})
  list(APPEND gr_icon_files ${gr_icon_dir}/garage-racer-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${gr_icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${gr_icon_dir}
  COMMAND gr_make_icon ${gr_icon_dir} ${gr_icon_sizes}
  DEPENDS gr_make_icon
  COMMENT "Drawing the icon"
  VERBATIM)
add_custom_target(gr_icons ALL DEPENDS ${gr_icon_files})
set(gr_icon_theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${gr_icon_dir}/garage-racer.svg DESTINATION ${gr_icon_theme}/scalable/apps RENAME ${GR_APP_ID}.svg)
foreach(size ${gr_icon_sizes})
  install(FILES ${gr_icon_dir}/garage-racer-${size}.png DESTINATION ${gr_icon_theme}/${size}x${size}/apps
          RENAME ${GR_APP_ID}.png)
endforeach()

find_program(GR_HELP2MAN help2man)
if(GR_HELP2MAN)
  set(gr_man_page ${CMAKE_BINARY_DIR}/garage-racer.6)
  add_custom_command(
    OUTPUT ${gr_man_page}
    COMMAND ${GR_HELP2MAN} --no-info --no-discard-stderr --section=6 --name=a\ small\ 3D\ racing\ game
            --include=${CMAKE_SOURCE_DIR}/dist/garage-racer.h2m --output=${gr_man_page} $<TARGET_FILE:garage-racer>
    DEPENDS garage-racer ${CMAKE_SOURCE_DIR}/dist/garage-racer.h2m
    COMMENT "Writing the man page from --help"
    VERBATIM)
  add_custom_target(gr_man_page ALL DEPENDS ${gr_man_page})
  install(FILES ${gr_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(STATUS "help2man is missing: no man page is made (bash tools/setup.sh installs it)")
endif()
