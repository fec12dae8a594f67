#!/usr/bin/env bash
# Installs the Debian packages that building and running the program need;
# with --test, also what the tests need (GoogleTest, OSMesa, the content
# generators' libraries, X servers and the tools that drive them, the package
# checks, clang's fuzzer runtime, valgrind, MinGW-w64 and Wine, Emscripten
# with Chromium and Firefox ESR).
# Idempotent: asks apt only for what is missing, so a second run is quick.
#
# usage: install-deps.sh [--test]
set -euo pipefail

runPackages=(
  # toolchain
  cmake g++ pkg-config
  # the program: window, GL, input, sound, fonts, pictures, glyph outlines,
  # the window's icon (zlib)
  libsdl2-dev libstb-dev libglu1-mesa-dev libgl-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  libturbojpeg0-dev libpolyclipping-dev zlib1g-dev
  # the .deb (cpack asks dpkg-shlibdeps for its dependencies)
  dpkg-dev
)

testPackages=(
  libgtest-dev
  # headless rendering for the tests
  libosmesa6-dev
  # content generators
  libvorbis-dev libogg-dev
  # the package's checks: lintian, the desktop entry, hardening, AppStream
  lintian desktop-file-utils devscripts appstream
  # end-to-end tests: a display, a window manager and tools to drive them
  xvfb xauth openbox wmctrl xdotool x11-utils imagemagick
  # ...and a real mode switch: Xorg on a dummy video card, xrandr to watch it
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  # picture tests write CMYK fixtures with libjpeg
  libjpeg62-turbo-dev
  # fuzzing (scripts/fuzz.sh): clang with its libFuzzer runtime
  clang libclang-rt-14-dev
  # the style check: every C and C++ source as clang-format writes it
  clang-format git
  # reliability tests: sounds for the bad-input table, memcheck
  sox libsox-fmt-base valgrind
  # the Windows program: MinGW-w64 cross build (stb_vorbis compiled in), Wine to test it
  g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 wine wine64
  # the browser build (Emscripten) and its tests: headless Chromium driven
  # over the DevTools protocol, and Firefox ESR on Xvfb over WebDriver BiDi,
  # from Debian's Python
  emscripten chromium firefox-esr python3 python3-websocket
  # the site's precompressed copies (.br beside .gz) for hosts that serve them
  brotli
)

packages=("${runPackages[@]}")
case "${1:-}" in
"") ;;
--test) packages+=("${testPackages[@]}") ;;
*)
  echo "usage: install-deps.sh [--test]" >&2
  exit 2
  ;;
esac

source "$(dirname "$0")/lib/apt.sh"
InstallMissingPackages "${packages[@]}"
