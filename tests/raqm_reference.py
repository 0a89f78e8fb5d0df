#!/usr/bin/env python3
"""Positions of muntal's shaped text against an independent renderer.

Pillow with its Raqm layout (HarfBuzz and FriBidi under another program)
draws each prefix of each word in monochrome (mode "1"), as muntal does; the
span from the first dot to the last of a prefix is where its last glyph
stands, so the spans of all prefixes follow every advance and kerning pair.
muntal's span must be within one dot of Pillow's for every prefix.

Usage: raqm_reference.py MUNTAL [FONT_FILE [SIZE]]; exits 77 (skipped) when
Pillow, Raqm or the font is missing.
"""
import os
import subprocess
import sys

SKIP = 77
WORDS = ["AVATAR", "To", "Illinois", "1234567890", "대한민국"]


def main():
    muntal = sys.argv[1]
    font_file = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"
    size = int(sys.argv[3]) if len(sys.argv) > 3 else 24
    try:
        from PIL import Image, ImageDraw, ImageFont, features
    except ImportError:
        print("Pillow is missing (python3-pil)")
        return SKIP
    if not features.check("raqm"):
        print("Pillow has no Raqm layout (libraqm0)")
        return SKIP
    if not os.path.exists(font_file):
        print(font_file, "is missing")
        return SKIP
    font = ImageFont.truetype(font_file, size, layout_engine=ImageFont.Layout.RAQM)

    def pillow_span(text):
        image = Image.new("1", (size * (len(text) + 4), size * 3), 0)
        ImageDraw.Draw(image).text((size, size), text, font=font, fill=1)
        box = image.getbbox()
        return box[2] - box[0]

    prefixes = [word[:n] for word in WORDS for n in range(1, len(word) + 1)]
    env = dict(os.environ, LC_ALL="C.UTF-8")
    out = subprocess.run(
        [muntal, "--font=" + font_file, "--size=%d" % size, "--latin", "--width=256", "--line-gap=0"],
        input="\n".join(prefixes) + "\n",
        capture_output=True,
        text=True,
        env=env,
        check=True,
    ).stdout
    rows = out.split("\n")
    # Every line is one block of equal height: the rows divide evenly.
    height = (len(rows) - 1) // len(prefixes)
    failures = 0
    for i, prefix in enumerate(prefixes):
        block = rows[i * height : (i + 1) * height]
        columns = [c for row in block for c, ch in enumerate(row) if ch == "@"]
        ours = max(columns) - min(columns) + 1
        theirs = pillow_span(prefix)
        status = "ok" if abs(ours - theirs) <= 1 else "DIFFERS"
        failures += status != "ok"
        print("%-12s muntal %4d  Pillow/Raqm %4d  %s" % (prefix, ours, theirs, status))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
