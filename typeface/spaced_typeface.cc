// Cells and ink boxes over another typeface's glyphs.
#include "typeface/spaced_typeface.h"

#include <algorithm>
#include <bit>

namespace muntal {

// Two narrowed views of another typeface's glyphs. The cell view clips a glyph's right side to the
// cell and fixes its advance. The proportional view measures a glyph's ink under a lock, records
// first column and width in one number, then either narrows the base's own dots or hands out a
// copy whose rows start at the ink.
CellTypeface::CellTypeface(const Typeface& base, int cell)
    : Typeface(base.height(), base.baseline()),
      base_(base),
      cell_(std::clamp(cell, 1, kMaxGlyphWidth)) {}

GlyphShape CellTypeface::shape(GlyphId glyph) const {
  GlyphShape s = base_.shape(glyph);
  if (s.width == 0) return s;
  s.width = std::min(s.width, cell_);
  s.advance = cell_;
  return s;
}

ProportionalTypeface::ProportionalTypeface(const Typeface& base)
    : Typeface(base.height(), base.baseline()), base_(base) {}

GlyphShape ProportionalTypeface::shape(GlyphId glyph) const {
  const size_t key = static_cast<size_t>(glyph);
  GlyphShape s = base_.shape(glyph);
  int32_t known = trims_.get(key);
  if (known == trims_.kUnset) {
    std::lock_guard<std::mutex> lock(trims_.mutex());
    // Another thread may have measured this glyph while this one waited for the lock, so the table
    // is read again.
    known = trims_.get(key);
    if (known == trims_.kUnset) {
      known = trim(glyph, s);
      trims_.set(key, known);
    }
  }
  const int left = known >> 16;
  const int width = known & 0xFFFF;
  if (width == 0) {
    s.width = 0;
    return s;
  }
  if (left > 0) {
    if (const PackedDots* copy = copies_.get(key)) return copy->shape(width);
  }
  s.width = width;
  s.advance = width;
  return s;
}

int32_t ProportionalTypeface::trim(GlyphId glyph, const GlyphShape& s) const {
  // The first and the last column that hold ink, over every row.
  int left = s.width, last = -1;
  for (int k = 0; k < s.words(); ++k) {
    uint64_t ink = 0;
    for (int r = 0; r < height(); ++r) ink |= s.word(r, k);
    if (ink == 0) continue;
    const int dots = s.word_width(k);
    // A word's dots sit in its low bits: at width 100, word 1 has 36 dots, and ink in bit 30 alone
    // gives column 64 + 36 - 31 = 69.
    left = std::min(left, kRowWordDots * k + dots - (64 - std::countl_zero(ink)));
    last = kRowWordDots * k + dots - 1 - std::countr_zero(ink);
  }
  if (last < 0) return 0;
  const int width = last - left + 1;
  if (left == 0) return width;
  // Rows copied without their first `left` columns.
  auto copy = std::make_unique<PackedDots>();
  copy->reset(height(), width);
  for (int r = 0; r < height(); ++r) {
    for (int k = 0; k * kRowWordDots < width; ++k) {
      const int dots = std::min(kRowWordDots, width - kRowWordDots * k);
      copy->set_word(r, k, s.span(r, left + kRowWordDots * k, dots));
    }
  }
  // A glyph number past the table's capacity is drawn uncut.
  if (!copies_.set(static_cast<size_t>(glyph), std::move(copy))) return s.width;
  // The copy is stored before this value is recorded, so shape can look it up once left is above
  // 0.
  return left << 16 | width;
}

}  // namespace muntal
