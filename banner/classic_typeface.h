// The classic embedded font (banner/font.h) as a Typeface: 12 rows of 12
// dots, every glyph as wide as its advance, plain text on the bottom row. Its
// glyph numbers are the places in GlyphFont, so the layout and the renderers'
// fast paths, which specialise on this font, use GlyphFont directly.
#pragma once

#include "banner/font.h"
#include "typeface/typeface.h"

namespace muntal {

class ClassicTypeface final : public Typeface {
 public:
  ClassicTypeface() : Typeface(kGlyphRows, kGlyphRows - 1) {}

  // Hangul syllables U+AC00-U+D7A3, the letters U+3131-U+318E, the JIS X 0208
  // characters of the symbol glyphs, and the ASCII characters of the symbol
  // keys (which the classic program draws with those glyphs).
  GlyphId find(char32_t code_point) const override;
  GlyphShape shape(GlyphId glyph) const override {
    GlyphShape s;
    s.width = s.advance = kGlyphColumns;
    s.bits = GlyphFont[glyph].bytes;
    s.pitch = kGlyphColumns;
    return s;
  }
};

// The one classic typeface of the program.
const ClassicTypeface& classic_typeface();

inline bool is_classic(const Typeface& typeface) {
  return &typeface == &classic_typeface();
}

// The character a banner asks a typeface for, for each kind of token with a
// glyph: a syllable index 0..11171, a letter's KS code, a symbol 0..166 (its
// key's ASCII character, else the JIS X 0208 character its glyph draws).
char32_t syllable_code_point(int index);
char32_t letter_code_point(KsCode code);
char32_t symbol_code_point(int symbol);

// The JIS X 0208 character that symbol glyph 0..166 draws.
char32_t symbol_glyph_code_point(int symbol);

}  // namespace muntal
