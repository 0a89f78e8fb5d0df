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
//   rows of dots. A row wider than 64 dots is read a 64-dot word at a time
//   (GlyphShape::word); row() reads a row of at most 64 dots in one piece.
//   The dots it points at stay valid and unchanged while the caller holds
//   the typeface (hold() .. release()), and for as long as the caller never
//   calls either: a typeface that keeps only so many glyphs (an installed
//   font) frees the glyphs it let go of only in hold() and release(), once
//   no holder of before is left. A banner holds its typeface from its
//   block's first glyph until the block is drawn.
// - Both may be called from several threads at once (lines are drawn in
//   parallel); an implementation that fills a cache as it goes guards it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace muntal {

class Shaper;

// The largest cell a typeface may have: room for a 256-dot em with the
// ascenders and descenders a font draws beyond it, and for bitmap fonts
// taller than that. A glyph row is a span of 64-bit words.
inline constexpr int kMaxGlyphHeight = 512;
inline constexpr int kMaxGlyphWidth = 512;
inline constexpr int kRowWordDots = 64;
inline constexpr int kMaxRowWords = kMaxGlyphWidth / kRowWordDots;

// A glyph's number within its typeface.
using GlyphId = int32_t;
inline constexpr GlyphId kNoGlyph = -1;

// The words a row of `width` dots spans.
constexpr int row_words(int width) {
  return (width + kRowWordDots - 1) / kRowWordDots;
}

// The dots of one glyph, borrowed from its typeface.
struct GlyphShape {
  int width = 0;    // dots across
  int advance = 0;  // columns the layout moves on; dots past the width are blank
  // The dots packed most significant bit first, without gaps inside a row;
  // row r (0 = top) starts at bit r * pitch.
  const uint8_t* bits = nullptr;
  int pitch = 0;  // bits from the start of one row to the start of the next

  // The 64-dot words a row spans: word k holds dots 64k to 64k + 63.
  int words() const { return row_words(width); }
  // The dots of word k: 64, or fewer in the last word.
  int word_width(int k) const { return std::min(kRowWordDots, width - kRowWordDots * k); }
  // Word k of row r as word_width(k) bits, the leftmost dot the highest.
  uint64_t word(int r, int k) const { return span(r, kRowWordDots * k, word_width(k)); }
  // Row r of a glyph at most 64 dots wide (words() <= 1) as `width` bits,
  // the leftmost dot the highest (bit width - 1).
  uint64_t row(int r) const {
    if (width == 0) return 0;
    return span(r, 0, width);
  }
  // Whether dot (r, c) is ink; c < width.
  bool dot(int r, int c) const {
    const size_t at = static_cast<size_t>(r) * static_cast<size_t>(pitch) + static_cast<size_t>(c);
    return (bits[at >> 3] >> (7 - (at & 7))) & 1;
  }
  // The `count` dots (1..64) of row r from column c on, as `count` bits,
  // the leftmost the highest.
  uint64_t span(int r, int c, int count) const {
    if (pitch % 64 == 0 && c % 64 == 0) {
      // Rows of whole words, the span starting a word: one load.
      uint64_t value;
      std::memcpy(&value, bits + (static_cast<size_t>(r) * static_cast<size_t>(pitch) + c) / 8,
                  sizeof value);
      if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
      return count == 64 ? value : value >> (64 - count);
    }
    const size_t start =
        static_cast<size_t>(r) * static_cast<size_t>(pitch) + static_cast<size_t>(c);
    const uint8_t* p = bits + (start >> 3);
    int avail = 8 - static_cast<int>(start & 7);
    uint64_t b = *p & (0xFFu >> (start & 7));
    uint64_t value = 0;
    for (int remaining = count; remaining > 0;) {
      if (avail >= remaining) return value << remaining | b >> (avail - remaining);
      value = value << avail | b;
      remaining -= avail;
      b = *++p;
      avail = 8;
    }
    return value;
  }
};

// Dots kept as a GlyphShape reads them fastest: each row a whole number of
// 64-bit words, most significant bit first; for the typefaces that make
// their glyphs' dots.
class PackedDots {
 public:
  // `rows` blank rows of `width` dots (width 0..kMaxGlyphWidth).
  void reset(int rows, int width) {
    width_ = width;
    pitch_ = row_words(width) * kRowWordDots;
    bits_.assign(static_cast<size_t>(rows) * static_cast<size_t>(pitch_) / 8, 0);
  }
  void set(int r, int c) {
    const size_t at = static_cast<size_t>(r) * static_cast<size_t>(pitch_) + static_cast<size_t>(c);
    bits_[at >> 3] |= static_cast<uint8_t>(0x80u >> (at & 7));
  }
  // Word k of row r, as GlyphShape::word gives it (word_width bits, the
  // leftmost dot highest); bits past the width are dropped.
  void set_word(int r, int k, uint64_t value) {
    const int dots = std::min(kRowWordDots, width_ - kRowWordDots * k);
    if (dots <= 0) return;
    if (dots < 64) value = (value & ((uint64_t{1} << dots) - 1)) << (64 - dots);
    uint8_t* p = bits_.data() + (static_cast<size_t>(r) * static_cast<size_t>(pitch_)) / 8 +
                 static_cast<size_t>(k) * 8;
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
  }
  GlyphShape shape(int advance) const { return GlyphShape{width_, advance, bits_.data(), pitch_}; }
  size_t bytes() const { return bits_.size(); }

 private:
  int width_ = 0;
  int pitch_ = 0;
  std::vector<uint8_t> bits_;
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
  // What sets text in this typeface as a text renderer does (runs, shaping,
  // bidirectional order, break chances), or null: the banner then lays out
  // one glyph per character.
  virtual const Shaper* shaper() const { return nullptr; }

  // Keeps every shape given from now on valid until release(token) is called
  // with what this gave; any thread, any number of holders at once.
  virtual uint64_t hold() const { return 0; }
  virtual void release(uint64_t token) const { (void)token; }

 protected:
  Typeface(int height, int baseline) : height_(height), baseline_(baseline) {}

 private:
  int height_;
  int baseline_;
};

}  // namespace muntal
