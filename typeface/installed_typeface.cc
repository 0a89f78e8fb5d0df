// Packing the rasterised glyphs of an installed font into the rows of dots a
// Typeface gives.
#include "typeface/installed_typeface.h"

#include <algorithm>

namespace muntal {

namespace {

// The font's height within what a Typeface may have, and the row plain text
// stands on: the last above the baseline.
int clamped_height(const InstalledFont& font) {
  return std::clamp(font.height(), 1, kMaxGlyphHeight);
}
int text_row(const InstalledFont& font) {
  return std::clamp(font.baseline() - 1, 0, clamped_height(font) - 1);
}

}  // namespace

InstalledTypeface::InstalledTypeface(std::unique_ptr<InstalledFont> font)
    : Typeface(clamped_height(*font), text_row(*font)), font_(std::move(font)) {
  shaper_ = Shaper::make(*font_, ids_.mutex());
}

GlyphId InstalledTypeface::find(char32_t code_point) const {
  GlyphId known = ids_.get(code_point);
  if (known != ids_.kUnset) return known;
  std::lock_guard<std::mutex> lock(ids_.mutex());
  known = ids_.get(code_point);
  if (known != ids_.kUnset) return known;
  GlyphId id = kNoGlyph;
  if (const InstalledGlyph* glyph = font_->glyph(code_point)) {
    auto packed = std::make_unique<Packed>();
    const int rows = height();
    const int width = std::min(glyph->width, kMaxGlyphWidth);
    packed->advance =
        std::clamp(glyph->advance - std::max(glyph->bearing, 0), width, kMaxGlyphWidth);
    packed->dots.reset(rows, width);
    for (int r = 0; r < rows && r < font_->height(); ++r) {
      for (int c = 0; c < width; ++c) {
        if (glyph->ink(r, c)) packed->dots.set(r, c);
      }
    }
    if (glyphs_.set(static_cast<size_t>(next_id_), std::move(packed))) id = next_id_++;
  }
  ids_.set(code_point, id);
  return id;
}

GlyphShape InstalledTypeface::shape(GlyphId glyph) const {
  const Packed& packed = *glyphs_.get(static_cast<size_t>(glyph));
  return packed.dots.shape(packed.advance);
}

int InstalledTypeface::space_width() const {
  std::lock_guard<std::mutex> lock(ids_.mutex());
  return std::min(font_->space_width(), kMaxGlyphWidth);
}

int InstalledTypeface::cell_width() const {
  std::lock_guard<std::mutex> lock(ids_.mutex());
  return std::clamp(font_->cell_width(), 1, kMaxGlyphWidth);
}

}  // namespace muntal
