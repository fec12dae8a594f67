# The year the greeting shows. Left unset, the program is built with the
# committed tables, scene/year_mesh_tables.cpp. -DSOLVINTER_YEAR=NNNN builds it
# with that year's tables instead, written during the build by make_year_mesh
# built for this machine first (tools/make_year_mesh/host), so the same works
# when the program is cross-built for Windows or the browser.
set(SOLVINTER_YEAR "" CACHE STRING "The year the greeting shows, four digits; empty for the committed tables")

# Marks the generated tables as made by the build in every directory that
# compiles them, and makes those targets wait for them.
function(DependOnYearTables directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    if(sources AND yearTablesSource IN_LIST sources)
      set_source_files_properties(${yearTablesSource} TARGET_DIRECTORY ${target} PROPERTIES GENERATED ON)
      add_dependencies(${target} year_mesh_tables)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    DependOnYearTables(${subdirectory})
  endforeach()
endfunction()

if(NOT SOLVINTER_YEAR STREQUAL "")
  if(NOT SOLVINTER_YEAR MATCHES "^[0-9][0-9][0-9][0-9]$")
    message(FATAL_ERROR "SOLVINTER_YEAR is '${SOLVINTER_YEAR}': give four digits 0-9, such as 2028")
  endif()
  if(CMAKE_VERSION VERSION_LESS 3.19)
    message(FATAL_ERROR "SOLVINTER_YEAR needs CMake 3.19 or later (this is ${CMAKE_VERSION})")
  endif()
  include(ExternalProject)
  set(yearToolDir ${CMAKE_BINARY_DIR}/year-tool)
  set(yearTool ${yearToolDir}/make_year_mesh)
  # Configured without the cross toolchain, so it builds for this machine;
  # built at every build, so it follows its sources.
  ExternalProject_Add(year_mesh_tool
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/make_year_mesh/host
    BINARY_DIR ${yearToolDir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${yearTool})
  # The year is in the file's name, so that another year is another file
  # whatever the generator tracks.
  set(yearTablesSource ${CMAKE_BINARY_DIR}/generated/year_mesh_tables_${SOLVINTER_YEAR}.cpp)
  add_custom_command(OUTPUT ${yearTablesSource}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${yearTool} --year ${SOLVINTER_YEAR} ${yearTablesSource}
    DEPENDS year_mesh_tool ${yearTool}
    COMMENT "Writing the year model tables for ${SOLVINTER_YEAR}"
    VERBATIM)
  add_custom_target(year_mesh_tables DEPENDS ${yearTablesSource})
  set(committedTables ${PROJECT_SOURCE_DIR}/scene/year_mesh_tables.cpp)
  foreach(sourceList sceneSources programSources)
    list(FIND ${sourceList} ${committedTables} at)
    if(at GREATER_EQUAL 0)
      list(REMOVE_AT ${sourceList} ${at})
      list(INSERT ${sourceList} ${at} ${yearTablesSource})
    endif()
  endforeach()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL DependOnYearTables ${PROJECT_SOURCE_DIR})
  message(STATUS "The greeting shows the year ${SOLVINTER_YEAR}")
endif()
