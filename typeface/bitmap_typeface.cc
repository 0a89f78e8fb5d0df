// Glyphs given as rows: each row is stored as 8 big-endian bytes, so that a
// row is at bit 64 * r and every width up to 64 fits.
#include "typeface/bitmap_typeface.h"

#include <algorithm>

namespace muntal {

// Packs rows of dots into glyph bitmaps and hands them out by id. add() stores the rows and ties
// the id to a code point, find() leads from the code point to that id, and shape() describes the
// stored glyph by pointing at its dots rather than copying them. An id is an index into glyphs_,
// which never shrinks, so it stays valid once given.
BitmapTypeface::BitmapTypeface(int height, int baseline)
    : Typeface(std::clamp(height, 1, kMaxGlyphHeight),
               std::clamp(baseline, 0, std::clamp(height, 1, kMaxGlyphHeight) - 1)) {}

GlyphId BitmapTypeface::add(char32_t code_point, int width, int advance,
                            const std::vector<uint64_t>& rows) {
  Stored glyph;
  glyph.width = std::clamp(width, 0, kMaxGlyphWidth);
  glyph.advance = std::clamp(advance, glyph.width, kMaxGlyphWidth);
  const size_t bytes = static_cast<size_t>(height()) * 8;
  glyph.bits = std::make_unique<uint8_t[]>(bytes);
  // A shift by 64 is undefined for a 64-bit value, so the full width has its own mask; width 5
  // gives 0x1F.
  const uint64_t mask = glyph.width == 64 ? ~uint64_t{0} : (uint64_t{1} << glyph.width) - 1;
  for (int r = 0; r < height(); ++r) {
    // Each row left-aligned in its 64 bits.
    uint64_t v = static_cast<size_t>(r) < rows.size() ? rows[static_cast<size_t>(r)] & mask : 0;
    // Width 5 shifts by 59, putting the leftmost dot at bit 63; width 0 would shift by 64.
    if (glyph.width > 0) v <<= 64 - glyph.width;
    for (int i = 0; i < 8; ++i) {
      glyph.bits[static_cast<size_t>(r) * 8 + static_cast<size_t>(i)] =
          static_cast<uint8_t>(v >> (56 - 8 * i));
    }
  }
  auto found = by_code_point_.find(code_point);
  if (found != by_code_point_.end()) {
    // The id survives a replacement, but the old dots are freed, so a shape taken earlier must not
    // be used.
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

GlyphShape BitmapTypeface::shape(GlyphId glyph) const {
  // Indexes without a check: only ids that add() returned may come here.
  const Stored& stored = glyphs_[static_cast<size_t>(glyph)];
  GlyphShape shape;
  shape.width = stored.width;
  shape.advance = stored.advance;
  shape.bits = stored.bits.get();
  shape.pitch = 64;
  return shape;
}

}  // namespace muntal
