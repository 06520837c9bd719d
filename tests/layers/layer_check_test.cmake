# The build's include check (cmake/check_layers.cmake) on a small tree that breaks each rule once,
# and on one that breaks none: cmake -DTABLE=layers.txt -DCHECK=check_layers.cmake -DWORK=dir -P ...
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
# Allowed: a game file on the platform and its own layer's headers, and a backend's source that
# includes its library.
file(WRITE ${WORK}/src/cars/fine.cpp "#include \"cars/fine.hpp\"\n#include \"platform/scene.hpp\"\n#include <vector>\n")
file(WRITE ${WORK}/src/cars/fine.hpp "#pragma once\n#include <string>\n")
file(WRITE ${WORK}/src/platform/physics/world.cpp "#include <btBulletDynamicsCommon.h>\n#include <fstream>\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK} -DTABLE=${TABLE} -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a tree that keeps the rules failed the check:\n${out}")
endif()

# Each rule broken once, each on its own line.
file(WRITE ${WORK}/src/race/window.cpp "// a game file\n#include <SDL2/SDL.h>\n")
file(WRITE ${WORK}/src/cars/respawn.cpp "#include \"race/race_manager.hpp\"\n")
file(WRITE ${WORK}/src/content/geometry/road.cpp "\n\n#include \"content/scenes/track_builder.hpp\"\n")
file(WRITE ${WORK}/src/menu/save.cpp "#include <sqlite3.h>\n#include <epoxy/gl.h>\n")
file(WRITE ${WORK}/src/platform/physics/body.hpp "#pragma once\n#include <LinearMath/btVector3.h>\n")
file(WRITE ${WORK}/src/race/peek.cpp "#include \"platform/physics/physics_internal.hpp\"\n")
file(WRITE ${WORK}/src/ads/config.cpp "#include <string>\n#include <fstream>\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK} -DTABLE=${TABLE} -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "a tree that breaks the rules passed the check:\n${out}")
endif()
foreach(expected
    "src/race/window.cpp:2: includes <SDL2/SDL.h>: game code reaches SDL only through"
    "src/cars/respawn.cpp:1: includes \"race/race_manager.hpp\": gr_cars may include only"
    "src/content/geometry/road.cpp:3: includes \"content/scenes/track_builder.hpp\": gr_content_geometry may include only"
    "src/menu/save.cpp:1: includes <sqlite3.h>: game code reaches SQLite"
    "src/menu/save.cpp:2: includes <epoxy/gl.h>: game code reaches OpenGL"
    "src/platform/physics/body.hpp:2: includes <LinearMath/btVector3.h>: a public header may not need Bullet"
    "src/race/peek.cpp:1: includes \"platform/physics/physics_internal.hpp\": an internal header is for its own layer only"
    "src/ads/config.cpp:2: includes <fstream>: game code reads files through platform/files.hpp"
    "layer check: 8 include(s) break the layering")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the check's report: ${expected}\nreport:\n${out}")
  endif()
endforeach()
