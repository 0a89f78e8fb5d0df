#!/usr/bin/env python3
"""The png form read with Python's standard library alone (zlib): every image
is a valid PNG (chunk lengths and CRCs, IHDR, PLTE, IDAT, IEND) whose dots are
the text form's, at each scale, colour and background.

    tests/png_check.py path/to/muntal
"""
import collections
import os
import struct
import subprocess
import sys
import zlib


def chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at : at + 4])
        kind = data[at + 4 : at + 8]
        body = data[at + 8 : at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length : at + 12 + length])
        assert zlib.crc32(kind + body) == crc, f"bad CRC in {kind!r}"
        yield kind, body
        at += 12 + length


def decode(data):
    """The image as rows of palette indexes (or of RGB and RGBA pixels), its
    palette and transparency."""
    header, palette, alpha, idat = None, None, b"", b""
    kinds = []
    for kind, body in chunks(data):
        kinds.append(kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i : i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
    assert kinds[0] == b"IHDR" and kinds[-1] == b"IEND", kinds
    width, height, depth, colour_type, _, _, interlace = header
    channels = {3: 1, 2: 3, 6: 4}[colour_type]
    assert interlace == 0 and (depth in (1, 2, 4, 8) if colour_type == 3 else depth == 8), header
    raw = zlib.decompress(idat)
    stride = (width * depth * channels + 7) // 8
    bpp = max(1, depth * channels // 8)  # the bytes a filter looks back
    rows, previous = [], bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1 : at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 255
            else:
                assert kind == 0, f"filter {kind}"
        previous = line
        indexes = []
        for x in range(width):
            if colour_type == 3:
                bit = x * depth
                byte = line[bit // 8]
                indexes.append((byte >> (8 - depth - bit % 8)) & ((1 << depth) - 1))
            else:
                indexes.append(tuple(line[x * channels : (x + 1) * channels]))
        rows.append(indexes)
    assert at == len(raw), "bytes after the last row"
    return rows, palette, alpha


def picture(rows, scale):
    """One string per row of dots: "@" for ink (any pixel but the background,
    the most common one), "?" where a dot's pixels differ; trailing blanks
    and empty rows at the end dropped."""
    counts = collections.Counter(p for row in rows for p in row)
    background = counts.most_common(1)[0][0]
    out = []
    for y in range(0, len(rows), scale):
        line = ""
        for x in range(0, len(rows[0]), scale):
            cells = {rows[y + dy][x + dx] != background for dy in range(scale) for dx in range(scale)}
            line += "?" if len(cells) > 1 else "@" if cells.pop() else " "
        out.append(line.rstrip())
    while out and not out[-1]:
        out.pop()
    return out


def text_picture(text):
    out = [line.rstrip() for line in text.split("\n")]
    while out and not out[-1]:
        out.pop()
    return out


def main():
    muntal = sys.argv[1]
    env = dict(os.environ, LC_ALL="C.UTF-8")
    cases = [
        (["한글"], 8, ["--color=red"], (205, 0, 0), False),
        (["한글"], 4, [], (0, 0, 0), False),
        (["sa-rang", "hae-yo"], 1, ["--color=#3366cc", "--background=black"], (0x33, 0x66, 0xCC), False),
        (["-w", "30", "han", "geul"], 3, ["--color=rainbow", "--background=none"], None, False),
        (["한글"], 8, ["--color=red:blue"], None, False),
        (["sa-rang"], 2, ["--color=#ff0000:#00ff00:blue", "--gradient=diagonal"], None, False),
    ]
    failures = 0
    for words, scale, options, ink, transparent in cases:
        text = subprocess.run([muntal, *words], env=env, capture_output=True, check=True).stdout
        png = subprocess.run(
            [muntal, "--format=png", f"--scale={scale}", *options, *words],
            env=env,
            capture_output=True,
            check=True,
        ).stdout
        rows, palette, alpha = decode(png)
        got = picture(rows, scale)
        want = text_picture(text.decode())
        name = " ".join(["--format=png", f"--scale={scale}", *options, *words])
        if got != want:
            failures += 1
            print(f"{name}: the dots differ", "\n".join(got), "--", "\n".join(want), sep="\n")
        if ink is not None and palette[1] != ink:
            failures += 1
            print(f"{name}: ink {palette[1]}, not {ink}")
        if palette is not None and transparent != (alpha[:1] == b"\x00"):
            failures += 1
            print(f"{name}: transparency {alpha!r}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
