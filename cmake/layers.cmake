# The layers: one static library per folder of src/, and the rules of what each may include.
#
#   gr_layer(NAME FOLDER [FOLDER...] [GAME] [PUBLIC lib...] [PRIVATE lib...])
#
# builds NAME from the .cpp files directly in the folders (a sub-folder is a layer of its own)
# and links it to the libraries given. Layers linked PUBLIC or PRIVATE are the ones its code may
# include headers of, together with what those layers link PUBLIC. GAME marks game code, which
# reaches the engine only through the platform's core and the vehicle kit (see CONTRIBUTING.md).
#
# After every layer is declared, gr_check_layers() adds the check that the build runs before it
# compiles any layer: an include of a folder that is not a dependency, or a game file or a public
# header that includes a backend's library, is an error naming the file and the line.

set_property(GLOBAL PROPERTY GR_LAYERS "")

function(gr_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 L "GAME" "" "PUBLIC;PRIVATE")
  set(folders ${L_UNPARSED_ARGUMENTS})
  set(srcs "")
  foreach(dir ${folders})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    # A layer whose folder has no code yet (headers only) still links.
    set(srcs ${CMAKE_BINARY_DIR}/empty_${name}.cpp)
    file(WRITE ${srcs} "")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE} fmt::fmt gr_warnings)
  set_property(GLOBAL APPEND PROPERTY GR_LAYERS ${name})
  set_target_properties(${name} PROPERTIES GR_FOLDERS "${folders}" GR_GAME "${L_GAME}"
                                           GR_PUBLIC_DEPS "${L_PUBLIC}" GR_PRIVATE_DEPS "${L_PRIVATE}")
endfunction()

# The layers `name` builds on: its own dependencies and, through them, what they link PUBLIC.
function(gr_layer_reach name out)
  get_target_property(pub ${name} GR_PUBLIC_DEPS)
  get_target_property(priv ${name} GR_PRIVATE_DEPS)
  set(todo ${pub} ${priv})
  set(seen "")
  while(todo)
    list(POP_FRONT todo dep)
    if(NOT TARGET ${dep} OR dep IN_LIST seen)
      continue()
    endif()
    get_target_property(dep_folders ${dep} GR_FOLDERS)
    if(NOT dep_folders)
      continue()  # a third-party library
    endif()
    list(APPEND seen ${dep})
    get_target_property(dep_pub ${dep} GR_PUBLIC_DEPS)
    if(dep_pub)
      list(APPEND todo ${dep_pub})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# gr_check_layers(FOLDERS_OF_EXECUTABLES folder...): the executables' folders may include every
# layer, and no layer may include them.
function(gr_check_layers)
  cmake_parse_arguments(PARSE_ARGV 0 C "" "" "FOLDERS_OF_EXECUTABLES")
  get_property(layers GLOBAL PROPERTY GR_LAYERS)
  set(table "")
  set(inputs "")
  set(every_folder "")
  foreach(name ${layers})
    get_target_property(folders ${name} GR_FOLDERS)
    get_target_property(game ${name} GR_GAME)
    gr_layer_reach(${name} reach)
    set(allowed ${folders})
    foreach(dep ${reach})
      get_target_property(dep_folders ${dep} GR_FOLDERS)
      list(APPEND allowed ${dep_folders})
    endforeach()
    list(JOIN folders "," folders_text)
    list(JOIN allowed "," allowed_text)
    if(game)
      set(game 1)
    else()
      set(game 0)
    endif()
    string(APPEND table "${name}|${folders_text}|${allowed_text}|${game}\n")
    list(APPEND every_folder ${folders})
    foreach(dir ${folders})
      file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.hpp)
      list(APPEND inputs ${found})
    endforeach()
  endforeach()
  list(JOIN every_folder "," every_text)
  foreach(dir ${C_FOLDERS_OF_EXECUTABLES})
    string(APPEND table "${dir}|${dir}|${dir},${every_text}|0\n")
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.hpp)
    list(APPEND inputs ${found})
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layers.txt CONTENT "${table}")
  set(stamp ${CMAKE_BINARY_DIR}/layers.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DTABLE=${CMAKE_BINARY_DIR}/layers.txt
            -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${inputs} ${CMAKE_BINARY_DIR}/layers.txt ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking what each layer includes"
    VERBATIM)
  add_custom_target(gr_layer_check DEPENDS ${stamp})
  foreach(name ${layers})
    add_dependencies(${name} gr_layer_check)
  endforeach()
endfunction()
