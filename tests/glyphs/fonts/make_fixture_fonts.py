#!/usr/bin/python3
# Makes the fixture faces of the glyph tests with FontForge (Debian's
# python3-fontforge): one glyph per kind of contour trouble that real faces
# carry, as a TrueType (quadratic) and a CFF (cubic) face with the same shapes.
# Run from this folder: /usr/bin/python3 make_fixture_fonts.py
import math

import fontforge

UNITS_PER_EM = 1000


def polygon(pen, points):
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()


def rectangle(pen, x0, y0, x1, y1, clockwise=True):
    points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    polygon(pen, points if clockwise else points[::-1])


def circle(pen, cx, cy, r, clockwise=True):
    # Four cubic quarter arcs; the TrueType face gets FontForge's quadratic fit.
    k = 0.5523 * r
    if clockwise:
        pen.moveTo((cx, cy + r))
        pen.curveTo((cx + k, cy + r), (cx + r, cy + k), (cx + r, cy))
        pen.curveTo((cx + r, cy - k), (cx + k, cy - r), (cx, cy - r))
        pen.curveTo((cx - k, cy - r), (cx - r, cy - k), (cx - r, cy))
        pen.curveTo((cx - r, cy + k), (cx - k, cy + r), (cx, cy + r))
    else:
        pen.moveTo((cx, cy + r))
        pen.curveTo((cx - k, cy + r), (cx - r, cy + k), (cx - r, cy))
        pen.curveTo((cx - r, cy - k), (cx - k, cy - r), (cx, cy - r))
        pen.curveTo((cx + k, cy - r), (cx + r, cy - k), (cx + r, cy))
        pen.curveTo((cx + r, cy + k), (cx + k, cy + r), (cx, cy + r))
    pen.closePath()


def bar(pen, x0, y0, x1, y1, half_width):
    # A straight stroke from (x0, y0) to (x1, y1), clockwise.
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * half_width, dx / length * half_width
    polygon(pen, [(round(x0 + nx), round(y0 + ny)), (round(x1 + nx), round(y1 + ny)),
                  (round(x1 - nx), round(y1 - ny)), (round(x0 - nx), round(y0 - ny))][::-1])


def crossbar_over_legs(pen):
    # 'A': one contour for both legs, and a crossbar whose corners all lie in
    # the legs while its middle spans the gap between them: not a hole.
    polygon(pen, [(0, 0), (240, 700), (360, 700), (600, 0), (480, 0), (300, 560), (120, 0)])
    rectangle(pen, 130, 200, 470, 300)


def hash_of_bars(pen):
    # '#': four overlapping bars, each filled; the union has one hole.
    rectangle(pen, 150, 0, 250, 700)
    rectangle(pen, 350, 0, 450, 700)
    rectangle(pen, 50, 200, 550, 300)
    rectangle(pen, 50, 400, 550, 500)


def bowtie(pen):
    # 'X': one contour crossing itself once; its two lobes wind opposite ways.
    polygon(pen, [(0, 0), (0, 700), (600, 0), (600, 700)])


def twisted_tail(pen):
    # 'џ': a stem whose tail twists across itself: the middle loop runs the
    # other way round from the stem and the tail's end, and the three pieces
    # meet only at points.
    polygon(pen, [(0, 0), (0, 500), (100, 500), (100, 100), (350, -200), (150, -200), (350, 0)])


def opposite_overlap(pen):
    # '8': two rectangles drawn opposite ways: where they overlap the winding
    # is 0, so FreeType leaves it empty.
    rectangle(pen, 0, 0, 400, 400)
    rectangle(pen, 200, 300, 600, 700, clockwise=False)


def nested_rings(pen):
    # 'O': an outer ring, a hole, and an island in the hole, drawn with curves.
    circle(pen, 350, 350, 340)
    circle(pen, 350, 350, 240, clockwise=False)
    circle(pen, 350, 350, 110)


def shallow_crossing(pen):
    # 'V': two thin strokes crossing at 16 degrees: the corners where they
    # cross are sharp, though their edges meet at less than the smoothing angle.
    bar(pen, 200, 0, 400, 700, 30)
    bar(pen, 400, 0, 200, 700, 30)


def comb(pen):
    # 'Ж': a stem with arms, several points of one contour on each stem edge.
    polygon(pen, [(260, 0), (260, 300), (0, 300), (0, 400), (260, 400), (260, 700), (340, 700),
                  (340, 400), (600, 400), (600, 300), (340, 300), (340, 0)])


def upside_down(pen):
    # 'D': an outline and its hole in the direction opposite to the face's.
    rectangle(pen, 0, 0, 500, 700, clockwise=False)
    rectangle(pen, 100, 100, 400, 600)


def holes_tip_to_tip(pen):
    # 'L': an outline with two triangular holes whose tips meet at one point,
    # as in a dingbat star; parted the wrong way, the tips overlap.
    rectangle(pen, 0, 0, 600, 700)
    polygon(pen, [(100, 200), (300, 350), (100, 500)])
    polygon(pen, [(500, 200), (500, 500), (300, 350)])


GLYPHS = [
    (0x0041, "A", crossbar_over_legs, 600),
    (0x0023, "numbersign", hash_of_bars, 600),
    (0x0058, "X", bowtie, 600),
    (0x045F, "uni045F", twisted_tail, 600),
    (0x0038, "eight", opposite_overlap, 600),
    (0x004F, "O", nested_rings, 700),
    (0x0056, "V", shallow_crossing, 600),
    (0x0416, "uni0416", comb, 600),
    (0x0044, "D", upside_down, 500),
    (0x004C, "L", holes_tip_to_tip, 600),
    (0x0020, "space", None, 250),
    # A wide blank for U+0000, as some monospace faces have.
    (0x0000, "uni0000", None, 700),
]


def make_face():
    font = fontforge.font()
    font.encoding = "UnicodeFull"
    font.em = UNITS_PER_EM
    font.ascent = 800
    font.descent = 200
    font.fontname = "SolvinterFixture"
    font.familyname = "Solvinter Fixture"
    font.fullname = "Solvinter Fixture"
    font.copyright = "Made by make_fixture_fonts.py for the Solvinter tests"
    for code, name, draw, width in GLYPHS:
        glyph = font.createChar(code, name)
        if draw:
            pen = glyph.glyphPen()
            draw(pen)
            pen = None
        glyph.width = width
    return font


if __name__ == "__main__":
    face = make_face()
    face.generate("overlaps.ttf")
    face.generate("overlaps.otf")
