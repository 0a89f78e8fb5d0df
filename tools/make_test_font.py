#!/usr/bin/env python3
"""Builds the small TrueType font the shaping tests draw with.

Every glyph is a few boxes on a grid of 100 font units, so that at 10 pixels
to the em (1000 units) each box covers whole dots and the expected dots can
be worked out by hand. The font has what a text renderer must get right:

  A, V    a kerning pair: V moves 2 dots towards A
  e, U+0301  a mark attached to its base by anchors (mark feature)
  f, i    a default ligature: f i becomes one glyph, f_i
  T       a glyph taller than the em: 1.2 em high, 0.3 below the baseline
  U+05D0, U+05D1  Hebrew alef and bet, a right-to-left pair

Usage: make_test_font.py OUTPUT.ttf   (needs fontTools: python3-fonttools)
"""
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

# name: (code point, advance, [boxes as (x0, y0, x1, y1) in font units])
GLYPHS = {
    ".notdef": (None, 500, []),
    "space": (0x20, 300, []),
    "A": (0x41, 500, [(0, 0, 100, 700), (300, 0, 400, 700), (0, 600, 400, 700)]),
    "V": (0x56, 500, [(0, 0, 100, 700), (300, 0, 400, 700), (0, 0, 400, 100)]),
    "e": (0x65, 500, [(0, 0, 400, 400)]),
    "acutecomb": (0x301, 0, [(0, 0, 200, 100)]),
    "f": (0x66, 400, [(0, 0, 100, 700)]),
    "i": (0x69, 300, [(0, 0, 100, 500)]),
    "f_i": (None, 800, [(0, 0, 700, 100), (0, 600, 700, 700)]),
    "T": (0x54, 400, [(100, -300, 200, 1200)]),
    "alef": (0x5D0, 400, [(0, 0, 300, 700)]),
    "bet": (0x5D1, 300, [(0, 0, 200, 200)]),
}

FEATURES = """
languagesystem DFLT dflt;
languagesystem latn dflt;
languagesystem hebr dflt;
feature kern { pos A V -200; } kern;
feature liga { sub f i by f_i; } liga;
markClass acutecomb <anchor 100 0> @TOP;
feature mark { pos base e <anchor 200 600> mark @TOP; } mark;
table GDEF {
  GlyphClassDef [A V e f i T alef bet], [f_i], [acutecomb], ;
} GDEF;
"""


def glyph_of(boxes):
    pen = TTGlyphPen(None)
    for x0, y0, x1, y1 in boxes:
        pen.moveTo((x0, y0))
        pen.lineTo((x0, y1))
        pen.lineTo((x1, y1))
        pen.lineTo((x1, y0))
        pen.closePath()
    return pen.glyph()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    names = list(GLYPHS)
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({cp: name for name, (cp, _, _) in GLYPHS.items() if cp is not None})
    builder.setupGlyf({name: glyph_of(boxes) for name, (_, _, boxes) in GLYPHS.items()})
    metrics = {}
    for name, (_, advance, boxes) in GLYPHS.items():
        left = min((b[0] for b in boxes), default=0)
        metrics[name] = (advance, left)
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "MuntalShapingTest", "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    builder.setupPost()
    addOpenTypeFeaturesFromString(builder.font, FEATURES)
    builder.save(sys.argv[1])


if __name__ == "__main__":
    main()
