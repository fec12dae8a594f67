# Installing on Linux and the Debian package.
#
#   games/solvinter               launcher: runs the program from share/solvinter
#   lib/solvinter/solvinter       the program (a private executable)
#   share/solvinter/solvinter     link to it, next to data/ (the working folder)
#   share/solvinter/data/         pictures and music
#   share/applications/solvinter.desktop
#   share/metainfo/org.example.solvinter.metainfo.xml   for software centres (AppStream)
#   share/icons/hicolor/{48x48,128x128,256x256,scalable}/apps/solvinter.*
#   share/man/man6/solvinter.6.gz, share/doc/solvinter/{copyright,changelog.gz}
#
# The program lives in lib/ rather than share/ because share/ is for files
# that do not depend on the architecture (Debian's lintian rejects an ELF
# file there); the link keeps "cd share/solvinter && ./solvinter" working.
# Included from the root CMakeLists.txt after the program's target exists.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(packagingDir ${CMAKE_CURRENT_LIST_DIR}/linux)
set(packagingBinaryDir ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS solvinter RUNTIME DESTINATION lib/solvinter)
# In games/, where Debian keeps games: the desktop entry files it under Game,
# and the package's section is games.
install(PROGRAMS ${packagingDir}/solvinter.sh DESTINATION games RENAME solvinter)
file(MAKE_DIRECTORY ${packagingBinaryDir})
file(CREATE_LINK ../../lib/solvinter/solvinter ${packagingBinaryDir}/solvinter SYMBOLIC)
install(FILES ${packagingBinaryDir}/solvinter DESTINATION share/solvinter)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data DESTINATION share/solvinter)
install(FILES ${packagingDir}/solvinter.desktop DESTINATION share/applications)
install(FILES ${packagingDir}/org.example.solvinter.metainfo.xml DESTINATION share/metainfo)
foreach(size 48 128 256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/solvinter-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME solvinter.png)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/solvinter.svg DESTINATION share/icons/hicolor/scalable/apps)

# Debian wants the manual page and the changelog compressed with gzip -n
# (no name or time stamp inside, so the package is reproducible).
set(compressedDocs)
foreach(doc solvinter.6 changelog)
  add_custom_command(OUTPUT ${packagingBinaryDir}/${doc}.gz
    COMMAND gzip -9 -n -c ${packagingDir}/${doc} > ${packagingBinaryDir}/${doc}.gz
    DEPENDS ${packagingDir}/${doc} VERBATIM)
  list(APPEND compressedDocs ${packagingBinaryDir}/${doc}.gz)
endforeach()
add_custom_target(packaging_docs ALL DEPENDS ${compressedDocs})
install(FILES ${packagingBinaryDir}/solvinter.6.gz DESTINATION share/man/man6)
install(FILES ${packagingBinaryDir}/changelog.gz ${packagingDir}/copyright DESTINATION share/doc/solvinter)

# Hardening, as Debian's dpkg-buildflags gives it with hardening=+all
# (position-independent executable, stack protector, _FORTIFY_SOURCE with
# optimisation, full RELRO with immediate binding) and the control-flow and
# stack-clash protection newer Debian releases add, for the program and every
# library of ours linked into it. The prefix maps keep the build's folders
# out of the program, so that two builds in different folders are identical.
if(NOT SOLVINTER_SANITIZE)
  foreach(target solvinter solvinter_command_line solvinter_core platform_sdl platform_common)
    target_compile_options(${target} PRIVATE
      -fPIE -fstack-protector-strong -fstack-clash-protection -fcf-protection
      -Wformat -Werror=format-security $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>
      -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
  endforeach()
  target_link_options(solvinter PRIVATE -pie -Wl,-z,relro -Wl,-z,now)
endif()

# Reproducible packages: every time stamp in the .deb is SOURCE_DATE_EPOCH,
# taken from the last commit's date when it is not set (cpack reads it when
# it runs, through this file).
set(CPACK_PROJECT_CONFIG_FILE ${packagingBinaryDir}/cpack_project_config.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "\
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C \"${PROJECT_SOURCE_DIR}\" log -1 --format=%ct
    OUTPUT_VARIABLE commitTime OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(commitTime)
    set(ENV{SOURCE_DATE_EPOCH} \"\${commitTime}\")
  endif()
endif()
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The desktop entry's categories (Game;Amusement) and the AppStream data say
# the same.
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SOLVINTER_MAINTAINER}")
# The libraries come from what the program really links (dpkg-shlibdeps);
# the font is found through fontconfig at run time, so no linker sees it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation2)
include(CPack)
