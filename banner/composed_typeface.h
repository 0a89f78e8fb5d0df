// The glyphs of the block under construction when text is shaped: each line
// is composed into one raster of dots (glyphs at their pen positions and
// offsets, overlapping dots simply ink) and handed to the renderers as
// slices of it, side by side, so that every form draws it as it draws any
// glyph. The slices live until the block is printed.
#pragma once

#include <vector>

#include "typeface/typeface.h"

namespace muntal {

class ComposedTypeface final : public Typeface {
 public:
  ComposedTypeface(int height, int baseline) : Typeface(height, baseline) {}
  GlyphId find(char32_t) const override { return kNoGlyph; }
  GlyphShape shape(GlyphId glyph) const override {
    const Slice& slice = slices_[static_cast<size_t>(glyph)];
    return slice.dots.shape(slice.dots.shape(0).width);
  }
  // Keeps `dots` (height() rows, at most kMaxGlyphWidth wide) as a glyph as
  // wide as its dots.
  GlyphId add(PackedDots dots) {
    slices_.push_back(Slice{std::move(dots)});
    return static_cast<GlyphId>(slices_.size() - 1);
  }
  void clear() { slices_.clear(); }

 private:
  struct Slice {
    PackedDots dots;
  };
  std::vector<Slice> slices_;
};

}  // namespace muntal
