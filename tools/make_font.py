#!/usr/bin/env python3
# Builds banner/glyphs.bin, the 2611-glyph 12x12 font of muntal, from Debian's
# Baekmuk Gulim 12 (Hangul letters and syllables) and Shinonome Gothic 12 (symbols).
#
# Rebuild with one command, from the top of the source tree:
#
#     python3 tools/make_font.py
#
# It runs `apt-get download xfonts-baekmuk xfonts-shinonome` in a scratch
# directory, unpacks them with `dpkg-deb -x` and writes banner/glyphs.bin.
# Already unpacked fonts can be given with --baekmuk and --shinonome.

import argparse
import gzip
import hashlib
import os
import struct
import subprocess
import sys
import tempfile


sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyph_geometry as geometry  # noqa: E402  (the one place of the glyph sizes and counts)

GLYPH_COLUMNS = geometry.COLUMNS
GLYPH_ROWS = geometry.ROWS
GLYPH_BYTES = geometry.BYTES
GLYPH_COUNT = geometry.FONT_GLYPHS
LETTERS = geometry.LETTERS
SYLLABLES = geometry.SYLLABLES
SYMBOLS = geometry.SYMBOLS

BAEKMUK_FILE = "usr/share/fonts/X11/75dpi/gulim12.pcf.gz"
SHINONOME_FILE = "usr/share/fonts/X11/misc/shnmk12.pcf.gz"

# The glyphs whose bytes are fixed by the program's own documentation; they win
# over whatever the fonts draw. Keys are glyph numbers in the whole block.
FIRST_SYLLABLE = LETTERS
FIRST_SYMBOL = LETTERS + SYLLABLES
FIXED_GLYPHS = {
    FIRST_SYMBOL + 115: "00 00 60 06 00 90 09 00 90 10 81 F8 10 82 04 20 40 00",  # A
    FIRST_SYMBOL + 105: "00 00 E0 11 02 08 20 82 08 20 82 08 20 81 10 0E 00 00",  # 0
    FIRST_SYMBOL + 75: "00 02 08 20 81 10 7F C0 A0 04 07 FC 04 00 40 04 00 00",  # yen
    FIRST_SYLLABLE + 0: "00 C0 04 7C 40 44 04 40 87 10 42 04 C0 40 04 00 40 04",  # ka
    0: "00 00 00 00 00 F0 01 00 10 01 00 10 01 00 00 00 00 00",  # kiyeok
    51: " ".join(["00"] * GLYPH_BYTES),  # Hangul filler: always blank
}
# Symbol 13 (key 0x7E) is an overline: one full row of ink along the top.
OVERLINE_SYMBOL = 13
OVERLINE_ROWS = [geometry.ROW_MASK] + [0] * (GLYPH_ROWS - 1)


# --- PCF reading -------------------------------------------------------------

PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_COMPRESSED_METRICS = 0x100


class PcfFont:
    """The metrics, bitmaps and encoding of a PCF file, enough to draw glyphs."""

    def __init__(self, path):
        with gzip.open(path, "rb") if path.endswith(".gz") else open(path, "rb") as f:
            self.data = f.read()
        self.path = path
        if self.data[:4] != b"\x01fcp":
            sys.exit(f"{path}: not a PCF font")
        (count,) = struct.unpack_from("<i", self.data, 4)
        self.tables = {}
        for n in range(count):
            kind, fmt, size, offset = struct.unpack_from("<iiii", self.data, 8 + 16 * n)
            self.tables[kind] = (fmt, offset)
        self._read_metrics()
        self._read_bitmaps()
        self._read_encodings()

    def _table(self, kind):
        if kind not in self.tables:
            sys.exit(f"{self.path}: PCF table {kind} missing")
        _, offset = self.tables[kind]
        (fmt,) = struct.unpack_from("<i", self.data, offset)
        # Bit 2 of the format says whether the table's integers are big-endian.
        endian = ">" if fmt & 4 else "<"
        return fmt, offset + 4, endian

    def _read_metrics(self):
        fmt, pos, e = self._table(PCF_METRICS)
        self.metrics = []
        if fmt & PCF_COMPRESSED_METRICS:
            (n,) = struct.unpack_from(e + "h", self.data, pos)
            pos += 2
            for i in range(n):
                lsb, rsb, width, ascent, descent = (b - 0x80 for b in self.data[pos + 5 * i : pos + 5 * i + 5])
                self.metrics.append((lsb, rsb, width, ascent, descent))
        else:
            (n,) = struct.unpack_from(e + "i", self.data, pos)
            pos += 4
            for i in range(n):
                lsb, rsb, width, ascent, descent, _ = struct.unpack_from(e + "hhhhhH", self.data, pos + 12 * i)
                self.metrics.append((lsb, rsb, width, ascent, descent))

    def _read_bitmaps(self):
        fmt, pos, e = self._table(PCF_BITMAPS)
        (n,) = struct.unpack_from(e + "i", self.data, pos)
        pos += 4
        self.bitmap_offsets = struct.unpack_from(e + "%di" % n, self.data, pos)
        pos += 4 * n + 16  # the four bitmap sizes follow the offsets
        self.bitmap_base = pos
        self.row_pad = 1 << (fmt & 3)
        self.msb_first = bool(fmt & 8)
        self.scan_unit = 1 << ((fmt >> 4) & 3)
        self.msbyte_first = bool(fmt & 4)

    def _read_encodings(self):
        _, pos, e = self._table(PCF_BDF_ENCODINGS)
        min2, max2, min1, max1, _default = struct.unpack_from(e + "hhhhh", self.data, pos)
        pos += 10
        self.enc = (min2, max2, min1, max1)
        count = (max2 - min2 + 1) * (max1 - min1 + 1)
        self.glyph_index = struct.unpack_from(e + "%dH" % count, self.data, pos)

    def glyph_number(self, code):
        min2, max2, min1, max1 = self.enc
        b1, b2 = code >> 8, code & 0xFF
        if not (min1 <= b1 <= max1 and min2 <= b2 <= max2):
            return None
        g = self.glyph_index[(b1 - min1) * (max2 - min2 + 1) + (b2 - min2)]
        return None if g == 0xFFFF else g

    def cell_rows(self, code):
        """The GLYPH_ROWS rows of the glyph for `code`, leftmost pixel in the highest bit."""
        g = self.glyph_number(code)
        if g is None:
            sys.exit(f"{self.path}: no glyph for code 0x{code:04X}")
        lsb, rsb, _width, ascent, descent = self.metrics[g]
        # Every glyph used must fill the whole cell with its baseline two rows
        # above the bottom, so that its bitmap rows are the cell rows without
        # any shifting.
        if (lsb, rsb, ascent, descent) != (0, GLYPH_COLUMNS, GLYPH_ROWS - 2, 2):
            sys.exit(
                f"{self.path}: glyph 0x{code:04X} has box lsb={lsb} rsb={rsb} "
                f"ascent={ascent} descent={descent}, expected {GLYPH_COLUMNS}x{GLYPH_ROWS} at (0,-2)"
            )
        row_bytes = (GLYPH_COLUMNS + 7) // 8
        stride = (row_bytes + self.row_pad - 1) // self.row_pad * self.row_pad
        start = self.bitmap_base + self.bitmap_offsets[g]
        rows = []
        for r in range(GLYPH_ROWS):
            raw = bytearray(self.data[start + r * stride : start + (r + 1) * stride])
            if self.msbyte_first != self.msb_first and self.scan_unit > 1:
                for u in range(0, len(raw), self.scan_unit):
                    raw[u : u + self.scan_unit] = raw[u : u + self.scan_unit][::-1]
            if not self.msb_first:
                raw = bytearray(int(f"{b:08b}"[::-1], 2) for b in raw)
            rows.append(int.from_bytes(raw[:row_bytes], "big") >> (8 * row_bytes - GLYPH_COLUMNS))
        return rows


