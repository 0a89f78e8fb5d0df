// A typeface seen through a spacing (--spacing): in cells, every glyph
// advancing by one width; or proportional, every glyph cut to its ink and
// advancing by its ink's width. Both leave a glyph without ink (a space) its
// own advance. The banner puts the blank column between characters.
#pragma once

#include <memory>

#include "typeface/glyph_table.h"
#include "typeface/typeface.h"

namespace muntal {

class CellTypeface final : public Typeface {
 public:
  // `base` must outlive this; `cell` is 1..kMaxGlyphWidth (clamped).
  CellTypeface(const Typeface& base, int cell);
  GlyphId find(char32_t code_point) const override { return base_.find(code_point); }
  GlyphShape shape(GlyphId glyph) const override;

 private:
  const Typeface& base_;
  int cell_;
};

class ProportionalTypeface final : public Typeface {
 public:
  // `base` must outlive this.
  explicit ProportionalTypeface(const Typeface& base);
  GlyphId find(char32_t code_point) const override { return base_.find(code_point); }
  GlyphShape shape(GlyphId glyph) const override;

 private:
  struct Trimmed {
    GlyphShape shape;
    PackedDots dots;  // a copy when blank columns were cut on the left
  };
  // Cuts `s` to its ink into `trimmed` and gives its shape.
  GlyphShape trim(const GlyphShape& s, Trimmed& trimmed) const;
  const Typeface& base_;
  mutable GlyphTable<Trimmed> trimmed_;  // by glyph number, made when first asked for
};

}  // namespace muntal
