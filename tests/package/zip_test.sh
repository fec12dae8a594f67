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
export WINEPREFIX="$workDir/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

CleanUpAtExit programPid
CleanUpMore() {
    [ -n "$wineStarted" ] && wineserver -k >/dev/null 2>&1
}

Fail() {
    echo "FAIL: $*"
    [ -s "$workDir/program.log" ] && { echo "--- program output:"; tail -n 30 "$workDir/program.log"; }
    exit 1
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

StartXvfbAnyDisplay 1024x768 || Fail "Xvfb did not start"

# No sound card here: ALSA's null device lets waveOut open.
mkdir -p "$HOME"
echo 'pcm.!default { type null }' >"$HOME/.asoundrc"
wineStarted=yes
wineboot -i >/dev/null 2>&1 && wineserver -w || Fail "wineboot could not make a prefix"

(cd "$workDir/unpacked/$top" && exec wine solvinter.exe) >"$workDir/program.log" 2>&1 &
programPid=$!

box=$(WaitForVisibleWindow '^FullScreen\?$' 60) || Fail "no \"FullScreen?\" box appeared"
sleep 0.1
xdotool key --window "$box" n 2>/dev/null
sceneId=$(WaitForVisibleWindow '^Solvinter!$' 30) || Fail "no \"Solvinter!\" window after answering No"

SceneDrawn() {
    VisibleWindowId '^Error$' >/dev/null && Fail "an \"Error\" box appeared: the program did not find its data"
    import -window "$sceneId" "$workDir/scene.png" 2>/dev/null && ShowsScene "$workDir/scene.png"
}
spread=""
if ! PollWhileRunning 30 5 SceneDrawn; then
    kill -0 "$programPid" 2>/dev/null || Fail "the program ended before drawing the scene"
    Fail "the scene was not drawn within 30 s (pixel spread ${spread:-none})"
fi
echo "measured: scene drawn under Wine from the unpacked zip (pixel spread $spread)"

# Held for a while: a press and release with no frame between are never seen.
xdotool keydown --window "$sceneId" Escape 2>/dev/null
sleep 0.3
xdotool keyup --window "$sceneId" Escape 2>/dev/null
WaitForProgramEnd 15 || Fail "the program is still running 15 s after Escape"
[ "$programStatus" = 0 ] || Fail "exit status $programStatus after Escape, expected 0"
echo "PASS"
