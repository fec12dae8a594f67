#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: asks apt only for what is missing, so a second run is quick.
set -euo pipefail

packages=(
  # toolchain and tests
  cmake g++ pkg-config libgtest-dev
  # the program: window, GL, input, sound, fonts, pictures
  libsdl2-dev libsdl2-mixer-dev libglu1-mesa-dev libgl-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  libturbojpeg0-dev
  # headless rendering for the tests
  libosmesa6-dev
  # content generators
  libvorbis-dev libogg-dev libpolyclipping-dev
  # end-to-end tests: a display, a window manager and tools to drive them
  xvfb xauth openbox wmctrl xdotool x11-utils imagemagick
  # ...and a real mode switch: Xorg on a dummy video card, xrandr to watch it
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
