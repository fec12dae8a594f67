#!/bin/bash
# End-to-end scenarios of the Windows program, solvinter.exe, under Wine
# inside Xvfb. Each run starts its own Xvfb and its own wineserver on a
# shared Wine prefix in a temporary folder, with a temporary HOME; it answers
# the program's message boxes with xdotool, reads their words with the
# helper box_text.exe, and checks screenshots, the window title and the exit
# status. Everything started here is stopped on exit by its process id or by
# its prefix, however the run ends. The helpers are tests/lib/x_session.sh.
#
# usage: run_wine_scenario.sh SCENARIO WINDOWS_BUILD LINUX_PROGRAM SOURCE_DIR OUTPUT_DIR
#   SCENARIO: backend | windowed | virtual-desktop-fullscreen | no-data | sound-null-device |
#             no-sound-device | same-scene-as-linux | huge-picture | foreign-folder | high-dpi |
#             music-files |
#             switch-soak | remove-prefix
#   WINDOWS_BUILD: the folder with solvinter.exe, box_text.exe and backend_tests.exe
#   LINUX_PROGRAM: the Linux build of the program (same-scene-as-linux)
# Exit status 77 means skipped: the Windows build or Wine is missing.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/x_session.sh"

scenario=${1:?scenario}
windowsBuild=${2:?windows build folder}
linuxProgram=${3:?linux program}
sourceDir=${4:?source dir}
outputDir=${5:?output dir}

[ -d "$windowsBuild" ] && windowsBuild=$(cd "$windowsBuild" && pwd)
program="$windowsBuild/solvinter.exe"
boxText="$windowsBuild/box_text.exe"
# One prefix for all scenarios of this build folder: making one takes 15-30 s.
prefixRoot="${TMPDIR:-/tmp}/solvinter-wine-$(id -u)-$(printf '%s' "$outputDir" | md5sum | cut -c1-12)"
UseWinePrefix "$prefixRoot/prefix"

workDir=""
# Wine gives its threads windows of this name that never show.
hiddenWindows='"Default IME"'
# Wine's windows take keys sent to them without the keyboard focus.
keyRoute=window
# Wine is slower to draw its first scene than the Linux program.
sceneWait=40

if [ "$scenario" = remove-prefix ]; then
    if [ -d "$prefixRoot" ]; then
        # The server gone before its prefix: a prefix made next at this path
        # must not meet it.
        wineserver -k 2>/dev/null
        wineserver -w 2>/dev/null
        rm -rf "$prefixRoot"
    fi
    exit 0
fi

[ -f "$program" ] || Skip "no $program: build it with scripts/build-windows.sh"
[ -f "$boxText" ] || Skip "no $boxText: build it with scripts/build-windows.sh"
command -v wine >/dev/null || Skip "wine is not installed"

workDir=$(mktemp -d "${TMPDIR:-/tmp}/solvinter-wine.XXXXXX")
mkdir -p "$workDir/home" "$outputDir"
export HOME="$workDir/home"
# The program is a Windows one: its stage log by a Windows path (Z: is /).
programStageLog="Z:$workDir/stage.log"

CleanUpAtExit
CleanUpMore() {
    # The shared prefix back at the usual 96 dpi (high-dpi).
    if [ -n "${logPixelsSet:-}" ]; then
        wineserver -k 2>/dev/null
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
        wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
        wineserver -w
    fi
    # Only this prefix's server and the Windows processes it runs.
    [ -n "$display" ] && StopWineServer
}

ReportMore() {
    [ -n "$display" ] || return 0
    echo "--- message boxes:"
    ReadBoxes
    Shot root "$outputDir/wine_${scenario}_failure.png" &&
        echo "--- screenshot: $outputDir/wine_${scenario}_failure.png"
}

# Makes the shared prefix once; later scenarios find it ready.
PreparePrefix() {
    [ -f "$prefixRoot/ready" ] && return 0
    rm -rf "$prefixRoot"
    mkdir -p "$prefixRoot"
    MakeWinePrefix
    touch "$prefixRoot/ready"
}

# Starts the program in the folder $1; further arguments go before the .exe
# (e.g. explorer /desktop=...).
StartProgram() {
    local folder=$1
    shift
    LaunchIn "$folder" wine "$@" "$program"
}

