// A typeface whose glyphs are given to it as rows of dots: for fonts made in
// memory (the tests' fonts, glyphs rasterised from a font file), looked up by
// code point.
#pragma once

#include <cstdint>
#include <memory>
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

  GlyphId find(char32_t code_point) const override;
  GlyphShape shape(GlyphId glyph) const override;

 private:
  struct Stored {
    int width;
    int advance;
    std::unique_ptr<uint8_t[]> bits;  // 8 bytes a row, big-endian
  };
  std::vector<Stored> glyphs_;
  std::unordered_map<char32_t, GlyphId> by_code_point_;
};

}  // namespace muntal
