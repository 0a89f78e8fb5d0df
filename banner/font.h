// The classic font: the built-in 12x12 dot font (94 Hangul letters, the 11172
// modern syllables, 167 symbols) and the tables that map a stand-alone
// letter's spelling and a plain-text character to a glyph. Other fonts are
// typefaces of their own (typeface/); this one's fast paths read it directly.
#pragma once

#include <cstdint>

#include "banner/modern_syllables.h"
#include "base/ks_code.h"

namespace muntal {

// The geometry of the font, in one place: every glyph is a cell of
// kGlyphColumns by kGlyphRows dots, packed into kGlyphBytes bytes. The font
// holds the kGlyphCount glyphs of banner/glyphs.bin, then the
// kOtherSyllableGlyphCount of banner/modern_glyphs.bin. The canvas, the
// renderers, the test decoders and the embed step (banner/embed_glyphs.cmake)
// read these lines; the font tools take the same numbers from
// tools/glyph_geometry.py, which a test holds against them.
inline constexpr int kGlyphColumns = 12;
inline constexpr int kGlyphRows = 12;
inline constexpr int kGlyphBytes = 18;
inline constexpr int kGlyphCount = 2611;
inline constexpr int kOtherSyllableGlyphCount = 8822;
static_assert(kGlyphBytes * 8 == kGlyphColumns * kGlyphRows, "glyphs are packed without gaps");
// Glyph rows are read as values of at most 16 bits, and drawn in two halves.
static_assert(kGlyphColumns <= 16 && kGlyphColumns % 2 == 0);

inline constexpr int kSymbolCount = 167;
static_assert(kGlyphCount == kLetterCount + kSyllableCount + kSymbolCount);
inline constexpr int kFirstSyllableGlyph = kLetterCount;                 // 94
inline constexpr int kFirstSymbolGlyph = kLetterCount + kSyllableCount;  // 2444
// The modern syllables outside KS X 1001 (syllable index 2350 on, in Unicode
// order) follow the symbols.
inline constexpr int kFirstOtherSyllableGlyph = kGlyphCount;  // 2611
inline constexpr int kFontGlyphCount = kGlyphCount + kOtherSyllableGlyphCount;
static_assert(kSyllableCount + kOtherSyllableGlyphCount == kModernSyllableCount);

// 12 rows of 12 dots packed into one bit stream, most significant bit first.
struct Glyph {
  uint8_t bytes[kGlyphBytes];
};

// The kGlyphRows rows of `glyph`, the leftmost dot of each in bit 11: the 144
// bits read as three big-endian words rather than byte by byte (the renderers'
// fast paths for this font start from these).
inline void glyph_rows(const Glyph& glyph, uint32_t rows[kGlyphRows]) {
  static_assert(kGlyphColumns == 12 && kGlyphRows == 12 && kGlyphBytes == 18,
                "the shifts below take 12 rows of 12 dots in 18 bytes");
  const uint8_t* b = glyph.bytes;
  uint64_t hi = 0;
  uint64_t mid = 0;
  for (int i = 0; i < 8; ++i) {
    hi = hi << 8 | b[i];
    mid = mid << 8 | b[8 + i];
  }
  const uint32_t lo = static_cast<uint32_t>(b[16]) << 8 | b[17];
  constexpr uint32_t kRow = (1u << kGlyphColumns) - 1;
  rows[0] = static_cast<uint32_t>(hi >> 52);
  rows[1] = static_cast<uint32_t>(hi >> 40) & kRow;
  rows[2] = static_cast<uint32_t>(hi >> 28) & kRow;
  rows[3] = static_cast<uint32_t>(hi >> 16) & kRow;
  rows[4] = static_cast<uint32_t>(hi >> 4) & kRow;
  rows[5] = static_cast<uint32_t>((hi & 0xF) << 8 | mid >> 56);
  rows[6] = static_cast<uint32_t>(mid >> 44) & kRow;
  rows[7] = static_cast<uint32_t>(mid >> 32) & kRow;
  rows[8] = static_cast<uint32_t>(mid >> 20) & kRow;
  rows[9] = static_cast<uint32_t>(mid >> 8) & kRow;
  rows[10] = static_cast<uint32_t>((mid & 0xFF) << 4 | lo >> 12);
  rows[11] = lo & kRow;
}

// The whole font: letters, then the syllables of KS X 1001, then symbols, then
// the other modern syllables.
extern const Glyph GlyphFont[kFontGlyphCount];

struct JamoCodeEntry {
  const char* spelling;  // null in the end entry
  char ks_code[3];       // the two bytes of the code and a NUL
};
// The 94 spellings of stand-alone letters, in code order, then an end entry.
extern const JamoCodeEntry JamoCodeTable[kLetterCount + 1];

// The 167 one- or two-byte keys of the symbol glyphs, then a null entry.
extern const char* const SymbolKeyTable[kSymbolCount + 1];

// KS code of a stand-alone letter's spelling (exact match), or 0 for none.
KsCode lookup_jamo_code(const char* spelling);

// Index 0..166 of the symbol glyph for the character at `text`, or -1. Reads
// the second byte only when the first is a Shift JIS lead byte.
int lookup_symbol(const char* text);

inline const Glyph& jamo_glyph(KsCode code) {
  return GlyphFont[letter_index_of(code)];
}
// Syllable index 0..11171 (banner/modern_syllables.h).
inline const Glyph& syllable_glyph(int index) {
  if (index < kSyllableCount) return GlyphFont[kFirstSyllableGlyph + index];
  return GlyphFont[kFirstOtherSyllableGlyph + (index - kSyllableCount)];
}
inline const Glyph& symbol_glyph(int index) {
  return GlyphFont[kFirstSymbolGlyph + index];
}

// Row r (0 = top) as a kGlyphColumns-bit value; the highest bit is the
// leftmost dot.
inline uint16_t glyph_row(const Glyph& glyph, int r) {
  if constexpr (kGlyphColumns == 12) {
    // Two rows in three bytes.
    const uint8_t* b = glyph.bytes + 3 * (r / 2);
    if (r % 2 == 0) return static_cast<uint16_t>(b[0] << 4 | b[1] >> 4);
    return static_cast<uint16_t>((b[1] & 0x0F) << 8 | b[2]);
  } else {
    uint32_t value = 0;
    for (int c = 0; c < kGlyphColumns; ++c) {
      int bit = r * kGlyphColumns + c;
      value = value << 1 | ((glyph.bytes[bit / 8] >> (7 - bit % 8)) & 1);
    }
    return static_cast<uint16_t>(value);
  }
}

// The number of a glyph within GlyphFont.
inline int glyph_number(const Glyph& glyph) {
  return static_cast<int>(&glyph - GlyphFont);
}

}  // namespace muntal
