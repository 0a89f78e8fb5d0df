// Packing the rasterised glyphs of an installed font into the rows of dots a
// Typeface gives, and keeping them within their limit.
#include "typeface/installed_typeface.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

// The memory of the glyphs just freed back to the system. The glyphs were
// made on whichever thread asked for them first, so they lie scattered over
// the allocator's arenas of every drawer's thread, among blocks still in use:
// without this, the pages they held stay with the program after every round
// of letting go, and its memory grows with the length of a text of many
// distinct glyphs.
void give_back_freed_memory() {
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
}

// What the allocator takes for each glyph beyond its dots: the glyph, the
// vector's block and their headers.
constexpr size_t kGlyphOverhead = 64;

}  // namespace

InstalledTypeface::InstalledTypeface(std::unique_ptr<InstalledFont> font, size_t cache_bytes,
                                     size_t bitmap_bytes)
    : Typeface(clamped_height(*font), text_row(*font)),
      font_(std::move(font)),
      limit_(cache_bytes) {
  shaper_ = Shaper::make(*font_, ids_.mutex(), bitmap_bytes);
}

InstalledTypeface::~InstalledTypeface() = default;

size_t InstalledTypeface::bytes_of(const Packed& packed) {
  return packed.dots.bytes() + kGlyphOverhead;
}

std::unique_ptr<InstalledTypeface::Packed> InstalledTypeface::make(char32_t code_point) const {
  InstalledGlyph glyph;
  if (!font_->draw(code_point, glyph)) return nullptr;
  auto packed = std::make_unique<Packed>();
  const int rows = height();
  const int width = std::min(glyph.width, kMaxGlyphWidth);
  packed->advance = std::clamp(glyph.advance - std::max(glyph.bearing, 0), width, kMaxGlyphWidth);
  packed->dots.reset(rows, width);
  for (int r = 0; r < rows && r < font_->height(); ++r) {
    for (int c = 0; c < width; ++c) {
      if (glyph.ink(r, c)) packed->dots.set(r, c);
    }
  }
  return packed;
}

const InstalledTypeface::Packed* InstalledTypeface::keep(GlyphId id,
                                                         std::unique_ptr<Packed> packed) const {
  const size_t bytes = bytes_of(*packed);
  if (bytes_ + bytes > limit_ && kept_ > 0) {
    // Every glyph kept is let go: the ones in use come back when next asked
    // for. Readers may still hold what they read, so each is freed only once
    // the holds of before are released.
    for (GlyphId g = 0; g < next_id_; ++g) {
      if (std::unique_ptr<Packed> old = glyphs_.take(static_cast<size_t>(g))) {
        retired_.push_back({era_, std::move(old)});
      }
    }
    ++era_;
    kept_ = 0;
    bytes_ = 0;
  }
  const Packed* kept = packed.get();
  if (!glyphs_.set(static_cast<size_t>(id), std::move(packed))) return nullptr;
  ++kept_;
  bytes_ += bytes;
  return kept;
}

GlyphId InstalledTypeface::find(char32_t code_point) const {
  GlyphId known = ids_.get(code_point);
  if (known != ids_.kUnset) return known;
  std::lock_guard<std::mutex> lock(ids_.mutex());
  known = ids_.get(code_point);
  if (known != ids_.kUnset) return known;
  GlyphId id = kNoGlyph;
  if (std::unique_ptr<Packed> packed = make(code_point)) {
    if (static_cast<size_t>(next_id_) < glyphs_.kCapacity) {
      id = next_id_++;
      code_points_.set(static_cast<size_t>(id), static_cast<int32_t>(code_point));
      if (keep(id, std::move(packed)) == nullptr) id = kNoGlyph;
    }
  }
  ids_.set(code_point, id);
  return id;
}

GlyphShape InstalledTypeface::shape(GlyphId glyph) const {
  const Packed* packed = glyphs_.get(static_cast<size_t>(glyph));
  if (packed == nullptr) {
    // Let go since it was made: drawn again.
    std::lock_guard<std::mutex> lock(ids_.mutex());
    packed = glyphs_.get(static_cast<size_t>(glyph));
    if (packed == nullptr) {
      const int32_t code_point = code_points_.get(static_cast<size_t>(glyph));
      std::unique_ptr<Packed> made =
          code_point >= 0 ? make(static_cast<char32_t>(code_point)) : nullptr;
      // The font drew it before; it draws it again, but should it not, the
      // glyph is blank rather than missing.
      if (!made) {
        made = std::make_unique<Packed>();
        made->dots.reset(height(), 0);
      }
      packed = keep(glyph, std::move(made));
    }
  }
  return packed->dots.shape(packed->advance);
}

uint64_t InstalledTypeface::hold() const {
  std::lock_guard<std::mutex> lock(ids_.mutex());
  free_retired();
  ++holds_[era_];
  return era_;
}

void InstalledTypeface::release(uint64_t token) const {
  std::lock_guard<std::mutex> lock(ids_.mutex());
  auto found = holds_.find(token);
  if (found != holds_.end() && --found->second == 0) holds_.erase(found);
  free_retired();
}

void InstalledTypeface::free_retired() const {
  if (retired_.empty()) return;
  // A glyph let go in era e may be in use by a hold of era e or before.
  const uint64_t oldest = holds_.empty() ? era_ : holds_.begin()->first;
  if (std::erase_if(retired_, [&](const Retired& r) { return r.era < oldest; }) > 0) {
    give_back_freed_memory();
  }
}

size_t InstalledTypeface::kept_glyphs() const {
  std::lock_guard<std::mutex> lock(ids_.mutex());
  return kept_;
}

size_t InstalledTypeface::kept_bytes() const {
  std::lock_guard<std::mutex> lock(ids_.mutex());
  return bytes_;
}

size_t InstalledTypeface::retired_glyphs() const {
  std::lock_guard<std::mutex> lock(ids_.mutex());
  return retired_.size();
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
