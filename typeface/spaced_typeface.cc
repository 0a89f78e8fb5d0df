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
  // Cutting the width drops columns on the right, since row() gives the leftmost `width` dots; it
  // also keeps width within advance.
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
  // Another thread may have stored this glyph between the first look and taking the lock.
  if (const Trimmed* known = trimmed_.get(key)) return known->shape;
  auto entry = std::make_unique<Trimmed>();
  const GlyphShape s = trim(base_.shape(glyph), *entry);
  trimmed_.set(key, std::move(entry));
  return s;
}

GlyphShape ProportionalTypeface::trim(const GlyphShape& s, Trimmed& trimmed) const {
  Trimmed* entry = &trimmed;
  // The columns that hold ink, over every row.
  uint64_t ink = 0;
  for (int r = 0; r < height(); ++r) ink |= s.row(r);
  GlyphShape& out = entry->shape;
  // Must come before the bit counts: with no bit set they would give a width of -64.
  if (ink == 0) {
    out = s;
    out.width = 0;
    return out;
  }
  // Bit 0 is the rightmost column. For width 10 and ink 0001111000, right is 3, left is 10 - 7 =
  // 3, and 4 columns remain.
  const int right = std::countr_zero(ink);                  // blank columns on the right
  const int left = s.width - (64 - std::countl_zero(ink));  // and on the left
  out.width = s.width - left - right;
  out.advance = out.width;
  // The base's dots serve as they are, the smaller width alone hiding the right blanks.
  if (left == 0) {
    out.bits = s.bits;
    out.pitch = s.pitch;
    return out;
  }
  // Rows copied without their first `left` columns, 8 bytes a row.
  entry->bits.assign(static_cast<size_t>(height()) * 8, 0);
  for (int r = 0; r < height(); ++r) {
    // Puts the first kept dot in bit 63, so byte 0 holds the leftmost dots, as row() expects. Ink
    // makes out.width at least 1, so the shift stays below 64.
    uint64_t row = (s.row(r) >> right) << (64 - out.width);
    for (int b = 0; b < 8; ++b) {
      entry->bits[static_cast<size_t>(r) * 8 + static_cast<size_t>(b)] =
          static_cast<uint8_t>(row >> (56 - 8 * b));
    }
  }
  out.bits = entry->bits.data();
  out.pitch = 64;
  return out;
}

}  // namespace muntal
