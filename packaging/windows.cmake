# The Windows zip (cpack -G ZIP in the MinGW-w64 build folder):
#   solvinter-<version>-win64/solvinter.exe   with our icon as its file icon
#   solvinter-<version>-win64/data/           pictures and music
#   solvinter-<version>-win64/README.txt      how to run it (CRLF line ends)
#   solvinter-<version>-win64/LICENSE.txt     the project's licence (CRLF)
#   solvinter-<version>-win64/THIRD-PARTY-NOTICES.txt  the parts the .exe carries (CRLF)
# The window class keeps the system's icon; only Explorer, the zip's viewer
# and shortcuts show ours.
#
# Included from the top of the root CMakeLists.txt in every build and does
# nothing outside Windows. The program's target is made later (in
# platform/win32), so the root calls AddWindowsProgramToPackage once it exists.
if(NOT WIN32)
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
enable_language(RC)

set(windowsPackagingDir ${CMAKE_CURRENT_LIST_DIR}/windows)
set(windowsPackagingBinaryDir ${CMAKE_BINARY_DIR}/packaging)
set(iconFile ${CMAKE_CURRENT_LIST_DIR}/icons/solvinter.ico)
set(manifestFile ${windowsPackagingDir}/solvinter.manifest)
string(REPLACE "." "," versionCommas "${CPACK_PACKAGE_VERSION},0")
configure_file(${windowsPackagingDir}/solvinter.rc.in ${windowsPackagingBinaryDir}/solvinter.rc @ONLY)

# Notepad before Windows 10 shows a file with bare LF line ends as one line.
function(WriteWithWindowsLineEnds source target)
  file(READ ${source} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${windowsPackagingBinaryDir}/${target} "${text}")
  install(FILES ${windowsPackagingBinaryDir}/${target} DESTINATION .)
endfunction()
WriteWithWindowsLineEnds(${windowsPackagingDir}/README.txt README.txt)
WriteWithWindowsLineEnds(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
WriteWithWindowsLineEnds(${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt THIRD-PARTY-NOTICES.txt)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/data DESTINATION .)

function(AddWindowsProgramToPackage)
  if(NOT TARGET solvinter)
    message(WARNING "packaging/windows.cmake: no solvinter target, the zip will lack the program")
    return()
  endif()
  target_sources(solvinter PRIVATE ${windowsPackagingBinaryDir}/solvinter.rc)
  # windres reads the manifest: a change to it rebuilds the resources.
  set_source_files_properties(${windowsPackagingBinaryDir}/solvinter.rc PROPERTIES
    OBJECT_DEPENDS ${manifestFile})
  install(TARGETS solvinter RUNTIME DESTINATION .)
endfunction()

set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
