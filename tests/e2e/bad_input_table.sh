# The table of bad input files for the "bad-input" scenario. Each row puts
# one file of data/ in a state a user (or a hostile file) may leave it in,
# and states what the user then sees: the boxes, in order, until the scene
# runs, and whether the music plays. Every row then ends with Escape and
# exit status 0: no input file may stop the scene or the program.
#
# Columns: name | file in data/ | how it is made (a Make* function below) |
#          boxes ("-" for none, else captions separated by commas) |
#          sound (playing or silent) | branch that mends it ("-": here)
#
# Rows whose mend lives on another branch fail here until that branch is
# merged; they run only with SOLVINTER_ALL_ROWS=1. SOLVINTER_ROWS="name ..."
# runs only the rows named.
badInputRows='
picture-missing        | fon.jpg      | MakeMissing        | Error | playing | -
picture-empty          | snow.jpg     | MakeEmpty          | Error | playing | -
picture-truncated      | fon.jpg      | MakeTruncated      | Error | playing | -
picture-corrupt        | snow.jpg     | MakeCorruptJpeg    | Error | playing | -
picture-directory      | snow.jpg     | MakeDirectory      | Error | playing | -
picture-symlink-loop   | snow.jpg     | MakeSymlinkLoop    | Error | playing | -
picture-unreadable     | snow.jpg     | MakeUnreadable     | Error | playing | -
picture-dev-zero       | snow.jpg     | MakeDevZero        | Error | playing | -
picture-huge-header    | snow.jpg     | MakeHugeHeader     | Error | playing | -
picture-one-pixel      | snow.jpg     | MakeOnePixel       | -     | playing | -
picture-fifo           | snow.jpg     | MakeFifo           | Error | playing | -
picture-cmyk           | fon.jpg      | MakeCmykJpeg       | -     | playing | -
music-missing          | Cristmas.ogg | MakeMissing        | -     | silent  | -
music-empty            | Cristmas.ogg | MakeEmpty          | -     | silent  | -
music-truncated        | Cristmas.ogg | MakeTruncated      | -     | playing | -
music-corrupt          | Cristmas.ogg | MakeCorruptOgg     | -     | silent  | -
music-directory        | Cristmas.ogg | MakeDirectory      | -     | silent  | -
music-symlink-loop     | Cristmas.ogg | MakeSymlinkLoop    | -     | silent  | -
music-unreadable       | Cristmas.ogg | MakeUnreadable     | -     | silent  | -
music-mono-22050       | Cristmas.ogg | MakeMono22050      | -     | playing | -
music-stereo-48000     | Cristmas.ogg | MakeStereo48000    | -     | playing | -
music-ten-minutes      | Cristmas.ogg | MakeTenMinutes     | -     | playing | -
music-flac             | Cristmas.ogg | MakeFlac           | -     | silent  | -
music-wav              | Cristmas.ogg | MakeWav            | -     | silent  | -
music-short            | Cristmas.ogg | MakeShortOgg       | -     | silent  | -
music-dev-zero         | Cristmas.ogg | MakeDevZero        | -     | silent  | -
music-fifo             | Cristmas.ogg | MakeFifo           | -     | silent  | -
music-chained          | Cristmas.ogg | MakeChained        | -     | playing | -
music-trailing-bytes   | Cristmas.ogg | MakeTrailingBytes  | -     | playing | -
'

# Each Make* function gets the path of the file and leaves it in its state.
# Generated sounds are made once per run and copied.

MakeMissing() { rm -f "$1"; }
# The music twice over as a chained file: two links, one after the other.
MakeChained() { cat "$1" "$1" >"$1.chained" && mv "$1.chained" "$1"; }
# 100 KB after the last page that are no Ogg pages (more than a decoder
# would search backwards for the last page).
MakeTrailingBytes() { yes 'not a page' | head -c 102400 >>"$1"; }
MakeEmpty() { : >"$1"; }
MakeTruncated() {
    local size
    size=$(stat -c %s "$1")
    truncate -s $((size / 2)) "$1"
}
# A JPEG start-of-image marker followed by text: no header can be read.
MakeCorruptJpeg() {
    { printf '\377\330'; yes 'not a picture' | head -c 4096; } >"$1"
}
# The Ogg capture pattern followed by text: no stream can be read.
MakeCorruptOgg() {
    { printf 'OggS'; yes 'not a sound' | head -c 8192; } >"$1"
}
MakeDirectory() { rm -f "$1" && mkdir "$1"; }
MakeSymlinkLoop() { rm -f "$1" && ln -s "$(basename "$1")" "$1"; }
# Unreadable for the user who runs the program (see RunAsUser: as root the
# program runs as nobody, for whom the file is unreadable as well).
MakeUnreadable() { chmod 000 "$1"; }
MakeDevZero() { rm -f "$1" && ln -s /dev/zero "$1"; }
MakeFifo() { rm -f "$1" && mkfifo "$1"; }
# A valid 8 x 8 JPEG whose frame header claims 30000 x 30000 pixels.
MakeHugeHeader() {
    local sof
    convert -size 8x8 xc:white "jpeg:$1" || return 1
    sof=$(LC_ALL=C grep -obUaP '\xff\xc0' "$1" | head -n 1 | cut -d: -f1)
    [ -n "$sof" ] || return 1
    # Height then width, big-endian, 5 bytes after the marker: 30000 = 0x7530.
    printf '\165\060\165\060' | dd of="$1" bs=1 seek=$((sof + 5)) conv=notrunc status=none
}
MakeOnePixel() { convert -size 1x1 xc:white "jpeg:$1"; }
MakeCmykJpeg() { convert -size 256x256 gradient:red-blue -colorspace CMYK "jpeg:$1"; }

# Sounds from sox: a 440 Hz tone in the layout asked for.
MakeTone() {
    local file=$1 rate=$2 channels=$3 seconds=$4 type=$5
    sox -n -r "$rate" -c "$channels" -t "$type" "$file" synth "$seconds" sine 440 vol 0.5
}
MakeGenerated() {
    local file=$1 key=$2
    shift 2
    local cached="$workDir/generated.$key"
    [ -e "$cached" ] || MakeTone "$cached" "$@" || return 1
    cp "$cached" "$file"
}
MakeMono22050() { MakeGenerated "$1" mono22050 22050 1 5 ogg; }
MakeStereo48000() { MakeGenerated "$1" stereo48000 48000 2 5 ogg; }
MakeTenMinutes() { MakeGenerated "$1" ten-minutes 44100 2 600 ogg; }
MakeFlac() { MakeGenerated "$1" flac 44100 2 2 flac; }
MakeWav() { MakeGenerated "$1" wav 44100 2 2 wav; }
# Shorter than any Ogg page header (27 bytes): 7 bytes with the capture pattern.
MakeShortOgg() { printf 'OggS\0\2\0' >"$1"; }
