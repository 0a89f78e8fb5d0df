#!/usr/bin/env python3
# Writes scanner/text_tables.inc, the tables that let the line scanner read
# Hangul typed as UTF-8 or EUC-KR. Rebuild with, from the top of the tree:
#
#     python3 tools/make_text_tables.py
#
# Every character is decoded by the C library's iconv(3) (glibc, through
# ctypes), so the tables hold what the character sets say and nothing we typed:
#
# - HangulSyllableTable: the code points of the 2350 syllables of KS X 1001, in
#   KS code order (EUC-KR 0xB0A1 + ...). The order is also code point order, so
#   the scanner finds a syllable's index by binary search.
# - SymbolCharTable: each character that stands for one of the 167 symbol
#   glyphs, with the glyph's index. Glyph i draws a JIS X 0208 character (row
#   and cell as in banner/font.cc); the characters standing for it are the
#   decodings of that character's Shift JIS code under SHIFT_JIS and under CP932
#   (they differ for a few, e.g. the wave dash), and the decodings of the
#   glyph's single-byte key when that is not ASCII (the half-width katakana) or
#   when SHIFT_JIS reads the ASCII byte as something else (0x5C is the yen sign,
#   0x7E the overline). ASCII itself is left to the scanner as bytes.
# - EucKrSymbolTable: the KS X 1001 codes, outside the Hangul letters and
#   syllables, that EUC-KR decodes to one of the characters of SymbolCharTable.
#
# - ConjoiningLetterTable: for each conjoining jamo U+1100-U+11FF, the Hangul
#   letter of KS X 1001 that is the same letter standing alone (a compatibility
#   jamo U+3131 + n, letter n), or -1. Taken from Python's Unicode database: the
#   jamo and the letter have the same name after "HANGUL CHOSEONG", "JUNGSEONG"
#   or "JONGSEONG" and "HANGUL LETTER", or the letter's compatibility
#   decomposition is that jamo (U+318E ARAEAE is U+11A1 ARAEA-I, the filler
#   U+3164 is U+1160).
#
# It also checks that EUC-KR 0xA4A1 + n is U+3131 + n for the 94 letters, which
# the scanner computes instead of looking up.

import ctypes
import ctypes.util
import os
import re
import sys
import unicodedata

# The glyph order of the symbols is the font tool's.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_font import symbol_row_cell  # noqa: E402
import glyph_geometry as geometry  # noqa: E402

SYLLABLES = geometry.SYLLABLES
LETTERS = geometry.LETTERS
SYMBOLS = geometry.SYMBOLS
CELLS_PER_ROW = geometry.CELLS_PER_ROW

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
libc.iconv_close.argtypes = [ctypes.c_void_p]


def decode(data, charset):
    """The code points iconv(3) makes of `data` in `charset`, or None when it
    refuses any of it."""
    cd = libc.iconv_open(b"UTF-32BE", charset.encode())
    if cd in (None, ctypes.c_void_p(-1).value):
        sys.exit(f"iconv does not know {charset}")
    try:
        inbuf = ctypes.create_string_buffer(bytes(data), len(data))
        outbuf = ctypes.create_string_buffer(64)
        in_ptr = ctypes.c_char_p(ctypes.addressof(inbuf))
        out_ptr = ctypes.c_char_p(ctypes.addressof(outbuf))
        in_left = ctypes.c_size_t(len(data))
        out_left = ctypes.c_size_t(64)
        r = libc.iconv(cd, ctypes.byref(in_ptr), ctypes.byref(in_left), ctypes.byref(out_ptr), ctypes.byref(out_left))
        if r == ctypes.c_size_t(-1).value or in_left.value != 0:
            return None
        out = outbuf.raw[: 64 - out_left.value]
        return [int.from_bytes(out[i : i + 4], "big") for i in range(0, len(out), 4)]
    finally:
        libc.iconv_close(cd)


def single(data, charset):
    cps = decode(data, charset)
    return cps[0] if cps is not None and len(cps) == 1 else None


def ks_bytes(code):
    return bytes([code >> 8, code & 0xFF])


def shift_jis(row, cell):
    """The Shift JIS bytes of JIS X 0208 row and cell."""
    lead = (row + 1) // 2 + 0x80
    if lead > 0x9F:
        lead += 0x40
    if row % 2 == 1:
        trail = cell + 0x3F
        if trail >= 0x7F:
            trail += 1
    else:
        trail = cell + 0x9E
    return bytes([lead, trail])


def symbol_keys(root):
    """The key bytes of SymbolKeyTable, read from banner/font.cc."""
    text = open(os.path.join(root, "banner", "font.cc"), encoding="utf-8").read()
    keys = geometry.cxx_string_table(text, "SymbolKeyTable")
    if len(keys) != SYMBOLS:
        sys.exit(f"read {len(keys)} symbol keys from banner/font.cc, expected {SYMBOLS}")
    return keys


