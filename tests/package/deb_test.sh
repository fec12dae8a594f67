#!/bin/bash
# The Debian package from end to end, on this machine: cpack builds it,
# lintian finds no error in it, apt installs it, the installed desktop entry
# validates and names the window's class, its categories and the package's
# section agree, the AppStream data validates, the launcher on a user's PATH
# (/usr/games) starts the scene under Xvfb from an unrelated folder with its
# pictures and music found, and apt-get remove takes every file of it away
# again.
#
# usage: deb_test.sh BUILD_DIR
# Needs root (or sudo without a password) to install; exit 77 means skipped.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/x_session.sh"

buildDir=${1:?build dir}
workDir=$(mktemp -d "${TMPDIR:-/tmp}/solvinter-deb.XXXXXX")
installedByUs=""
sudo=""

Apt() {
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"
}

CleanUpAtExit
CleanUpMore() {
    [ -n "$installedByUs" ] && Apt remove solvinter >/dev/null 2>&1
}

ReportMore() {
    [ -s "$workDir/install.log" ] && { echo "--- install.log:"; tail -n 30 "$workDir/install.log"; }
    return 0
}

PackageStatus() {
    dpkg-query -W -f='${db:Status-Abbrev}' solvinter 2>/dev/null
}

if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || Skip "installing a package needs root or sudo without a password"
    sudo="sudo -n"
fi
case $(PackageStatus) in
i*) Skip "a solvinter package is installed already; this test will not replace it" ;;
esac
for tool in cpack lintian desktop-file-validate appstreamcli Xvfb xdotool xprop xwininfo import convert; do
    command -v "$tool" >/dev/null || Fail "$tool is missing (scripts/install-deps.sh installs it)"
done

# ---------------------------------------------------------------------------
# Build and inspect the package

cpack --config "$buildDir/CPackConfig.cmake" -G DEB -B "$workDir/out" >"$workDir/cpack.log" 2>&1 \
    || { cat "$workDir/cpack.log"; Fail "cpack could not build the package"; }
deb=$(ls "$workDir"/out/solvinter_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || Fail "cpack made no solvinter_*.deb"
echo "measured: package $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Every library the program links must be named by a dependency, whichever
# those are: that is what the package's dependencies are computed from.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
dependNames=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g')
program="$workDir/unpacked/usr/lib/solvinter/solvinter"
dpkg-deb -x "$deb" "$workDir/unpacked"
[ -x "$program" ] || Fail "the package holds no program at /usr/lib/solvinter/solvinter"
for soname in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
    library=$(ldconfig -p | awk -v s="$soname" '$1 == s && /x86-64/ { print $NF; exit }')
    [ -n "$library" ] || continue
    owner=$(dpkg -S "$(readlink -f "$library")" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] || owner=$(dpkg -S "$library" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] || continue
    grep -qxF "$owner" <<<"$dependNames" \
        || Fail "the program links $soname (package $owner), which Depends does not name"
done
grep -qxF fonts-liberation2 <<<"$dependNames" || Fail "Depends does not name fonts-liberation2"

lintian "$deb" >"$workDir/lintian.log" 2>&1
grep -v 'running with root privileges' "$workDir/lintian.log" | sed 's/^/lintian: /'
grep -q '^E: ' "$workDir/lintian.log" && Fail "lintian reports errors"

# ---------------------------------------------------------------------------
# Install

Apt install "$deb" >"$workDir/install.log" 2>&1 || Fail "apt-get install of the package failed"
installedByUs=yes
dpkg -L solvinter | sort >"$workDir/files"
# Debian puts /usr/games on users' PATH (not on root's).
export PATH="$PATH:/usr/games"
[ "$(command -v solvinter)" = /usr/games/solvinter ] || Fail "the launcher is not installed as /usr/games/solvinter"
entry=/usr/share/applications/solvinter.desktop
desktop-file-validate "$entry" || Fail "desktop-file-validate rejects $entry"
section=$(dpkg-query -W -f='${Section}' solvinter)
grep -q "^Categories=Game;" "$entry" && [ "$section" = games ] \
    || Fail "the desktop entry's categories and the package's section ($section) disagree"
metainfo=/usr/share/metainfo/org.example.solvinter.metainfo.xml
[ -s "$metainfo" ] || Fail "no AppStream data at $metainfo"
appstreamcli validate --no-net "$metainfo" || Fail "appstreamcli rejects $metainfo"
for icon in 48x48/apps/solvinter.png 128x128/apps/solvinter.png 256x256/apps/solvinter.png scalable/apps/solvinter.svg; do
    [ -s "/usr/share/icons/hicolor/$icon" ] || Fail "icon $icon is not installed"
done

# ---------------------------------------------------------------------------
# Start the scene from an unrelated folder

# The scene is drawn once the plain loading screen (pixel spread under 0.1)
# has given way to the picture; a failed picture stops start-up at its
# "Error" box before that.
SceneDrawn() {
    BoxId Error >/dev/null && Fail "an \"Error\" box appeared: the installed program did not find its data"
    ShotShowsScene "$sceneId" "$workDir/scene.png"
}

StartXvfb 1024x768

mkdir "$workDir/elsewhere"
LaunchIn "$workDir/elsewhere" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$workDir/sound.raw" solvinter

AnswerBox "FullScreen?" Escape
sceneId=$(WaitForWindow '^Solvinter!$' 15) || Fail "no \"Solvinter!\" window after answering No"
wmClass=$(xprop -id "$sceneId" WM_CLASS | sed -n 's/.*= "\([^"]*\)", "\([^"]*\)"/\2/p')
startupClass=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ "$wmClass" = "$startupClass" ] || Fail "the window's class is \"$wmClass\", the entry says \"$startupClass\""
PollWhileRunning "$(Patient 30)" 10 SceneDrawn || Fail "the scene was not drawn within $(Patient 30) s (pixel spread ${spread:-none})"
echo "measured: scene drawn from $workDir/elsewhere (pixel spread $spread), window class \"$wmClass\""

# The music plays: the disk audio driver writes what is mixed, and silence
# is all zeros.
SoundWritten() { [ "$(tr -d '\000' <"$workDir/sound.raw" 2>/dev/null | head -c 4096 | wc -c)" -gt 0 ]; }
PollWhileRunning "$(Patient 5)" 10 SoundWritten ||
    Fail "the sound output is silent: the music was not found or not played"
echo "measured: sound output $(stat -c %s "$workDir/sound.raw") bytes, not silent"

HoldKey "$sceneId" Escape
WaitForProgramEnd 10 || Fail "the program is still running 10 s after Escape"
[ "$programStatus" = 0 ] || Fail "exit status $programStatus after Escape, expected 0"

# ---------------------------------------------------------------------------
# Remove: nothing of the package may stay behind

Apt remove solvinter >>"$workDir/install.log" 2>&1 || Fail "apt-get remove failed"
installedByUs=""
case $(PackageStatus) in
i* | ?i* | ?c*) Fail "dpkg still lists the package after removal: $(PackageStatus)" ;;
esac
left=""
while read -r path; do
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        # Shared folders (/usr/share/icons/...) stay; the package's own go.
        case $path in */solvinter) left="$left $path" ;; esac
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left="$left $path"
    fi
done <"$workDir/files"
[ -z "$left" ] || Fail "left behind after apt-get remove:$left"
echo "PASS"
