# shellcheck shell=bash
# The colour of a region of a screenshot, for comparing two builds' scenes
# (the Wine tests' Windows against Linux, the browser tests' page against
# Linux): the mean red, green and blue of the region without its brightest
# 15 % in each channel, so a snow flake that happens to fall across the
# region hardly moves it (a median would jump as the swaying year covers
# more or less than half of its box). Large regions are sampled down to
# 20000 pixels. Needs ImageMagick. Sourced, or run:
#   bash tests/lib/region_colour.sh PICTURE WxH+X+Y    prints "R G B", each 0 to 1

TrimmedColour() {
    local pixels channel
    pixels=$(mktemp "${TMPDIR:-/tmp}/solvinter-pixels.XXXXXX") || return 1
    convert "$1" -crop "$2" +repage -sample "20000@>" -depth 8 txt:- |
        sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' >"$pixels"
    for channel in 1 2 3; do
        cut -d' ' -f"$channel" "$pixels" | sort -n | awk '
            { v[NR] = $1 }
            END { n = int(NR * 0.85); s = 0; for (i = 1; i <= n; i++) s += v[i]; printf "%.4f ", s / n / 255 }'
    done
    echo
    rm -f "$pixels"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    TrimmedColour "$@"
fi
