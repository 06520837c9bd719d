# The browser build: `emcmake cmake -DGR_WEB_DEPS=PREFIX` (tools/setup.sh web does it all).
#
# The libraries tools/setup.sh web built with emscripten under PREFIX get the names the desktop
# build finds with find_package, so the layers link the same way in both builds. The game is a
# WebAssembly module with WebGL 2 and its data package (assets and the UI font), beside the page
# from web/, all in site/ of the build folder.

set(GR_WEB_DEPS "" CACHE PATH "dependencies built for the browser (tools/setup.sh web)")
if(NOT EXISTS "${GR_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "GR_WEB_DEPS (\"${GR_WEB_DEPS}\") holds no browser build of the dependencies; "
                      "bash tools/setup.sh web builds them")
endif()

function(gr_web_library name)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
                                           INTERFACE_LINK_LIBRARIES "${arg_LIBS}"
                                           INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}")
endfunction()

set(deps ${GR_WEB_DEPS})
# Where the game's data is in the browser's file system: the data package puts it there.
set(GR_PACKAGED_ASSETS /assets)
gr_web_library(SDL2::SDL2 INCLUDES ${deps}/include/SDL2 LIBS ${deps}/lib/libSDL2.a)
gr_web_library(PkgConfig::IMGUI INCLUDES ${deps}/include/imgui LIBS ${deps}/lib/libimgui.a
               DEFINES IMGUI_IMPL_OPENGL_ES3)
gr_web_library(SQLite::SQLite3 INCLUDES ${deps}/include LIBS ${deps}/lib/libsqlite3.a)
gr_web_library(fmt::fmt INCLUDES ${deps}/include DEFINES FMT_HEADER_ONLY=1)
gr_web_library(glm::glm INCLUDES ${deps}/include)
gr_web_library(CLI11::CLI11 INCLUDES ${deps}/include)
# WebGL comes with the browser (GLES3/gl3.h); fonts come in the data package.
gr_web_library(PkgConfig::EPOXY)
gr_web_library(Fontconfig::Fontconfig)
set(BULLET_INCLUDE_DIRS ${deps}/include/bullet)
set(BULLET_LIBRARIES ${deps}/lib/libBulletDynamics.a ${deps}/lib/libBulletCollision.a
                     ${deps}/lib/libLinearMath.a)
set(GR_IMGUI_INCLUDE_DIR ${deps}/include/imgui)

# Game code throws and catches (lookups, bad data); the libraries above do neither.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# LLVM 14's libc++ has coroutines under std::experimental only (platform/routine.hpp), and
# from_chars for integers only (platform/browser_charconv.hpp gives the rest).
add_compile_options(-Wno-deprecated-experimental-coroutine
                    "SHELL:-include ${CMAKE_SOURCE_DIR}/src/platform/browser_charconv.hpp")

# The executable's link: the module, its data and the page. Called once garage-racer exists.
function(gr_web_app target)
  set(site ${CMAKE_BINARY_DIR}/site)
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "${font} is missing: install fonts-dejavu-core")
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sMODULARIZE=0 -sEXIT_RUNTIME=0
    -sEXPORTED_RUNTIME_METHODS=[ccall]
    --js-library ${CMAKE_SOURCE_DIR}/src/platform/browser.js
    --pre-js ${CMAKE_SOURCE_DIR}/src/platform/browser_pre.js
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[gr_browser_keep]
    -lidbfs.js
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@${GR_PACKAGED_ASSETS}"
    "SHELL:--preload-file ${font}@${font}"
    "SHELL:--exclude-file */README.md")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${font} ${CMAKE_SOURCE_DIR}/src/platform/browser.js
               ${CMAKE_SOURCE_DIR}/src/platform/browser_pre.js)
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${assets})

  # The page: every file of web/ as it is.
  file(GLOB page CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
  set(copies)
  foreach(f ${page})
    get_filename_component(name ${f} NAME)
    add_custom_command(OUTPUT ${site}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${f} ${site}/${name}
                       DEPENDS ${f})
    list(APPEND copies ${site}/${name})
  endforeach()
  # The game's icon, drawn by the same program as the desktop's (tools/icon/make_icon.cpp), run
  # under node with the real file system, at the sizes a web app manifest asks for.
  add_executable(gr_make_icon_node ${CMAKE_SOURCE_DIR}/tools/icon/make_icon.cpp)
  target_link_libraries(gr_make_icon_node PRIVATE gr_render gr_warnings)
  target_link_options(gr_make_icon_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1 -sEXIT_RUNTIME=1)
  find_program(GR_NODE node REQUIRED)
  set(icons ${site}/garage-racer.svg ${site}/garage-racer-192.png ${site}/garage-racer-512.png)
  add_custom_command(OUTPUT ${icons}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
                     COMMAND ${GR_NODE} $<TARGET_FILE:gr_make_icon_node> ${site} 192 512
                     DEPENDS gr_make_icon_node
                     COMMENT "Drawing the icon")
  add_custom_target(web-page ALL DEPENDS ${copies} ${icons})
endfunction()

# The browser build's own additions to the standard library, checked under node by
# tools/setup.sh web-test.
add_executable(web_charconv_test ${CMAKE_SOURCE_DIR}/tests/web/charconv_test.cpp)
# One file (node 20 would fetch a separate .wasm as a URL); the exit code is the verdict.
target_link_options(web_charconv_test PRIVATE -sENVIRONMENT=node -sSINGLE_FILE=1 -sEXIT_RUNTIME=1)
