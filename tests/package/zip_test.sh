#!/bin/bash
# The Windows zip: cpack makes it from the MinGW-w64 build in build-win/, it
# holds exactly the program, data/, README.txt, LICENSE.txt and the
# third-party notices, the program carries our icon and version (with its
# copyright) as resources, and the program unpacked to an empty folder
# starts under Wine inside Xvfb, draws the scene and ends on Escape with 0.
#
# usage: zip_test.sh SOURCE_DIR
# Exit 77 (skipped) when build-win/solvinter.exe has not been built
# (bash scripts/build-windows.sh builds it).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/x_session.sh"

sourceDir=${1:?source dir}
buildWin="$sourceDir/build-win"
workDir=$(mktemp -d "${TMPDIR:-/tmp}/solvinter-zip.XXXXXX")
wineStarted=""

if [ ! -f "$buildWin/solvinter.exe" ] || [ ! -f "$buildWin/CPackConfig.cmake" ]; then
    rm -rf "$workDir"
    Skip "build-win/solvinter.exe has not been built (bash scripts/build-windows.sh)"
fi

export HOME="$workDir/home"          # keeps wineboot's menu entries out of the real home
UseWinePrefix "$workDir/prefix"
# Wine's windows take keys sent to them without the keyboard focus.
keyRoute=window

CleanUpAtExit
CleanUpMore() {
    [ -n "$wineStarted" ] && StopWineServer
}

for tool in cpack wine wineboot wineserver Xvfb xdotool import convert od; do
    command -v "$tool" >/dev/null || Fail "$tool is missing (scripts/install-deps.sh installs it)"
done

# ---------------------------------------------------------------------------
# Build the zip and look inside

cpack --config "$buildWin/CPackConfig.cmake" -G ZIP -B "$workDir/out" >"$workDir/cpack.log" 2>&1 \
    || { cat "$workDir/cpack.log"; Fail "cpack could not build the zip"; }
zip=$(ls "$workDir"/out/solvinter-*-win64.zip 2>/dev/null | head -n 1)
[ -n "$zip" ] || Fail "cpack made no solvinter-*-win64.zip"
top=$(basename "$zip" .zip)
echo "measured: $(basename "$zip"), $(stat -c %s "$zip") bytes"

mkdir "$workDir/unpacked"
(cd "$workDir/unpacked" && cmake -E tar xf "$zip") || Fail "the zip does not unpack"
(cd "$workDir/unpacked" && find . -type f | sed 's|^\./||' | sort) >"$workDir/actual"
{
    echo "$top/README.txt"
    echo "$top/LICENSE.txt"
    echo "$top/THIRD-PARTY-NOTICES.txt"
    echo "$top/solvinter.exe"
    (cd "$sourceDir" && find data -type f | sed "s|^|$top/|")
} | sort >"$workDir/expected"
diff -u "$workDir/expected" "$workDir/actual" >"$workDir/diff" \
    || { cat "$workDir/diff"; Fail "the zip does not hold exactly the program, data/, README.txt and the licence files"; }
for file in $(cd "$sourceDir" && find data -type f); do
    cmp -s "$sourceDir/$file" "$workDir/unpacked/$top/$file" || Fail "$file in the zip differs from the source"
done
for text in README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    grep -q $'\r$' "$workDir/unpacked/$top/$text" || Fail "$text does not have Windows line ends"
done

# The whole 256-pixel icon is inside the program, and the version block names it.
Hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }
program="$workDir/unpacked/$top/solvinter.exe"
grep -qF "$(Hex "$sourceDir/packaging/icons/solvinter-256.png")" <(Hex "$program") \
    || Fail "solvinter.exe does not carry the icon"
strings -el "$program" | grep -qx "solvinter.exe" || Fail "solvinter.exe has no version block"
strings -el "$program" | grep -q "^Copyright (c) 2026 the Solvinter developers" \
    || Fail "solvinter.exe's version block has no LegalCopyright"

# ---------------------------------------------------------------------------
# Run it under Wine from the unpacked folder

StartXvfb 1024x768

# No sound card here: ALSA's null device lets waveOut open.
mkdir -p "$HOME"
UseSoundDevice null
wineStarted=yes
MakeWinePrefix

# The program is a Windows one: its stage log by a Windows path (Z: is /).
programStageLog="Z:$workDir/stage.log"
LaunchIn "$workDir/unpacked/$top" wine solvinter.exe

# The first start in a fresh prefix is slow.
WaitForBox "FullScreen?" 60 >/dev/null || Fail "no \"FullScreen?\" box appeared"
AnswerBox "FullScreen?" n
sceneId=$(WaitForVisibleWindow '^Solvinter!$' 30) || Fail "no \"Solvinter!\" window after answering No"

SceneDrawn() {
    BoxId Error >/dev/null && Fail "an \"Error\" box appeared: the program did not find its data"
    ShotShowsScene "$sceneId" "$workDir/scene.png"
}
spread=""
if ! PollWhileRunning "$(Patient 30)" 5 SceneDrawn; then
    kill -0 "$programPid" 2>/dev/null || Fail "the program ended before drawing the scene"
    Fail "the scene was not drawn within $(Patient 30) s (pixel spread ${spread:-none})"
fi
echo "measured: scene drawn under Wine from the unpacked zip (pixel spread $spread)"

# Held until taken: a press and release with no frame between are never seen.
HoldKey "$sceneId" Escape
WaitForProgramEnd 15 || Fail "the program is still running 15 s after Escape"
[ "$programStatus" = 0 ] || Fail "exit status $programStatus after Escape, expected 0"
echo "PASS"