# Sixteen shots about 0.7 s apart, averaged into one picture: the swaying
# year and the verse's colours (a cycle of some ten seconds) then count over
# the whole cycle rather than at one instant, which two programs running at
# their own frame rates never share.
AveragedShot() {
    local id=$1 out=$2 i shots=()
    for i in $(seq 16); do
        shots+=("$workDir/series$i.png")
        Shot "$id" "${shots[-1]}" || return 1
        sleep 0.5
    done
    convert "${shots[@]}" -evaluate-sequence mean "$out"
}

# ---------------------------------------------------------------------------
# Picture measurements (ImageMagick), regions as WxH+X+Y in window pixels

# Mean brightness of a region, 0 to 1.
MeanOf() {
    convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:
}

# The share of a region's pixels darker than 45 % grey (or the grey $3).
DarkShare() {
    convert "$1" -crop "$2" +repage -colorspace Gray -threshold "${3:-45%}" -negate -format '%[fx:mean]' info:
}

# Mean red, green and blue of a region.
MeanColour() {
    convert "$1" -crop "$2" +repage -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]' info:
}

# TrimmedColour PICTURE REGION: tests/lib/region_colour.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/region_colour.sh"

Check() {
    awk "BEGIN { exit !($1) }" || Fail "$2"
}

# Regions of the 800x600 client area: the year hangs at the top left, the
# verse fills the lower right, the sky is open at the top right and the
# snowfield at the bottom left.
yearBox=380x90+180+5
verseBox=300x260+500+330
skyBox=150x70+650+10
snowBox=350x90+0+500

# The checks of a drawn scene on a window screenshot of 800x600.
CheckScene() {
    local shot=$1 sky snow year yearPanel verse control
    sky=$(MeanColour "$shot" "$skyBox")
    snow=$(MeanOf "$shot" "$snowBox")
    echo "measured: sky colour $sky, snowfield brightness $snow"
    Check "$(echo "$sky" | awk '{ print ($3 > $1 && $1 + $2 + $3 < 1.2) }')" \
        "the sky is not the background picture's dark blue: $sky"
    Check "$snow > 0.4" "the snowfield is not the background picture's: brightness $snow"
    year=$(MeanOf "$shot" "$yearBox")
    convert "$sourceDir/data/fon.jpg" -resize '800x600!' "$workDir/panel-full.png"
    yearPanel=$(MeanOf "$workDir/panel-full.png" "$yearBox")
    echo "measured: year's box brightness $year, the sky behind it $yearPanel"
    Check "$year > $yearPanel + 0.05" "the year's box ($year) is not brighter than the sky behind it ($yearPanel)"
    # The verse's box lies on a bright, calm snowfield: the letters are the
    # only dark pixels there (the flakes are white).
    verse=$(DarkShare "$shot" "$verseBox")
    convert "$sourceDir/data/fon.jpg" -resize '800x600!' "$workDir/panel-full.png"
    control=$(DarkShare "$workDir/panel-full.png" "$verseBox")
    echo "measured: dark pixels in the verse's box $verse, on the panel alone $control"
    Check "$verse > $control + 0.04" "no letters in the verse's box ($verse dark, the panel alone $control)"
}

# ---------------------------------------------------------------------------
# Scenarios

# Starts in a window: answers No, finds the 800x600 client area centred by
# its client size. Sets sceneId.
StartWindowed() {
    local folder=${1:-$sourceDir}
    StartProgram "$folder"
    AnswerBox "FullScreen?" "FullScreen?|Fullscreen?|&Yes|&No" n
    sceneId=$(WaitForVisibleWindow '^Solvinter!$' 15) || Fail "no \"Solvinter!\" window after answering No"
    # Without a window manager the X window is the client area; the outer
    # frame is centred by the client size, so the client sits right of and
    # below the centre by the frame's left and top edges.
    local geometry
    geometry=$(WindowGeometry "$sceneId")
    echo "measured: window client area at/size $geometry"
    [ "$(echo "$geometry" | awk '{ print $3 "x" $4 }')" = 800x600 ] ||
        Fail "client area $geometry, expected 800x600"
    Check "$(echo "$geometry" | awk '{ print ($1 >= 112 && $1 <= 124 && $2 >= 84 && $2 <= 120) }')" \
        "window at $geometry, expected just right of and below (112, 84)"
}

