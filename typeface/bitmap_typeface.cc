// Glyphs given as rows: each row is stored as whole 64-bit words, so that a
// word of a row is one load.
#include "typeface/bitmap_typeface.h"

#include <algorithm>

namespace muntal {

// The height is clamped again inside the baseline's bound so that the baseline stays on an
// existing row: height 0 with baseline 5 becomes 1 and 0.
BitmapTypeface::BitmapTypeface(int height, int baseline)
    : Typeface(std::clamp(height, 1, kMaxGlyphHeight),
               std::clamp(baseline, 0, std::clamp(height, 1, kMaxGlyphHeight) - 1)) {}

GlyphId BitmapTypeface::add(char32_t code_point, int width, int advance,
                            const std::vector<uint64_t>& rows) {
  // A row given as one value holds at most 64 dots.
  width = std::clamp(width, 0, kRowWordDots);
  Stored glyph;
  // The width, already clamped, is the lower bound, so a glyph never advances by less than it is
  // wide: width 8 with advance 5 advances 8.
  glyph.advance = std::clamp(advance, width, kMaxGlyphWidth);
  glyph.dots.reset(height(), width);
  // Values past height() are ignored.
  for (int r = 0; r < height() && static_cast<size_t>(r) < rows.size(); ++r) {
    glyph.dots.set_word(r, 0, rows[static_cast<size_t>(r)]);
  }
  return keep(code_point, std::move(glyph));
}

GlyphId BitmapTypeface::add_words(char32_t code_point, int width, int advance,
                                  const std::vector<uint64_t>& words) {
  width = std::clamp(width, 0, kMaxGlyphWidth);
  Stored glyph;
  glyph.advance = std::clamp(advance, width, kMaxGlyphWidth);
  glyph.dots.reset(height(), width);
  const size_t across = static_cast<size_t>(row_words(width));
  for (int r = 0; r < height(); ++r) {
    for (size_t k = 0; k < across; ++k) {
      // Rows lie end to end, across words each: with across 2, word 1 of row 3 is words[7].
      const size_t at = static_cast<size_t>(r) * across + k;
      // The list may stop even in the middle of a row; the words it lacks are not set.
      if (at < words.size()) glyph.dots.set_word(r, static_cast<int>(k), words[at]);
    }
  }
  return keep(code_point, std::move(glyph));
}

// A glyph's number is its index in glyphs_. Replacing one reuses its slot, so numbers handed out
// earlier stay valid and then give the new dots.
GlyphId BitmapTypeface::keep(char32_t code_point, Stored glyph) {
  auto found = by_code_point_.find(code_point);
  if (found != by_code_point_.end()) {
    glyphs_[static_cast<size_t>(found->second)] = std::move(glyph);
    return found->second;
  }
  const auto id = static_cast<GlyphId>(glyphs_.size());
  glyphs_.push_back(std::move(glyph));
  by_code_point_.emplace(code_point, id);
  return id;
}

GlyphId BitmapTypeface::find(char32_t code_point) const {
  auto found = by_code_point_.find(code_point);
  return found == by_code_point_.end() ? kNoGlyph : found->second;
}

// The number indexes glyphs_ unchecked, so it must come from add, add_words or a find that did not
// return kNoGlyph.
GlyphShape BitmapTypeface::shape(GlyphId glyph) const {
  const Stored& stored = glyphs_[static_cast<size_t>(glyph)];
  return stored.dots.shape(stored.advance);
}

}  // namespace muntal
