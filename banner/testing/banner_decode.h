// Test support: reads printed banner output back into blocks and, per block,
// into the glyphs of GlyphFont, blank runs and bottom-row text with their
// columns, so that tests compare glyph sequences instead of pictures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace muntal {

enum class ItemKind {
  kGlyph,    // a 12-column cell that equals a glyph of GlyphFont drawn with the ink
  kBlank,    // columns blank in all 12 rows (spaces, tabs, syllable gaps)
  kText,     // plain text on the bottom row with blanks above it
  kUnknown,  // columns with ink above the bottom row that match no glyph
};

struct BlockItem {
  ItemKind kind;
  // kGlyph: the glyph number in GlyphFont. Of glyphs with equal bitmaps the
  // lowest number is given: in the current font the minus sign (key "-",
  // symbol 57) reads as symbol 24 and the white circle (symbol 87) as symbol 23.
  int glyph;
  std::string text;  // kText, kUnknown: the characters of the bottom row
  int column;        // first column
  int width;         // number of columns
};

// One piece of the output: a banner block (12 rows of one width, then an empty
// line), or the text between blocks (the line feed of a line end, pass-through
// lines) with no rows.
struct Block {
  std::vector<std::string> rows;  // the 12 rows as printed, without line feeds
  std::vector<BlockItem> items;
  std::string text;  // a text piece: its bytes, line feeds included
  bool is_banner() const { return !rows.empty(); }
  int width() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
};

// Splits `output` into blocks and text pieces, in order. A block is 12 lines
// of equal, non-zero length followed by an empty line; whatever else is
// there is gathered line by line into text pieces. `ink` is the banner
// character and must not be a blank.
std::vector<Block> decode_banner(std::string_view output, char ink);

// Only the banner blocks of decode_banner, without the text between them.
std::vector<Block> decode_banner_blocks(std::string_view output, char ink);

// Short readable form of a block's items, separated by blanks, for assertions:
// "syl<index>@<column>", "sym<index>@<column>", "jamo<index>@<column>" (the
// index within the glyph's region; for a syllable its syllable index 0..11171),
// "blank<width>@<column>",
// "text'<text>'@<column>", "unknown<width>@<column>".
std::string describe(const Block& block);

// The same for every banner block of the output, one block per line (each
// line ending in "\n"); text pieces are left out.
std::string describe_banner(std::string_view output, char ink);

}  // namespace muntal
