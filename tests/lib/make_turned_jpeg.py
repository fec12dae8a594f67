"""Writes a 256 x 128 JPEG, red above and blue below, whose EXIF block says
orientation 6 (turn 90 degrees clockwise to show it): a viewer that obeys
the tag shows it upright-turned, red on the right; one that ignores it shows
red above. The picture comes from ImageMagick; the EXIF block (APP1) is
written here, after the JFIF header.

usage: make_turned_jpeg.py OUTPUT.jpg
"""

import struct
import subprocess
import sys

ORIENTATION_TAG = 0x0112
TYPE_SHORT = 3
TURN_CLOCKWISE = 6


def ExifSegment(orientation):
    # Big-endian TIFF: header, IFD0 of one entry (orientation), no next IFD.
    tiff = b"MM" + struct.pack(">HI", 42, 8)
    tiff += struct.pack(">H", 1) + struct.pack(">HHIHH", ORIENTATION_TAG, TYPE_SHORT, 1, orientation, 0)
    tiff += struct.pack(">I", 0)
    payload = b"Exif\0\0" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload


def Main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    jpeg = subprocess.run(["convert", "-size", "256x64", "xc:#ff0000", "-size", "256x64", "xc:#0000ff",
                           "-append", "-strip", "-quality", "95", "jpg:-"],
                          stdout=subprocess.PIPE, check=True).stdout
    assert jpeg[:2] == b"\xff\xd8"
    at = 2
    if jpeg[2:4] == b"\xff\xe0":  # after the JFIF header
        at = 4 + struct.unpack(">H", jpeg[4:6])[0]
    with open(argv[1], "wb") as f:
        f.write(jpeg[:at] + ExifSegment(TURN_CLOCKWISE) + jpeg[at:])
    return 0


if __name__ == "__main__":
    sys.exit(Main(sys.argv))
