# Checks what the sources of each layer include (run by the build before any layer compiles; see
# layers.cmake): cmake -DSOURCE_DIR=... -DTABLE=layers.txt [-DSTAMP=file] -P check_layers.cmake
#
# TABLE has a line per layer: name|folders|folders it may include|1 for game code. Every problem is
# printed as "file:line: what is wrong", and the check fails when there is any.

cmake_minimum_required(VERSION 3.25)

# Libraries only a backend may include; game code and public headers do not (a header another
# layer includes cannot need its layer's private include paths). Headers named *_internal.hpp
# belong to their own layer only and are exempt.
set(backend_libraries
    "SDL=^SDL"
    "OpenGL=^(epoxy|GL|GLES2|GLES3|EGL|KHR)/"
    "Bullet=^(bullet/|bt[A-Z]|LinearMath/|BulletCollision/|BulletDynamics/)"
    "SQLite=^sqlite3"
    "ImGui=^(imgui|backends/imgui)"
    "fontconfig=^fontconfig/")

# Game code opens no files of its own: platform/files.hpp finds the data and reads it.
set(game_streams "^fstream$")

file(STRINGS ${TABLE} rows)
set(layer_of_folder "")
foreach(row ${rows})
  string(REPLACE "|" ";" f "${row}")
  list(GET f 1 folders)
  string(REPLACE "," ";" folders "${folders}")
  list(GET f 0 layer)
  foreach(dir ${folders})
    set(owner_${dir} ${layer})
  endforeach()
endforeach()

set(problems "")
macro(report file text needle what)
  file(READ ${file} body)
  string(FIND "${body}" "${needle}" at)
  set(line 1)
  if(at GREATER 0)
    string(SUBSTRING "${body}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks n)
    math(EXPR line "${n} + 1")
  endif()
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
  list(APPEND problems "${rel}:${line}: includes ${text}: ${what}")
endmacro()

foreach(row ${rows})
  string(REPLACE "|" ";" f "${row}")
  list(GET f 0 layer)
  list(GET f 1 folders)
  list(GET f 2 allowed)
  list(GET f 3 game)
  string(REPLACE "," ";" folders "${folders}")
  string(REPLACE "," ";" allowed "${allowed}")
  list(JOIN allowed ", " allowed_text)
  foreach(dir ${folders})
    file(GLOB files ${SOURCE_DIR}/src/${dir}/*.cpp ${SOURCE_DIR}/src/${dir}/*.hpp)
    foreach(file ${files})
      get_filename_component(base ${file} NAME)
      set(public_header FALSE)
      if(base MATCHES "\\.hpp$" AND NOT base MATCHES "_internal\\.hpp$")
        set(public_header TRUE)
      endif()
      file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      foreach(inc ${includes})
        if(inc MATCHES "include[ \t]*\"([^\"]+)\"")
          set(path ${CMAKE_MATCH_1})
          get_filename_component(folder ${path} DIRECTORY)
          if(folder STREQUAL "")
            continue()
          endif()
          if(NOT folder IN_LIST allowed)
            if(DEFINED owner_${folder})
              report(${file} "\"${path}\"" "${path}"
                     "${layer} may include only ${allowed_text} (CONTRIBUTING.md, Layout)")
            endif()
          elseif(path MATCHES "_internal\\.hpp$" AND NOT folder IN_LIST folders)
            report(${file} "\"${path}\"" "${path}" "an internal header is for its own layer only")
          endif()
        elseif(inc MATCHES "include[ \t]*<([^>]+)>")
          set(path ${CMAKE_MATCH_1})
          if(game AND path MATCHES "${game_streams}")
            report(${file} "<${path}>" "<${path}>"
                   "game code reads files through platform/files.hpp (CONTRIBUTING.md, Layout)")
          endif()
          if(NOT game AND NOT public_header)
            continue()
          endif()
          foreach(entry ${backend_libraries})
            string(FIND "${entry}" "=" eq)
            string(SUBSTRING "${entry}" 0 ${eq} library)
            math(EXPR eq "${eq} + 1")
            string(SUBSTRING "${entry}" ${eq} -1 pattern)
            if(path MATCHES "${pattern}")
              if(game)
                set(why "game code reaches ${library} only through the platform's interfaces")
              else()
                set(why "a public header may not need ${library}, which its layer links privately")
              endif()
              report(${file} "<${path}>" "<${path}>" "${why} (CONTRIBUTING.md, Layout)")
            endif()
          endforeach()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(problems)
  foreach(p ${problems})
    message("${p}")
  endforeach()
  list(LENGTH problems n)
  message(FATAL_ERROR "layer check: ${n} include(s) break the layering")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
