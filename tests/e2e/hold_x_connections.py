#!/usr/bin/env python3
"""Takes every connection an X server will give and holds them, as a busy
desktop can: the server then refuses each new client. Writes how many it
holds to HELD_FILE, and closes them all once RELEASE_FILE exists (or after
120 s, so that it never outlives a test that forgot it).

usage: hold_x_connections.py HELD_FILE RELEASE_FILE   (on $DISPLAY)
"""
import ctypes
import os
import sys
import time

MOST = 4096
GIVE_UP_AFTER_S = 120


def main():
    held_file, release_file = sys.argv[1], sys.argv[2]
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    held = []
    while len(held) < MOST:
        connection = xlib.XOpenDisplay(None)
        if not connection:
            break
        held.append(connection)
    with open(held_file + ".part", "w") as out:
        out.write("%d\n" % len(held))
    os.rename(held_file + ".part", held_file)
    deadline = time.monotonic() + GIVE_UP_AFTER_S
    while not os.path.exists(release_file) and time.monotonic() < deadline:
        time.sleep(0.02)
    for connection in held:
        xlib.XCloseDisplay(connection)


if __name__ == "__main__":
    main()