ScenarioWindowed() {
    UseSoundDevice null
    StartWindowed
    WaitForScene "$sceneId" "$workDir/scene.png"
    cp "$workDir/scene.png" "$outputDir/wine_windowed.png"
    CheckScene "$workDir/scene.png"

    HoldKey "$sceneId" f
    local title=""
    PollFor 5 10 TitleIsFrameRate "$sceneId"
    title=$(xdotool getwindowname "$sceneId" 2>/dev/null)
    echo "$title" | grep -Eq '^FPS: +[0-9]+\.[0-9]{2}$' || Fail "title \"$title\" after F, expected the frame rate"
    echo "measured: title after F: \"$title\""

    # Full screen at 800x600 on a 1024x768 Xvfb: refused, so the question.
    HoldKey "$sceneId" Return
    AnswerBox "GL" "GL|The requested fullscreen mode is not supported by" Escape
    AnswerBox "ERROR" "ERROR|Program will now close.|OK" Return
    WaitForExit 15
    ExpectExitStatus 0
}

TitleIsFrameRate() {
    xdotool getwindowname "$1" 2>/dev/null | grep -Eq '^FPS: +[0-9]+\.[0-9]{2}$'
}

# Prints the virtual desktop's size, WIDTHxHEIGHT; nothing once it is gone.
DesktopSize() {
    WindowGeometry "$desktop" 2>/dev/null | awk '{ print $3 "x" $4 }'
}

DesktopSizeIs() { [ "$(DesktopSize)" = "$1" ]; }

# Waits up to $2 seconds for the virtual desktop to have the size $1.
WaitForDesktopSize() {
    PollFor "$2" 20 DesktopSizeIs "$1"
}

# Waits for a scene window other than $1 (the one just closed) and for its
# scene; sets sceneId.
WaitForNewScene() {
    sceneId=$(WaitForVisibleWindow '^Solvinter!$' 15 "$1") || Fail "no new \"Solvinter!\" window after Enter"
    WaitForScene "$sceneId" "$workDir/scene.png"
}

# A real mode switch inside Wine's virtual desktop (1024x768, which offers
# 800x600): full screen, Enter to a window and back, Escape. Each leaving of
# full screen puts the desktop's own mode back.
ScenarioVirtualDesktop() {
    local answered
    UseSoundDevice null
    StartProgram "$sourceDir" explorer /desktop=solvinter,1024x768
    desktop=$(WaitForVisibleWindow '^solvinter - Wine desktop$' 20) || Fail "Wine's virtual desktop did not open"
    # Boxes on a virtual desktop belong to it; box_text.exe cannot see them.
    AnswerBox "FullScreen?" "" y
    answered=$(Now)
    WaitForDesktopSize 800x600 10 || Fail "the desktop stayed at $(DesktopSize) after answering Yes"
    echo "measured: question answered to desktop at 800x600: $(Elapsed "$answered" "$(Now)") s"
    sceneId=$(WaitForVisibleWindow '^Solvinter!$' 15) || Fail "no \"Solvinter!\" window in full screen"
    [ "$(WindowGeometry "$sceneId")" = "0 0 800 600" ] ||
        Fail "full-screen window at/size $(WindowGeometry "$sceneId"), expected 0 0 800 600"
    WaitForScene "$sceneId" "$workDir/scene.png"
    cp "$workDir/scene.png" "$outputDir/wine_fullscreen.png"
    [ "$(DesktopSize)" = 800x600 ] || Fail "the desktop left 800x600 while the scene runs"

    # Enter: a window on the desktop in its own mode, then full screen again.
    HoldKey "$sceneId" Return
    WaitForDesktopSize 1024x768 15 || Fail "the desktop stayed at $(DesktopSize) after Enter to a window"
    WaitForNewScene "$sceneId"
    # On a virtual desktop Wine draws the frame itself: the X window is the
    # outer rectangle, larger than the 800x600 client area, and its corner
    # is the centre less half the client size (not the outer size).
    Check "$(WindowGeometry "$sceneId" | awk '{ print ($1 == 112 && $2 == 84 && $3 > 800 && $4 > 600 && $3 < 840 && $4 < 660) }')" \
        "window after Enter at/size $(WindowGeometry "$sceneId"), expected the frame of an 800x600 client area at 112 84"
    echo "measured: after Enter: desktop $(DesktopSize), window at/size $(WindowGeometry "$sceneId")"
    HoldKey "$sceneId" Return
    WaitForDesktopSize 800x600 15 || Fail "the desktop stayed at $(DesktopSize) after Enter to full screen"
    WaitForNewScene "$sceneId"
    echo "measured: after Enter again: desktop $(DesktopSize), window at/size $(WindowGeometry "$sceneId")"

    # Escape: the desktop's own mode comes back before the program is gone.
    HoldKey "$sceneId" Escape
    WaitForDesktopSize 1024x768 5 || Fail "the desktop was not put back to 1024x768 (last size \"$(DesktopSize)\")"
    echo "measured: desktop back at 1024x768 after Escape"
    WaitForExit 15
}

