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
  uint64_t hold() const override { return base_.hold(); }
  void release(uint64_t token) const override { base_.release(token); }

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
  uint64_t hold() const override { return base_.hold(); }
  void release(uint64_t token) const override { base_.release(token); }

 private:
  // Where a glyph's ink lies across: its first column and its width (0 when
  // it has none), as left << 16 | width. A glyph whose ink starts further
  // right than its first column is kept as a copy cut to its ink; any other
  // is the base's glyph seen narrower, asked of the base every time (whose
  // glyphs may come and go, typeface/typeface.h).
  // Measures `s`, copying it into copies_ when it must be; the caller holds
  // trims_'s lock.
  int32_t trim(GlyphId glyph, const GlyphShape& s) const;
  const Typeface& base_;
  mutable NumberTable<> trims_;            // by glyph number, made when first asked for
  mutable GlyphTable<PackedDots> copies_;  // by glyph number
};

}  // namespace muntal