# --- Building the font -------------------------------------------------------


def pack_rows(rows):
    """Packs the rows (leftmost dot in the highest bit) into the glyph bit stream."""
    return geometry.to_bytes(geometry.from_rows(rows))


def unpack_rows(glyph):
    return geometry.rows_of(geometry.from_bytes(glyph))


def symbol_row_cell(i):
    """JIS X 0208 row and cell drawn by symbol glyph i."""
    if i <= 90:
        return 1, i + 4
    if i <= 104:
        return 2, i - 90
    if i <= 114:
        return 3, i - 89
    if i <= 140:
        return 3, i - 82
    return 3, i - 76


def build(baekmuk, shinonome):
    glyphs = []
    for n in range(LETTERS):
        glyphs.append(pack_rows(baekmuk.cell_rows(0x2421 + n)))
    for i in range(SYLLABLES):
        glyphs.append(pack_rows(baekmuk.cell_rows(((0x30 + i // 94) << 8) | (0x21 + i % 94))))
    for i in range(SYMBOLS):
        row, cell = symbol_row_cell(i)
        glyphs.append(pack_rows(shinonome.cell_rows(((0x20 + row) << 8) | (0x20 + cell))))

    for n, text in sorted(FIXED_GLYPHS.items()):
        fixed = bytes.fromhex(text)
        if glyphs[n] != fixed:
            print(f"glyph {n}: font bytes {glyphs[n].hex(' ')} replaced by {text.lower()}")
            glyphs[n] = fixed
    overline = pack_rows(OVERLINE_ROWS)
    n = FIRST_SYMBOL + OVERLINE_SYMBOL
    if glyphs[n] != overline:
        print(f"glyph {n} (overline): font rows {unpack_rows(glyphs[n])} replaced by a top row")
        glyphs[n] = overline

    for n, g in enumerate(glyphs):
        if n != 51 and not any(g):
            sys.exit(f"glyph {n} has no ink")
    return b"".join(glyphs)


def fetch_fonts(workdir):
    """Downloads and unpacks the two Debian packages; returns the font paths."""
    subprocess.run(["apt-get", "download", "xfonts-baekmuk", "xfonts-shinonome"], cwd=workdir, check=True)
    root = os.path.join(workdir, "root")
    for deb in sorted(os.listdir(workdir)):
        if deb.endswith(".deb"):
            subprocess.run(["dpkg-deb", "-x", os.path.join(workdir, deb), root], check=True)
    return os.path.join(root, BAEKMUK_FILE), os.path.join(root, SHINONOME_FILE)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--baekmuk", help="path of gulim12.pcf.gz (default: download)")
    parser.add_argument("--shinonome", help="path of shnmk12.pcf.gz (default: download)")
    parser.add_argument("-o", "--output", default=os.path.join(here, "..", "banner", "glyphs.bin"))
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as workdir:
        baekmuk_path, shinonome_path = args.baekmuk, args.shinonome
        if not (baekmuk_path and shinonome_path):
            fetched = fetch_fonts(workdir)
            baekmuk_path = baekmuk_path or fetched[0]
            shinonome_path = shinonome_path or fetched[1]
        font = build(PcfFont(baekmuk_path), PcfFont(shinonome_path))

    assert LETTERS + SYLLABLES + SYMBOLS == GLYPH_COUNT
    assert len(font) == GLYPH_COUNT * GLYPH_BYTES
    with open(args.output, "wb") as f:
        f.write(font)
    print(f"{os.path.normpath(args.output)}: {len(font)} bytes, sha256 {hashlib.sha256(font).hexdigest()}")


if __name__ == "__main__":
    main()