# True when the screenshot shows the scene's untextured panel (its sky's box
# bright) and letters on it: pixels in the verse's box below 70 % grey,
# which on the white panel only the letters make (their lit faces reach
# 40 % grey at the brightest of their colours). The flakes, untextured too,
# are white squares that hide more or less of the verse, so its pixel
# spread is no sure sign. Sets skyMean and verseDark.
ShotShowsVerse() {
    Shot "$1" "$2" || return 1
    skyMean=$(MeanOf "$2" "$skyBox")
    verseDark=$(DarkShare "$2" "$verseBox" 70%)
    awk -v s="$skyMean" -v d="$verseDark" 'BEGIN { exit !(s > 0.8 && d > 0.005) }'
}

# Waits for the verse on the untextured panel after the boxes ($1, for the
# failure) and leaves that screenshot in $2. Sets skyMean and verseDark.
WaitForVerseOnPanel() {
    PollWhileRunning "$(Patient "$sceneWait")" 5 ShotShowsVerse "$sceneId" "$2" ||
        Fail "no verse on a plain panel within $(Patient "$sceneWait") s of $1 (sky's box ${skyMean:-none}, letters' share of the verse's box ${verseDark:-none})"
}

ScenarioNoData() {
    local empty="$workDir/elsewhere" shot answered skyMean="" verseDark="" skySpread
    mkdir -p "$empty"
    UseSoundDevice null
    StartWindowed "$empty"
    AnswerBox "Error" "Error|Failed to load data...|OK" Return
    AnswerBox "Error" "Error|Failed to load data...|OK" Return
    # The scene without pictures: no background picture anywhere. The rest
    # of the start-up comes after the boxes; wait for the verse to show.
    shot="$workDir/scene.png"
    answered=$(Now)
    WaitForVerseOnPanel "the boxes" "$shot"
    echo "measured: boxes answered to verse drawn: about $(Elapsed "$answered" "$(Now)") s"
    sleep 2  # a while to see that no third box comes
    ReadBoxes | grep -q . && Fail "a third box appeared: $(ReadBoxes)"
    Shot "$sceneId" "$shot" || Fail "screenshot failed (has the program ended?)"
    verseDark=$(DarkShare "$shot" "$verseBox" 70%)
    cp "$shot" "$outputDir/wine_no_data.png"
    # Untextured, the panel is one plain colour where the picture had its
    # sky; the verse is still drawn over it.
    skySpread=$(convert "$shot" -crop "$skyBox" +repage -format '%[fx:standard_deviation]' info:)
    echo "measured: without pictures: pixel spread in the sky's box $skySpread, letters' share of the verse's box $verseDark"
    Check "$skySpread < 0.02" "the background picture shows although data/ is missing (spread $skySpread)"
    Check "$verseDark > 0.005" "no verse drawn over the untextured panel (letters' share of its box $verseDark)"
    HoldKey "$sceneId" Escape
    WaitForExit 15
    ExpectExitStatus 0
}

