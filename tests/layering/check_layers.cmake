# Fails when a source file includes a layer above its own. Run as
#   cmake -DSOURCE_DIR=<repository root> -P check_layers.cmake
# Layers, lowest first, and the folders each may include:
#   platform/  platform/ only (the program's entry, ProgramMain, is declared in
#              platform/platform.h, so the backends' entries need nothing above)
#   core/      core/ and platform/platform.h
#   assets/    core/, assets/ and platform/platform.h
#   scene/     core/, assets/, scene/ and platform/platform.h
#   app/       everything below: core/, assets/, scene/, app/, platform/
# tools/ and tests/ may include anything. Only quoted includes that name one of
# these folders are checked; the system's headers (<...>) are checked only for
# the window systems that must stay behind the seam.
cmake_minimum_required(VERSION 3.16)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers.cmake: pass -DSOURCE_DIR=<repository root>")
endif()

set(layers platform core assets scene app)
set(allowed_platform "^platform/")
set(allowed_core "^(core/|platform/platform\\.h$)")
set(allowed_assets "^(core/|assets/|platform/platform\\.h$)")
set(allowed_scene "^(core/|assets/|scene/|platform/platform\\.h$)")
set(allowed_app "^(core|assets|scene|app|platform)/")
# Quoted includes that name a folder of ours; others ("stb_vorbis.h") are not checked.
set(ourFolders "^(platform|core|assets|scene|app|tools|tests)/")
# Window-system headers that only platform/ may include.
set(windowSystemHeaders "^(SDL|X11/|windows\\.h|emscripten)")

set(violations "")
foreach(layer ${layers})
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.c)
  foreach(file ${files})
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${includes})
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(included ${CMAKE_MATCH_1})
        if(NOT included MATCHES "${ourFolders}")
          continue()
        endif()
        if(NOT included MATCHES "${allowed_${layer}}")
          list(APPEND violations "${file} includes ${included}")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(included ${CMAKE_MATCH_1})
        if(NOT layer STREQUAL "platform" AND included MATCHES "${windowSystemHeaders}")
          list(APPEND violations "${file} includes <${included}>, which stays behind platform/")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes of a layer above the file's own:\n  ${text}")
endif()
message(STATUS "Layering: every include points to the file's own layer or one below")
