#!/usr/bin/env bash
# Builds the Windows program, build-win/solvinter.exe, with MinGW-w64:
# installs the cross compiler and stb_vorbis when missing, configures
# build-win/ with cmake/mingw-w64.cmake and builds. Checks that the .exe
# imports only DLLs that ship with Windows.
#   scripts/build-windows.sh [--year NNNN]
# --year builds the greeting for that year (its tables written by
# make_year_mesh, built for this machine first); without it, the committed year.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/year_option.sh
TakeYearOption "$@"

packages=(g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 libstb-dev cmake)
# What make_year_mesh needs to be built and run here.
[ -n "$year" ] && packages+=(g++ pkg-config libfreetype-dev libpolyclipping-dev libglu1-mesa-dev fonts-dejavu-core)
source scripts/lib/apt.sh
InstallMissingPackages --quiet "${packages[@]}"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DSOLVINTER_YEAR="$year" "${launcher[@]}" "${remainingArguments[@]}" >/dev/null
cmake --build build-win -j"$(nproc)"

# Only system DLLs: a MinGW runtime DLL here would make the .exe fail to start
# on a machine without the compiler.
allowed='^(KERNEL32|USER32|GDI32|OPENGL32|GLU32|OLE32|OLEAUT32|WINMM|msvcrt)\.dll$'
imports=$(x86_64-w64-mingw32-objdump -p build-win/solvinter.exe | awk '/DLL Name:/ { print $3 }')
unexpected=$(echo "$imports" | grep -Eiv "$allowed" || true)
if [ -n "$unexpected" ]; then
  echo "build-win/solvinter.exe imports DLLs that do not ship with Windows:" >&2
  echo "$unexpected" >&2
  exit 1
fi
echo "build-win/solvinter.exe imports: $(echo "$imports" | tr '\n' ' ')"
# The application manifest (packaging/windows/solvinter.manifest) is
# embedded: the resource directory has a type 24 (RT_MANIFEST) entry.
x86_64-w64-mingw32-objdump -p build-win/solvinter.exe |
  sed -n '/The .rsrc Resource Directory section/,$p' | grep -q '^0[0-9a-f]*   Entry: ID: 0x000018,' || {
  echo "build-win/solvinter.exe has no application manifest" >&2
  exit 1
}
