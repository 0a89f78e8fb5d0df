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
  // A new glyph of `rows` blank rows of `width` dots (at most
  // kMaxGlyphWidth), as wide as its dots, to be drawn into; last() names it.
  // The storage of glyphs cleared is used again.
  PackedDots& next(int rows, int width) {
    if (count_ == slices_.size()) slices_.emplace_back();
    PackedDots& dots = slices_[count_++].dots;
    dots.reset(rows, width);
    return dots;
  }
  GlyphId last() const { return static_cast<GlyphId>(count_) - 1; }
  void clear() { count_ = 0; }

 private:
  struct Slice {
    PackedDots dots;
  };
  std::vector<Slice> slices_;
  size_t count_ = 0;
};

}  // namespace muntal
