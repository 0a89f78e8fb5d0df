"""The glyph geometry of muntal's built-in font, for the tools that make its data files.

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

assert BYTES * 8 == DOTS, "the packed glyph must fill its bytes"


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