ScenarioSoundNull() {
    UseSoundDevice capture
    StartWindowed
    WaitForScene "$sceneId" "$workDir/scene.png"
    sleep 2  # the music plays a while, and no box may come meanwhile
    ReadBoxes | grep -q . && Fail "a box appeared while the music should play: $(ReadBoxes)"
    HoldKey "$sceneId" Escape
    WaitForExit 15
    ExpectExitStatus 0
    [ -s "$workDir/played.raw" ] || Fail "nothing was played to the ALSA device"
    local bytes peak
    bytes=$(stat -c %s "$workDir/played.raw")
    # The loudest sample of the first 10 s that reached the device.
    peak=$(head -c 1764000 "$workDir/played.raw" | od -An -v -td2 -w2 |
        awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
    echo "measured: $bytes bytes played, peak sample $peak"
    Check "$peak > 1000" "the device received only silence (peak $peak)"
}

ScenarioNoSoundDevice() {
    local shot="$workDir/bar.png"
    UseSoundDevice none
    StartWindowed
    # The box shows over the full loading bar: look before it is answered.
    WaitForBox "Error" 30 >/dev/null || Fail "no \"Error\" box appeared"
    Shot "$sceneId" "$shot" || Fail "screenshot failed"
    cp "$shot" "$outputDir/wine_no_sound_device.png"
    # The fill's right end (x 704, 41 units above the bottom) is white: full bar.
    local end
    end=$(convert "$shot" -crop 3x3+702+560 +repage -colorspace Gray -format '%[fx:mean]' info:)
    echo "measured: loading bar brightness at its right end $end"
    Check "$end > 0.9" "the loading bar was not full when the box appeared ($end)"
    AnswerBox "Error" "Error|FMOD init error.|OK" Return
    WaitForExit 15
    ExpectExitStatus 1
}

# The Windows and the Linux build draw the same scene: region by region,
# their colours, flakes left out, agree (snow is random and the frames differ a little
# in time, so this is no pixel comparison, and each side is an average of
# shots over ten seconds).
ScenarioSameScene() {
    local winShot="$workDir/windows.png" linuxShot="$workDir/linux.png" linuxId region a b
    [ -x "$linuxProgram" ] || Skip "no Linux program at $linuxProgram"
    UseSoundDevice null
    StartWindowed
    WaitForScene "$sceneId" "$winShot"
    sleep 1
    AveragedShot "$sceneId" "$winShot" || Fail "screenshot failed"
    HoldKey "$sceneId" Escape
    WaitForExit 15

    programStageLog=""
    LaunchIn "$sourceDir" SDL_AUDIODRIVER=dummy "$linuxProgram"
    AnswerBox "FullScreen?" Escape
    linuxId=$(WaitForWindow '^Solvinter!$' 10) || Fail "the Linux program opened no window"
    WaitForScene "$linuxId" "$linuxShot"
    sleep 1
    AveragedShot "$linuxId" "$linuxShot" || Fail "screenshot failed"
    cp "$winShot" "$outputDir/wine_same_scene_windows.png"
    cp "$linuxShot" "$outputDir/wine_same_scene_linux.png"
    # The whole frame, the year's and the verse's boxes, and two wide
    # stretches of the background (aurora and snowfield).
    for region in 800x600+0+0 "$yearBox" "$verseBox" 400x200+0+130 "$snowBox"; do
        a=$(TrimmedColour "$winShot" "$region")
        b=$(TrimmedColour "$linuxShot" "$region")
        echo "measured: region $region: Windows $a, Linux $b"
        Check "$(echo "$a $b" | awk '{ d = 0; for (i = 1; i <= 3; i++) { x = $i - $(i + 3); d += x < 0 ? -x : x } print (d < 0.2) }')" \
            "region $region differs: Windows $a, Linux $b"
    done
}

# The backend's own code, without and with a sound device, on fixtures made
# here: a 64x32 JPEG whose top half is red and bottom half blue, an empty
# file, a four-byte file, a text file named as a picture and a huge one.
ScenarioBackend() {
    local fixtures="$workDir/fixtures" windowsPath device
    [ -f "$windowsBuild/backend_tests.exe" ] || Skip "no backend_tests.exe: build it with scripts/build-windows.sh"
    mkdir -p "$fixtures"
    convert -size 64x16 xc:'#ff0000' -size 64x16 xc:'#0000ff' -append -quality 95 \
        "$fixtures/top-red.jpg" || Fail "could not make the test picture"
    : >"$fixtures/empty.bin"
    printf four >"$fixtures/four.bin"
    echo "not a picture" >"$fixtures/not-a-picture.jpg"
    MakeHugeJpeg "$fixtures/huge.jpg"
    windowsPath=$(winepath -w "$fixtures" 2>/dev/null | tr -d '\r')
    for device in no-device with-device; do
        if [ "$device" = with-device ]; then UseSoundDevice null; else UseSoundDevice none; fi
        wine "$windowsBuild/backend_tests.exe" "$windowsPath" "$device" >"$workDir/backend.out" 2>/dev/null
        programStatus=$?
        tr -d '\r' <"$workDir/backend.out"
        [ "$programStatus" = 0 ] || Fail "backend tests ($device) failed"
    done
}

# Memory over many switches. First switch_pieces.exe repeats each part of a
# switch on its own (it fails when our own parts, the pictures and the
# music, keep memory, or any part keeps GDI or USER objects; Wine counts
# none of those, so there only the memory bound holds). Then the program:
# Enter SOAK_SWITCHES times (100 unless set, at least 12) inside the virtual desktop,
# full screen to a window and back, then Escape. The stage log marks each
# finished opening ("setup"); after each one the working set of the
# program's process (VmRSS: Wine's working set is the resident memory) is
# recorded, and the growth per switch fitted over all but the first ten.
# Wine itself keeps about 270 kB a switch (its glyph outlines and its GL
# windows and contexts, which switch_pieces shows apart); the bound of
# 512 kB a switch (SOAK_MAX_KB_PER_SWITCH) is above that and below any
# texture, bitmap or music buffer of ours left behind.
ScenarioSwitchSoak() {
    local switches=${SOAK_SWITCHES:-100} limit=${SOAK_MAX_KB_PER_SWITCH:-512}
    local series="$outputDir/wine_switch_soak.txt" pid="" i id try slope
    [ "$switches" -ge 12 ] || Fail "SOAK_SWITCHES must be at least 12 (the fit leaves out the first ten)"
    UseSoundDevice null
    # The parts of a switch, one by one, in a helper of their own.
    if [ -f "$windowsBuild/switch_pieces.exe" ]; then
        (cd "$sourceDir" && wine "$windowsBuild/switch_pieces.exe" "${SOAK_PIECE_ROUNDS:-20}") 2>/dev/null |
            tr -d '\r' | sed 's/^/measured: /'
        [ "${PIPESTATUS[0]}" = 0 ] || Fail "switch_pieces.exe: a part kept memory or GDI or USER objects"
    fi
    StartProgram "$sourceDir" explorer /desktop=solvinter,1024x768
    desktop=$(WaitForVisibleWindow '^solvinter - Wine desktop$' 20) || Fail "Wine's virtual desktop did not open"
    AnswerBox "FullScreen?" "" y
    : >"$series"
    PollWhileRunning 60 4 SetupsReach 1 || Fail "the first opening did not finish"
    for i in $(seq 0 "$switches"); do
        sleep 0.5
        [ -n "$pid" ] || pid=$(SoakProgramPid) || Fail "no solvinter.exe process found"
        echo "$i $(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")" >>"$series"
        [ "$i" = "$switches" ] && break
        # The window that has just closed may still be mapped for a moment
        # (and X may give the new one its id): Enter again when no new
        # opening follows.
        for try in 1 2 3 4; do
            id=$(xdotool search --onlyvisible --name '^Solvinter!$' 2>/dev/null | tail -n 1)
            [ -n "$id" ] && HoldKey "$id" Return
            PollWhileRunning 30 4 SetupsReach $((i + 2)) && break
            [ "$try" = 4 ] && Fail "switch $((i + 1)) did not finish"
        done
    done
    # The median of the slopes between every two readings (Theil and Sen):
    # one reading taken while Wine still held a switch's memory moves a
    # least-squares line, not this.
    slope=$(awk 'NR > 10 { x[n] = $1; y[n] = $2; n++ }
        END { for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) print (y[j] - y[i]) / (x[j] - x[i]) }' "$series" |
        sort -g | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
    echo "measured: working set $(head -n 1 "$series" | cut -d' ' -f2) kB after the first opening, $(tail -n 1 "$series" | cut -d' ' -f2) kB after $switches switches; growth $slope kB per switch"
    HoldKey "$(xdotool search --onlyvisible --name '^Solvinter!$' 2>/dev/null | tail -n 1)" Escape
    WaitForExit 30
    Check "$slope < $limit" "the working set grows by $slope kB per switch (limit $limit)"
}

