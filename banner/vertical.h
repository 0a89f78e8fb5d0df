// Vertical setting: each input line becomes a column of its glyphs read top
// to bottom, Hangul, Hanja and kana upright, Latin letters and digits turned
// a quarter right (as CSS text-orientation: mixed), the punctuation that has
// vertical forms drawn in them; the columns stand right to left.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "banner/dots.h"
#include "banner/layout.h"
#include "typeface/typeface.h"

namespace muntal {

// How a character stands in a column.
enum class VerticalTurn : uint8_t {
  upright,
  quarter_right,  // turned a quarter right
  corner,         // a comma or full stop: in the top right corner of its cell
};

// How `code_point` stands; `upright` keeps letters and digits upright.
VerticalTurn vertical_turn(char32_t code_point, bool upright);

// The vertical presentation form (U+FE10..U+FE19) of `code_point`, or 0.
char32_t vertical_form(char32_t code_point);

// One column: its dots, as wide as the typeface is tall (or its widest
// upright glyph), grown downwards; the text items met on its line.
struct VerticalColumn {
  DotRaster dots;
  std::string text;
  bool after_upright = false;  // the last glyph stood upright
};

// The rows a column may take: a line longer than that goes on in the next
// column, as in a page set vertically; room is left for the effects (a
// renderer draws at most kMaxGlyphHeight rows).
inline constexpr int kMaxColumnRows = 384;

// Adds the items of `block` under what `column` holds: glyphs by how their
// characters (`code_points`; upright when unknown) stand, blanks as blank
// rows. A glyph the typeface has in its vertical form is drawn in that form.
// A glyph that would take the column past kMaxColumnRows starts a new one;
// the full ones are moved to `full`.
void add_to_column(const BlockLayout& block, const DotScale& scale,
                   const std::unordered_map<GlyphId, char32_t>& code_points, bool upright,
                   VerticalColumn& column, std::vector<VerticalColumn>& full);

// Dots between two columns of a typeface `height` dots tall.
inline int column_gap(int height) {
  return height / 2 > 1 ? height / 2 : 1;
}

// The columns side by side, the first the rightmost, `gap` dots apart, each
// at the top.
void set_columns(const std::vector<VerticalColumn>& columns, int gap, DotRaster& out);

}  // namespace muntal
