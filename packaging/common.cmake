# What the Linux and the Windows package say about themselves; included by
# linux.cmake and windows.cmake before include(CPack).
set(CPACK_PACKAGE_NAME solvinter)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR "Solvinter developers")
set(SOLVINTER_MAINTAINER "Solvinter developers <solvinter@example.org>"
  CACHE STRING "Name and address of the packages' maintainer")
set(CPACK_PACKAGE_CONTACT "${SOLVINTER_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated New Year greeting with snow and music")
set(CPACK_PACKAGE_DESCRIPTION
  "Solvinter shows a New Year greeting scene in OpenGL: a night landscape, a
mirror-metal year hung with icicles that sways in front of it, eight lines of
Russian verse in extruded 3-D letters, falling snow and looping music.
Escape quits, Enter switches between full screen and a window, F shows the
frame rate.")