def syllable_table():
    cps = []
    for i in range(SYLLABLES):
        code = ((0xB0 + i // CELLS_PER_ROW) << 8) | (0xA1 + i % CELLS_PER_ROW)
        cp = single(ks_bytes(code), "EUC-KR")
        if cp is None or not 0xAC00 <= cp <= 0xD7A3:
            sys.exit(f"EUC-KR {code:04X} is not a Hangul syllable")
        cps.append(cp)
    if cps != sorted(set(cps)):
        sys.exit("the syllables are not in code point order")
    return cps


def check_letters():
    for n in range(LETTERS):
        cp = single(ks_bytes(0xA4A1 + n), "EUC-KR")
        if cp != 0x3131 + n:
            sys.exit(f"EUC-KR {0xA4A1 + n:04X} is not U+{0x3131 + n:04X}")


def symbol_chars(keys):
    table = {}

    def add(cp, i, source):
        if cp is None or cp < 0x80:
            return
        if table.get(cp, i) != i:
            sys.exit(f"U+{cp:04X} ({source}) stands for glyphs {table[cp]} and {i}")
        table[cp] = i

    for i in range(SYMBOLS):
        sjis = shift_jis(*symbol_row_cell(i))
        for charset in ("SHIFT_JIS", "CP932"):
            cp = single(sjis, charset)
            if cp is None:
                sys.exit(f"{charset} cannot decode {sjis.hex()} (glyph {i})")
            add(cp, i, f"{charset} {sjis.hex()}")
        if len(keys[i]) == 1:
            for charset in ("SHIFT_JIS", "CP932"):
                add(single(keys[i], charset), i, f"{charset} key {keys[i].hex()}")
        elif keys[i] != sjis:
            sys.exit(f"glyph {i}: two-byte key {keys[i].hex()} is not its code {sjis.hex()}")
    return table


def euc_kr_symbols(chars):
    table = []
    for hi in range(0xA1, 0xFF):
        if hi == 0xA4 or 0xB0 <= hi <= 0xC8:
            continue  # the letters and the syllables
        for lo in range(0xA1, 0xFF):
            cp = single(bytes([hi, lo]), "EUC-KR")
            if cp is not None and cp in chars:
                table.append(((hi << 8) | lo, chars[cp]))
    return table


def conjoining_letters():
    """Letter index 0..93 of each conjoining jamo U+1100-U+11FF, or -1."""
    by_name = {}
    for n in range(LETTERS):
        name = unicodedata.name(chr(0x3131 + n))
        if name.startswith("HANGUL LETTER "):
            by_name[name[len("HANGUL LETTER ") :]] = n
    table = [-1] * 0x100
    for cp in range(0x1100, 0x1200):
        name = unicodedata.name(chr(cp), "")
        for role in ("HANGUL CHOSEONG ", "HANGUL JUNGSEONG ", "HANGUL JONGSEONG "):
            if name.startswith(role) and name[len(role) :] in by_name:
                table[cp - 0x1100] = by_name[name[len(role) :]]
    for n in range(LETTERS):
        parts = unicodedata.decomposition(chr(0x3131 + n)).split()
        if len(parts) != 2 or parts[0] != "<compat>":
            sys.exit(f"U+{0x3131 + n:04X} has no compatibility decomposition to one jamo")
        cp = int(parts[1], 16)
        if not 0x1100 <= cp <= 0x11FF or table[cp - 0x1100] not in (-1, n):
            sys.exit(f"U+{0x3131 + n:04X} decomposes to U+{cp:04X}, named for another letter")
        table[cp - 0x1100] = n
    return table


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    output = os.path.join(root, "scanner", "text_tables.inc")
    keys = symbol_keys(root)
    syllables = syllable_table()
    check_letters()
    chars = symbol_chars(keys)
    euc = euc_kr_symbols(chars)
    conjoining = conjoining_letters()

    out = []
    out.append("// Generated by tools/make_text_tables.py from glibc's iconv and the Unicode")
    out.append("// database of Python; do not edit.")
    out.append("// clang-format off")
    out.append("")
    out.append(f"// The {SYLLABLES} Hangul syllables of KS X 1001 in code order (ascending).")
    out.append(f"constexpr uint16_t HangulSyllableTable[{SYLLABLES}] = {{")
    for i in range(0, SYLLABLES, 10):
        out.append("    " + " ".join(f"0x{cp:04X}," for cp in syllables[i : i + 10]))
    out.append("};")
    out.append("")
    out.append("// Characters that stand for a symbol glyph, by code point: {code point, glyph}.")
    out.append(f"constexpr SymbolChar SymbolCharTable[{len(chars)}] = {{")
    for cp in sorted(chars):
        out.append(f"    {{0x{cp:04X}, {chars[cp]}}},  // {chr(cp)}")
    out.append("};")
    out.append("")
    out.append("// KS X 1001 symbols that are one of those characters: {KS code, glyph}.")
    out.append(f"constexpr EucKrSymbol EucKrSymbolTable[{len(euc)}] = {{")
    for code, i in euc:
        out.append(f"    {{0x{code:04X}, {i}}},  // {chr(single(ks_bytes(code), 'EUC-KR'))}")
    out.append("};")
    out.append("")
    out.append("// The letter index (KS code 0xA4A1 + index) of each conjoining jamo")
    out.append("// U+1100-U+11FF standing alone, or -1; from the Unicode database.")
    out.append("constexpr int8_t ConjoiningLetterTable[256] = {")
    for i in range(0, 0x100, 16):
        out.append("    " + " ".join(f"{n}," for n in conjoining[i : i + 16]) + f"  // U+{0x1100 + i:04X}")
    out.append("};")
    out.append("")
    out.append("// clang-format on")
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    print(
        f"wrote {output}: {len(chars)} symbol characters, {len(euc)} KS X 1001 symbols, "
        f"{sum(n >= 0 for n in conjoining)} conjoining jamo with a letter"
    )


if __name__ == "__main__":
    main()
