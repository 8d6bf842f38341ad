#!/usr/bin/python3
"""Builds res/rezizur.otf: Debian's Font Awesome 4.7 plus five glyphs of our own, with the speaker
copied over the code-hosting logo at U+F09B (the sounds tile's code point).

Needs python3-fontforge and fonts-font-awesome (developer machines only; the built font is
committed). Run from anywhere: tools/make_icon_font.py [OUTPUT]
"""
import math
import os
import sys

os.environ.setdefault("SOURCE_DATE_EPOCH", "1704067200")  # reproducible head-table dates
import fontforge  # noqa: E402
import psMat  # noqa: E402

SOURCE = "/usr/share/fonts/opentype/font-awesome/FontAwesome.otf"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "res", "rezizur.otf")

# Font Awesome's own box: 1536 wide, from -128 to 1408.
WIDTH = 1536
K = 0.5522847498  # cubic approximation of a quarter circle


def circle(cx, cy, r):
    c = fontforge.contour()
    c.moveTo(cx + r, cy)
    for i in range(4):
        a0 = i * math.pi / 2
        a1 = a0 + math.pi / 2
        p0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
        p3 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
        c1 = (p0[0] - K * r * math.sin(a0), p0[1] + K * r * math.cos(a0))
        c2 = (p3[0] + K * r * math.sin(a1), p3[1] - K * r * math.cos(a1))
        c.cubicTo(c1, c2, p3)
    c.closed = True
    return c


def polygon(points):
    c = fontforge.contour()
    c.moveTo(*points[0])
    for p in points[1:]:
        c.lineTo(*p)
    c.closed = True
    return c


def rect(x0, y0, x1, y1):
    return polygon([(x0, y0), (x0, y1), (x1, y1), (x1, y0)])


def clockwise(c):
    # Every shape is drawn as a filled outline; removeOverlap and exclude read winding.
    if not c.isClockwise():
        c.reverseDirection()
    return c


def layer(*contours):
    lay = fontforge.layer()
    for c in contours:
        lay += clockwise(c)
    return lay


def union(glyph, contours):
    glyph.layers[glyph.activeLayer] = layer(*contours)
    glyph.removeOverlap()
    return glyph.layers[glyph.activeLayer]


def build(font, codepoint, fills, holes=(), fills_after=()):
    """Union of fills, minus the union of holes, plus fills_after (shapes inside the holes)."""
    g = font.createChar(codepoint, "uni%04X" % codepoint)
    g.clear()
    result = union(g, fills)
    if holes:
        for c in union(g, holes):
            c.reverseDirection()  # counter-clockwise inside a clockwise outline: a hole
            result += c
    for c in fills_after:
        result += clockwise(c)
    g.layers[g.activeLayer] = result
    g.removeOverlap()
    g.correctDirection()
    g.width = WIDTH
    g.round()
    return g


def backups(font):
    """A cloud with an upward arrow cut out of it, as wide as Font Awesome's cloud (1920) and about
    as tall as the other tiles' glyphs, so the backups tile's icon is the size of its neighbours'."""
    cloud = [circle(460, 500, 300), circle(860, 720, 430), circle(1230, 470, 280), rect(460, 190, 1230, 520)]
    arrow = [polygon([(500, 560), (768, 900), (1036, 560)]), rect(688, 260, 848, 570)]
    g = build(font, 0x00FE, cloud, holes=arrow)
    # Drawn in x 160..1510, y 190..1150; scaled 1.36 and centred in 1920 by Font Awesome's -128..1408.
    g.transform(psMat.compose(psMat.translate(-835, -670), psMat.compose(psMat.scale(1.36), psMat.translate(960, 640))))
    g.width = 1920
    g.round()


def midi(font):
    """A five-pin DIN socket: a ring with its key at the top and five pins on the lower arc."""
    cx, cy = 768, 640
    pins = [circle(cx + 400 * math.cos(a), cy + 400 * math.sin(a), 95)
            for a in (math.pi * (1 + i / 4) for i in range(5))]
    build(font, 0x00FF, [circle(cx, cy, 768)], holes=[circle(cx, cy, 620)],
          fills_after=pins + [rect(688, 1120, 848, 1320)])


def footswitch(font):
    """A stompbox: a body with two knobs and a round foot button."""
    holes = [circle(768, 300, 270), circle(430, 860, 120), circle(1106, 860, 120)]
    build(font, 0x0100, [rect(128, -128, 1408, 1100)], holes=holes, fills_after=[circle(768, 300, 180)])


def playlists(font):
    """A list of three lines beside a music note."""
    fills = [
        rect(0, 1150, 1000, 1300), rect(0, 850, 1000, 1000), rect(0, 550, 700, 700),
        rect(1290, 130, 1400, 1360),
        polygon([(1400, 1360), (1536, 1200), (1536, 1060), (1400, 1200)]),
        circle(1160, 140, 240),
    ]
    build(font, 0x03A9, fills)


def raspberry(font):
    """A raspberry: drupelets under two leaves."""
    rows = [(860, (500, 768, 1036)), (590, (366, 634, 902, 1170)), (320, (500, 768, 1036)), (70, (768,))]
    drupelets = [circle(x, y, 150) for y, xs in rows for x in xs]
    leaves = [
        polygon([(768, 1000), (300, 1180), (430, 1390), (768, 1160)]),
        polygon([(768, 1000), (1236, 1180), (1106, 1390), (768, 1160)]),
    ]
    build(font, 0x0F01, drupelets + leaves)


def sounds(font):
    """Font Awesome's speaker with sound waves (U+F028) in place of the code-hosting logo."""
    font.selection.select(0xF028)
    font.copy()
    font.selection.select(0xF09B)
    font.paste()
    font[0xF09B].glyphname = "uniF09B"


def main():
    font = fontforge.open(SOURCE)
    for make in (backups, midi, footswitch, playlists, raspberry, sounds):
        make(font)
    font.fontname = "Rezizur"
    font.familyname = "Rezizur"
    font.fullname = "Rezizur"
    font.version = "4.7.0-rvx.1"
    font.copyright = (font.copyright or "Font Awesome by Dave Gandy") + \
        "; glyphs U+00FE, U+00FF, U+0100, U+03A9 and U+0F01 by the Rytmovex developers. SIL OFL 1.1."
    font.sfnt_names = tuple(n for n in font.sfnt_names if n[1] not in ("UniqueID", "Preferred Family"))
    font.generate(OUTPUT)
    print("wrote", OUTPUT)


if __name__ == "__main__":
    main()
