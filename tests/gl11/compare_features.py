"""Compares the feature scenes drawn by our OpenGL 1.1 layer in headless
Chromium (the browser build's tests/web_pages/gl11_features page) with the
same scenes drawn by Mesa (gl11_reference_pictures), scene by scene.

Two pixels agree when no colour channel differs by more than TOLERANCE
levels; a scene passes when at most MAX_FRACTION of its pixels disagree
(edges of primitives may fall on either side in two rasterisers). Alpha is
left out: the page's canvas has none. For each scene the pictures (reference,
browser, differences) are written as PNGs into the output folder.

Exit status 77 (skipped) when the browser build has no feature page; the
Mesa pictures are made and checked for GL errors either way.
"""

import argparse
import base64
import json
import os
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))

SIZE = 64
TOLERANCE = 3
MAX_FRACTION = 0.02


def WritePng(path, width, height, rgb, scale=4):
    """An 8-bit RGB PNG of rows given bottom first, enlarged `scale` times."""
    rows = []
    for y in reversed(range(height)):
        line = bytearray()
        for x in range(width):
            line += rgb[(y * width + x) * 3:(y * width + x) * 3 + 3] * scale
        rows.extend([b"\x00" + bytes(line)] * scale)

    def Chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))

    header = struct.pack(">IIBBBBB", width * scale, height * scale, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + Chunk(b"IHDR", header)
                + Chunk(b"IDAT", zlib.compress(b"".join(rows))) + Chunk(b"IEND", b""))


def Rgb(rgba):
    return bytes(b for i, b in enumerate(rgba) if i % 4 != 3)


def Compare(reference, browser):
    """(max channel difference, fraction of pixels over TOLERANCE, difference picture)."""
    worst = 0
    over = 0
    picture = bytearray()
    for i in range(0, len(reference), 3):
        d = max(abs(reference[i + k] - browser[i + k]) for k in range(3))
        worst = max(worst, d)
        if d > TOLERANCE:
            over += 1
        picture += bytes([min(255, d * 4)] * 3) if d > TOLERANCE else bytes([0, min(255, d * 20), 0])
    return worst, over / (len(reference) // 3), bytes(picture)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--reference-tool", required=True)
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    # The Mesa pictures come first: they are made (and the scenes checked for
    # GL errors) even when there is no browser build to compare with.
    os.makedirs(args.output, exist_ok=True)
    if subprocess.run([args.reference_tool, args.output]).returncode != 0:
        print("the Mesa reference pictures failed")
        return 1
    if not os.path.exists(os.path.join(args.page_dir, "gl11_features.js")):
        print("no feature page in %s: build the browser build first" % args.page_dir)
        return 77
    from devtools import Browser, StaticServer

    with StaticServer(args.page_dir) as server, Browser() as browser:
        page = browser.new_page(800, 600)
        page.navigate(server.url + "/index.html")
        page.wait_for("window.gl11Done === true", 60)
        error = page.evaluate("window.gl11Error || ''")
        results = json.loads(page.evaluate("JSON.stringify(window.gl11Results || {})"))
        milliseconds = page.evaluate("window.gl11Milliseconds || {}")
        glErrors = page.evaluate("window.gl11Errors || {}")
        problems = page.errors()
    if error:
        print("the page failed: " + error)
        return 1
    failed = []
    names = [n[:-5] for n in sorted(os.listdir(args.output)) if n.endswith(".rgba")]
    print("%-28s %8s %10s %8s" % ("scene", "max diff", "over tol.", "web ms"))
    for name in names:
        with open(os.path.join(args.output, name + ".rgba"), "rb") as f:
            reference = Rgb(f.read())
        if name not in results:
            print("%-28s missing from the page" % name)
            failed.append(name)
            continue
        browserRgba = base64.b64decode(results[name])
        with open(os.path.join(args.output, name + ".web"), "wb") as f:
            f.write(browserRgba)
        browser = Rgb(browserRgba)
        worst, fraction, difference = Compare(reference, browser)
        WritePng(os.path.join(args.output, name + "-mesa.png"), SIZE, SIZE, reference)
        WritePng(os.path.join(args.output, name + "-web.png"), SIZE, SIZE, browser)
        WritePng(os.path.join(args.output, name + "-diff.png"), SIZE, SIZE, difference)
        verdict = "ok" if fraction <= MAX_FRACTION else "DIFFERENT"
        print("%-28s %8d %9.2f%% %8.1f  %s" % (name, worst, fraction * 100, milliseconds.get(name, 0), verdict))
        if fraction > MAX_FRACTION:
            failed.append(name)
    for name, code in sorted(glErrors.items()):
        problems.append("%s left GL error 0x%x" % (name, code))
    for problem in problems:
        print("page error: " + problem)
    print("pictures in " + args.output)
    if failed or problems:
        print("differs from Mesa: " + ", ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
