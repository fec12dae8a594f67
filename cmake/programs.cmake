# How the programs are made from the lists of cmake/sources.cmake: the program
# above the seam (solvinter_core, programSources) over one backend. A backend
# is a folder of platform/ with its source list and one AddBackend line in its
# build's CMakeLists.txt, over the platform services that AddPlatformServices
# makes; AddProgram then declares the program from the backend's name and its
# entry. Every build (Linux, MinGW-w64, Emscripten) goes through these three.

# AddPlatformServices(<library> <sources>...): the services a backend builds
# on, as a static library (the programs take from it only what they call):
# at least platformSharedSources, with the music's Vorbis decoder, Debian's
# single-file stb_vorbis (fixed by UseFixedStbVorbis, cmake/stb_vorbis_fixed.cmake)
# compiled as part of our code. Its own warnings are not ours to fix, nor its
# left shifts of negative values and out-of-range float-to-int conversions on
# hostile headers (see tests/fuzz_music/CMakeLists.txt); it relies on signed
# arithmetic wrapping (a 31-bit codeword mask), which -fwrapv makes defined.
function(AddPlatformServices library)
  add_library(${library} STATIC ${ARGN})
  target_include_directories(${library} PUBLIC ${PROJECT_SOURCE_DIR})
  target_include_directories(${library} SYSTEM PRIVATE ${STB_VORBIS_INCLUDE_DIR})
  set_source_files_properties(${PROJECT_SOURCE_DIR}/platform/shared/stb_vorbis_build.c
    PROPERTIES COMPILE_OPTIONS
    "-w;-fwrapv;$<$<BOOL:${SOLVINTER_SANITIZE}>:-fno-sanitize=shift-base,float-cast-overflow>")
endfunction()

# AddBackend(<backend> SOURCES <sources>... LIBRARIES <libraries>...):
# platform_<backend>, the backend's own code, linked whole into whatever uses
# it (an object library: the page's callbacks and the system's entries are
# called from outside, so none of its files may be left out), over its
# services and the system libraries it names.
function(AddBackend backend)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  add_library(platform_${backend} OBJECT ${arg_SOURCES})
  target_include_directories(platform_${backend} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(platform_${backend} PUBLIC ${arg_LIBRARIES})
endfunction()

# AddProgram(<target> BACKEND <backend> ENTRY <sources>... [LIBRARIES <libraries>...]):
# the program, the program above the seam over platform_<backend>, entered
# through the ENTRY sources, in the build's top folder. On Windows it is a
# window program (WinMain, no console).
function(AddProgram target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BACKEND" "ENTRY;LIBRARIES")
  if(arg_BACKEND STREQUAL "win32")
    add_executable(${target} WIN32 ${arg_ENTRY})
  else()
    add_executable(${target} ${arg_ENTRY})
  endif()
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} solvinter_core platform_${arg_BACKEND})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