SetupsReach() { [ "$(StageCount setup)" -ge "$1" ]; }

# The Unix process of this prefix that runs solvinter.exe.
SoakProgramPid() {
    local pid
    for pid in $(pgrep -f 'solvinter\.exe'); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" &&
            ! grep -q explorer "/proc/$pid/cmdline" && { echo "$pid"; return 0; }
    done
    return 1
}

# A JPEG of about 1 KB whose baseline frame header claims 65500x65500
# pixels: a 32x32 picture with its frame's lines and samples overwritten.
MakeHugeJpeg() {
    local offset
    convert -size 32x32 gradient:red-blue -interlace none -quality 90 "$1" || Fail "could not make $1"
    offset=$(LC_ALL=C grep -obUaP '\xff\xc0' "$1" | head -n 1 | cut -d: -f1)
    [ -n "$offset" ] || Fail "no frame header in $1"
    printf '\xff\xdc\xff\xdc' | dd of="$1" bs=1 seek=$((offset + 5)) conv=notrunc 2>/dev/null
}

# The background picture's header claims 65500x65500 pixels: "Failed to
# load data..." once, then the scene without that picture, and Escape ends it.
ScenarioHugePicture() {
    local folder="$workDir/huge" shot="$workDir/scene.png" skySpread
    mkdir -p "$folder/data"
    cp "$sourceDir"/data/* "$folder/data/"
    MakeHugeJpeg "$folder/data/fon.jpg"
    UseSoundDevice null
    StartWindowed "$folder"
    AnswerBox "Error" "Error|Failed to load data...|OK" Return
    local skyMean="" verseDark=""
    WaitForVerseOnPanel "the box" "$shot"
    sleep 2  # a while to see that no other box comes
    ReadBoxes | grep -q . && Fail "another box appeared: $(ReadBoxes)"
    Shot "$sceneId" "$shot" || Fail "screenshot failed (has the program ended?)"
    cp "$shot" "$outputDir/wine_huge_picture.png"
    skySpread=$(convert "$shot" -crop "$skyBox" +repage -format '%[fx:standard_deviation]' info:)
    echo "measured: pixel spread in the sky's box without the background picture $skySpread"
    Check "$skySpread < 0.05" "the sky's box is not the plain untextured panel (spread $skySpread)"
    HoldKey "$sceneId" Escape
    WaitForExit 15
    ExpectExitStatus 0
}

# Started from a folder whose name is outside the system's code page (a
# Cyrillic name; the C locale gives Wine a Western code page): both
# pictures load, no box, and the scene shows the background picture. The
# locale is C.UTF-8, not plain C: under plain C Wine itself cannot turn the
# folder's Unix name into a Windows one and starts the program elsewhere.
ScenarioForeignFolder() {
    local folder="$workDir/Новый год"
    mkdir -p "$folder/data"
    cp "$sourceDir"/data/* "$folder/data/"
    UseSoundDevice null
    LANG=C.UTF-8 LC_ALL=C.UTF-8 StartWindowed "$folder"
    # The stage after the pictures, or a box about them.
    PollWhileRunning 60 4 PicturesLoadedOrBox || Fail "the pictures were not loaded within 60 s"
    ReadBoxes | grep -q . && Fail "a box appeared: $(ReadBoxes)"
    WaitForScene "$sceneId" "$workDir/scene.png"
    cp "$workDir/scene.png" "$outputDir/wine_foreign_folder.png"
    CheckScene "$workDir/scene.png"
    HoldKey "$sceneId" Escape
    WaitForExit 15
    ExpectExitStatus 0
}

PicturesLoadedOrBox() {
    StageCountAbove "bar 0.7" 0 ||
        xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1
}

# A screen scaled to 150 % (144 dpi, Wine's LogPixels): the program says in
# its manifest that it scales nothing itself, so the client area stays
# 800x600 real pixels, centred, and the scene fills it. The setting is put
# back on the shared prefix however the run ends.
ScenarioHighDpi() {
    SetLogPixels 144
    UseSoundDevice null
    StartWindowed
    WaitForScene "$sceneId" "$workDir/scene.png"
    cp "$workDir/scene.png" "$outputDir/wine_high_dpi.png"
    CheckScene "$workDir/scene.png"
    HoldKey "$sceneId" Escape
    WaitForExit 15
    ExpectExitStatus 0
}

# Sets the prefix's screen resolution in dpi, where Wine reads it at start.
SetLogPixels() {
    local key
    for key in 'HKCU\Control Panel\Desktop' 'HKCC\Software\Fonts'; do
        wine reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
            Fail "could not set LogPixels under $key"
    done
    wineserver -w
    logPixelsSet=$1
}

# The music files people have and a turned picture, one row each: NAME and
# its checks. KIND:FROM:TO:LOW[:HIGH] bounds a stretch of the played sound
# (seconds from its first sound): its peak sample, or the left channel's
# zero crossings per second. "upright": the background drawn as stored.
musicRows=(
    "exif6 upright peak:1:5:1000"
    "bigtag peak:1:10:1000"
    "trailing peak:1:11:1000 peak:13:20:1000"
    "cutshort peak:1:5:1000 peak:9:20:0:50"
    "chained peak:1:5:1000 crossings:1:5:820:940 crossings:7:11:1900:2100 crossings:13:17:820:940"
)
# Enough sound for the last stretch above, with the start's silence.
musicSeconds=24

# The background drawn as its pixels are stored, not turned as its EXIF tag
# asks: in two wide stretches of sky (clear of the year, the verse and most
# flakes) the scene's colour is that of the stored picture and far from
# that of the picture turned a quarter.
CheckUpright() {
    local shot=$1 picture=$2 region scene stored turned
    convert "$picture" -resize '800x600!' "$workDir/stored.png"
    convert "$picture" -rotate 90 -resize '800x600!' "$workDir/turned.png"
    for region in 400x200+0+130 200x150+600+150; do
        scene=$(TrimmedColour "$shot" "$region")
        stored=$(TrimmedColour "$workDir/stored.png" "$region")
        turned=$(TrimmedColour "$workDir/turned.png" "$region")
        echo "measured: region $region: scene $scene, stored $stored, turned $turned"
        Check "$(echo "$scene $stored $turned" | awk '{ s = 0; t = 0
            for (i = 1; i <= 3; i++) { x = $i - $(i + 3); y = $i - $(i + 6); s += x < 0 ? -x : x; t += y < 0 ? -y : y }
            print (s < 0.1 && 2 * s < t) }')" "region $region is not the picture as stored: scene $scene, stored $stored, turned $turned"
    done
}

PlayedEnough() {
    [ "$(stat -c %s "$workDir/played.raw" 2>/dev/null || echo 0)" -ge $((musicSeconds * 176400)) ]
}

ScenarioMusicFiles() {
    local row name checks check kind from to low high measured value
    python3 "$sourceDir/tests/wine/music_cases.py" make "$sourceDir/data" "$workDir/cases" ||
        Fail "could not make the music cases"
    UseSoundDevice capture
    for row in "${musicRows[@]}"; do
        read -r name checks <<<"$row"
        rm -f "$workDir/played.raw"
        StartWindowed "$workDir/cases/$name"
        WaitForScene "$sceneId" "$workDir/scene.png"
        cp "$workDir/scene.png" "$outputDir/wine_music_$name.png"
        PollWhileRunning "$(Patient 40)" 2 PlayedEnough ||
            Fail "$name: less than $musicSeconds s of sound reached the device"
        ReadBoxes | grep -q . && Fail "$name: a box appeared: $(ReadBoxes)"
        HoldKey "$sceneId" Escape
        WaitForExit 15
        ExpectExitStatus 0
        for check in $checks; do
            if [ "$check" = upright ]; then
                CheckUpright "$workDir/scene.png" "$workDir/cases/$name/data/fon.jpg"
                continue
            fi
            IFS=: read -r kind from to low high <<<"$check"
            measured=$(python3 "$sourceDir/tests/wine/music_cases.py" measure "$workDir/played.raw" "$from" "$to")
            [ "${measured%% *}" = ok ] || Fail "$name: no sound from $from s to $to s"
            value=$(echo "$measured" | awk -v k="$kind" '{ print k == "peak" ? $2 : $3 }')
            echo "measured: $name: $kind from $from s to $to s: $value"
            Check "$value >= $low && $value <= ${high:-1e9}" \
                "$name: $kind from $from s to $to s is $value, expected $low to ${high:-any}"
        done
    done
}

StartXvfb 1024x768
PreparePrefix
case $scenario in
backend) ScenarioBackend ;;
windowed) ScenarioWindowed ;;
virtual-desktop-fullscreen) ScenarioVirtualDesktop ;;
no-data) ScenarioNoData ;;
sound-null-device) ScenarioSoundNull ;;
no-sound-device) ScenarioNoSoundDevice ;;
same-scene-as-linux) ScenarioSameScene ;;
switch-soak) ScenarioSwitchSoak ;;
huge-picture) ScenarioHugePicture ;;
foreign-folder) ScenarioForeignFolder ;;
high-dpi) ScenarioHighDpi ;;
music-files) ScenarioMusicFiles ;;
*) Fail "unknown scenario" ;;
esac
echo "PASS [$scenario]"
