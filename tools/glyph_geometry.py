"""The glyph geometry of muntal's built-in font, and the other numbers and tables of the
program's sources that the tools read, in one place: the tools that make its data files.

The tools in this directory take every size and count of the glyph files from here: a
glyph is ROWS rows of COLUMNS dots packed without gaps into BYTES bytes, most significant
bit first (row r is the COLUMNS bits that start at bit COLUMNS * r of the stream), and
banner/glyphs.bin holds LETTERS + SYLLABLES + SYMBOLS glyphs in that order, followed in
the program by the MODERN composed syllables of banner/modern_glyphs.bin.

A glyph is handled as one integer of ROWS * COLUMNS bits, the first dot the highest.
"""

ROWS = 12
COLUMNS = 12
DOTS = ROWS * COLUMNS
BYTES = (DOTS + 7) // 8  # 18
ROW_MASK = (1 << COLUMNS) - 1

LETTERS = 94  # KS X 1001 Hangul letters 0xA4A1-0xA4FE
SYLLABLES = 2350  # KS X 1001 Hangul syllables 0xB0A1-0xC8FE
SYMBOLS = 167  # JIS X 0208 punctuation, symbols, digits and Latin letters
FONT_GLYPHS = LETTERS + SYLLABLES + SYMBOLS  # 2611, banner/glyphs.bin
FIRST_SYLLABLE_GLYPH = LETTERS
FIRST_SYMBOL_GLYPH = LETTERS + SYLLABLES

FIRST_SYLLABLE_CODE = 0xAC00  # U+AC00, the first modern Hangul syllable
ALL_SYLLABLES = 11172  # U+AC00-U+D7A3
MODERN = ALL_SYLLABLES - SYLLABLES  # 8822, banner/modern_glyphs.bin

CELLS_PER_ROW = 94  # a row of KS X 1001 and JIS X 0208
INITIALS = 19  # the modern initials, vowels and finals (the no-final first)
VOWELS = 21
FINALS = 28

assert BYTES * 8 == DOTS, "the packed glyph must fill its bytes"
assert INITIALS * VOWELS * FINALS == ALL_SYLLABLES

# The C++ constants these numbers are, by header (a test holds them together:
# glyph_geometry.py --check SOURCE_DIR).
CXX_CONSTANTS = {
    "banner/font.h": {
        "kGlyphColumns": COLUMNS,
        "kGlyphRows": ROWS,
        "kGlyphBytes": BYTES,
        "kGlyphCount": FONT_GLYPHS,
        "kOtherSyllableGlyphCount": MODERN,
        "kSymbolCount": SYMBOLS,
    },
    "base/ks_code.h": {"kSyllableCount": SYLLABLES, "kLetterCount": LETTERS},
}


def dot(glyph, row, column):
    """1 where the glyph (an integer of DOTS bits) has ink at row, column."""
    return (glyph >> (DOTS - 1 - COLUMNS * row - column)) & 1


def rows_of(glyph):
    """The glyph's rows, top first, each with its leftmost dot in the highest bit."""
    return [(glyph >> (COLUMNS * (ROWS - 1 - r))) & ROW_MASK for r in range(ROWS)]


def from_rows(rows):
    """The glyph integer of ROWS rows (leftmost dot in the highest bit of each)."""
    assert len(rows) == ROWS
    glyph = 0
    for row in rows:
        glyph = (glyph << COLUMNS) | (row & ROW_MASK)
    return glyph


def to_bytes(glyph):
    return glyph.to_bytes(BYTES, "big")


def from_bytes(data):
    assert len(data) == BYTES
    return int.from_bytes(data, "big")


def read_glyphs(path, count):
    """The `count` glyphs of a glyph file as integers; stops when its size is not count * BYTES."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != count * BYTES:
        raise SystemExit(f"{path}: {len(data)} bytes, expected {count} glyphs x {BYTES} = {count * BYTES}")
    return [from_bytes(data[n * BYTES : (n + 1) * BYTES]) for n in range(count)]


def cxx_constant(text, name):
    """The value of `inline constexpr int NAME = VALUE;` in C++ source text, or None."""
    import re

    match = re.search(r"\bconstexpr\s+int\s+" + name + r"\s*=\s*(\d+)\s*;", text)
    return int(match.group(1)) if match else None


def cxx_string_table(text, name):
    """The string literals of the C++ table `NAME... = { ... };` in order, their escapes
    (\\xNN and \\c) read, comments dropped; as bytes."""
    import re

    match = re.search(r"\b" + name + r"\b[^=]*=\s*\{(.*?)\};", text, re.S)
    if match is None:
        raise SystemExit(f"no table {name}")
    body = "\n".join(line.split("//")[0] for line in match.group(1).splitlines())
    items = []
    for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', body):
        data = bytearray()
        j = 0
        while j < len(literal):
            if literal.startswith("\\x", j):
                data.append(int(literal[j + 2 : j + 4], 16))
                j += 4
            elif literal[j] == "\\":
                data.append(ord(literal[j + 1]))
                j += 2
            else:
                data.extend(literal[j].encode("utf-8"))
                j += 1
        items.append(bytes(data))
    return items


def check(source_dir):
    """Every number of CXX_CONSTANTS as the C++ headers have it; a message per difference."""
    import os

    faults = []
    for header, constants in CXX_CONSTANTS.items():
        with open(os.path.join(source_dir, header), encoding="utf-8") as f:
            text = f.read()
        for name, value in constants.items():
            found = cxx_constant(text, name)
            if found != value:
                faults.append(f"{header}: {name} is {found}, tools/glyph_geometry.py says {value}")
    return faults


if __name__ == "__main__":
    import sys

    if len(sys.argv) != 3 or sys.argv[1] != "--check":
        raise SystemExit("usage: glyph_geometry.py --check SOURCE_DIR")
    problems = check(sys.argv[2])
    for problem in problems:
        print(problem, file=sys.stderr)
    sys.exit(1 if problems else 0)
