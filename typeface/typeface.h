// The font as a value: what a glyph is (its dots, its width and advance) and
// the cell that all glyphs of a font share (its height, the row plain text
// stands on). Everything that lays out or draws a banner takes this geometry
// from the Typeface it is handed; the classic embedded 12-dot font is one
// value (banner/classic_typeface.h), a font read at run time is another.
//
// The contract, for every implementation:
// - height() is 1..kMaxGlyphHeight and baseline() is 0..height() - 1; both
//   stay as they are for the typeface's life.
// - find(code point) names the glyph that draws a Unicode character, or gives
//   kNoGlyph. A typeface may consult fallback fonts or rasterise the glyph
//   the first time it is asked for (once per run); the number it gives is its
//   own and stays valid, meaning the same glyph, for its life.
// - shape(number), for a number that find gave, describes that glyph: width
//   0..kMaxGlyphWidth dots, advance width..kMaxGlyphWidth columns, and height()
//   rows of dots. The dots it points at stay valid and unchanged for the
//   typeface's life.
// - Both may be called from several threads at once (lines are drawn in
//   parallel); an implementation that fills a cache as it goes guards it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace muntal {

// The largest cell a typeface may have: a glyph row is one 64-bit value.
inline constexpr int kMaxGlyphHeight = 64;
inline constexpr int kMaxGlyphWidth = 64;

// A glyph's number within its typeface.
using GlyphId = int32_t;
inline constexpr GlyphId kNoGlyph = -1;

// The dots of one glyph, borrowed from its typeface.
struct GlyphShape {
  int width = 0;    // dots across
  int advance = 0;  // columns the layout moves on; dots past the width are blank
  // The dots packed most significant bit first, without gaps inside a row;
  // row r (0 = top) starts at bit r * pitch.
  const uint8_t* bits = nullptr;
  int pitch = 0;  // bits from the start of one row to the start of the next

  // Row r as `width` bits, the leftmost dot the highest (bit width - 1).
  uint64_t row(int r) const {
    if (width == 0) return 0;
    if (pitch == 64) {
      // Rows of 8 whole bytes: one load.
      uint64_t value;
      std::memcpy(&value, bits + static_cast<size_t>(r) * 8, sizeof value);
      if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
      return width == 64 ? value : value >> (64 - width);
    }
    int start = r * pitch;
    const uint8_t* p = bits + (start >> 3);
    int avail = 8 - (start & 7);
    uint64_t b = *p & (0xFFu >> (start & 7));
    uint64_t value = 0;
    for (int remaining = width; remaining > 0;) {
      if (avail >= remaining) return value << remaining | b >> (avail - remaining);
      value = value << avail | b;
      remaining -= avail;
      b = *++p;
      avail = 8;
    }
    return value;
  }
};

class Typeface {
 public:
  virtual ~Typeface() = default;
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  // Rows of dots in every glyph.
  int height() const { return height_; }
  // The row that plain text stands on, where a banner writes what it has no
  // glyph for.
  int baseline() const { return baseline_; }

  virtual GlyphId find(char32_t code_point) const = 0;
  virtual GlyphShape shape(GlyphId glyph) const = 0;

 protected:
  Typeface(int height, int baseline) : height_(height), baseline_(baseline) {}

 private:
  int height_;
  int baseline_;
};

}  // namespace muntal
