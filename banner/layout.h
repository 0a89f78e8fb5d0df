// The block under construction as laid-out items: glyphs, blanks and plain
// text, each with the columns it takes. The banner lays tokens out here with
// the fit rule; at a flush a renderer turns the finished block into bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "banner/classic_typeface.h"
#include "banner/dots.h"
#include "typeface/typeface.h"

namespace muntal {

inline constexpr int kBlankColumns = 5;  // a space; a tab is two of them
inline constexpr int kGapColumns = 1;    // between two syllables drawn one after the other
// At half height one output row shows two dot rows.
inline constexpr int kHalfHeightRows = kGlyphRows / 2;
constexpr int half_height_rows(int dot_rows) {
  return (dot_rows + 1) / 2;
}
static_assert(half_height_rows(kGlyphRows) == kHalfHeightRows);

// A block holds at most this many inks (LayoutItem::ink is one byte).
inline constexpr size_t kMaxInks = 256;

// The character an ink dot is drawn with in the text forms, and the terminal
// columns it takes (a blank dot takes as many).
struct InkCell {
  char bytes[4] = {'@'};
  uint8_t length = 1;
  uint8_t columns = 1;
  bool operator==(const InkCell&) const = default;
};

enum class LayoutKind : uint8_t {
  glyph,  // a glyph of the block's typeface
  blank,  // blank columns in every row: spaces, tabs, the syllable gap
  text,   // plain text on the bottom row, blanks above it
};

struct LayoutItem {
  LayoutKind kind;
  uint8_t ink = 0;         // glyph: its ink, an index into BlockLayout::inks
  GlyphId glyph = 0;       // glyph: its number in the block's typeface
  long column = 0;         // the first column
  long columns = 0;        // terminal columns taken
  size_t text_offset = 0;  // text: its bytes in BlockLayout::text
  size_t text_length = 0;
};

struct BlockLayout {
  std::vector<LayoutItem> items;
  std::string text;                // the bytes of the text items
  std::vector<InkCell> inks;       // the inks of the glyphs; nearly always one
  long cursor = 0;                 // next free column; 0 for an empty block
  bool has_content = false;        // drawn since the last flush: a flush prints
  bool last_was_syllable = false;  // decides the gap between two syllables
  // The font the glyphs are drawn from; its geometry is the block's. For the
  // classic font the glyph numbers are places in GlyphFont.
  const Typeface* typeface = &classic_typeface();
  // Chosen when the block's first item is laid out: whether an output row
  // shows two dot rows, the rows of the block (the typeface's height, or half
  // of it rounded up) and the row that takes plain text (the baseline's).
  bool half = false;
  int row_count = kGlyphRows;
  int text_row = kGlyphRows - 1;
  // Blank rows under the block: one empty line, or what --line-gap set.
  int gap_rows = 1;
  bool half_height() const { return half; }
  // Where the effects made a shadow or a frame that the settings draw in a
  // colour or a character of its own: the kind of every dot of the block,
  // from its left edge (banner/dots.h); null otherwise. Also the character
  // of the shadow's dots, when it is not the ink.
  const DotRaster* kinds = nullptr;
  bool has_shadow_ink = false;
  InkCell shadow_ink;
  // The kind of dot (r, x) (kInkDot for ink where no kinds are given).
  uint8_t kind_at(int r, long x) const {
    if (kinds == nullptr || r < 0 || x < 0 || r >= kinds->rows || x >= kinds->cols) return kInkDot;
    const uint8_t kind = kinds->at(r, static_cast<int>(x));
    return kind == 0 ? kInkDot : kind;
  }
};

}  // namespace muntal
