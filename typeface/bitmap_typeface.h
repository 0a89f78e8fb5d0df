// A typeface whose glyphs are given to it as rows of dots: for fonts made in
// memory (the tests' fonts, glyphs rasterised from a font file), looked up by
// code point.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "typeface/typeface.h"

namespace muntal {

class BitmapTypeface : public Typeface {
 public:
  // `height` 1..kMaxGlyphHeight, `baseline` 0..height - 1 (clamped into them).
  BitmapTypeface(int height, int baseline);

  // Adds the glyph of `code_point`, replacing any it had: `rows` holds
  // height() values of `width` bits (leftmost dot highest), missing rows are
  // blank. The width and advance are clamped into what the contract allows.
  // Not to be called while the typeface is being drawn with.
  GlyphId add(char32_t code_point, int width, int advance, const std::vector<uint64_t>& rows);
  // The same for glyphs of any width: row r's word k (as GlyphShape::word
  // gives it) at words[r * row_words(width) + k].
  GlyphId add_words(char32_t code_point, int width, int advance,
                    const std::vector<uint64_t>& words);

  GlyphId find(char32_t code_point) const override;
  GlyphShape shape(GlyphId glyph) const override;

 private:
  struct Stored {
    int advance = 0;
    PackedDots dots;
  };
  GlyphId keep(char32_t code_point, Stored glyph);
  std::vector<Stored> glyphs_;
  std::unordered_map<char32_t, GlyphId> by_code_point_;
};

}  // namespace muntal
