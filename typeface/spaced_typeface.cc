// Cells and ink boxes over another typeface's glyphs.
#include "typeface/spaced_typeface.h"

#include <algorithm>
#include <bit>

namespace muntal {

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
  if (const Trimmed* known = trimmed_.get(key)) return known->shape;
  std::lock_guard<std::mutex> lock(trimmed_.mutex());
  if (const Trimmed* known = trimmed_.get(key)) return known->shape;
  auto entry = std::make_unique<Trimmed>();
  const GlyphShape s = trim(base_.shape(glyph), *entry);
  trimmed_.set(key, std::move(entry));
  return s;
}

GlyphShape ProportionalTypeface::trim(const GlyphShape& s, Trimmed& trimmed) const {
  GlyphShape& out = trimmed.shape;
  // The first and the last column that hold ink, over every row.
  int left = s.width, last = -1;
  for (int k = 0; k < s.words(); ++k) {
    uint64_t ink = 0;
    for (int r = 0; r < height(); ++r) ink |= s.word(r, k);
    if (ink == 0) continue;
    const int dots = s.word_width(k);
    left = std::min(left, kRowWordDots * k + dots - (64 - std::countl_zero(ink)));
    last = kRowWordDots * k + dots - 1 - std::countr_zero(ink);
  }
  if (last < 0) {
    out = s;
    out.width = 0;
    return out;
  }
  const int width = last - left + 1;
  if (left == 0) {
    out = s;
    out.width = width;
    out.advance = width;
    return out;
  }
  // Rows copied without their first `left` columns.
  trimmed.dots.reset(height(), width);
  for (int r = 0; r < height(); ++r) {
    for (int k = 0; k * kRowWordDots < width; ++k) {
      const int dots = std::min(kRowWordDots, width - kRowWordDots * k);
      trimmed.dots.set_word(r, k, s.span(r, left + kRowWordDots * k, dots));
    }
  }
  out = trimmed.dots.shape(width);
  return out;
}

}  // namespace muntal
