// An installed font (typeface/installed_font.h) as a Typeface: each glyph is
// its ink box, as wide as its ink and no wider than kMaxGlyphWidth, and
// advances at least as far as its ink reaches. The font rasterises a glyph
// the first time a banner asks for it; lines may be drawn on several threads
// at once, so the glyphs made are kept in tables read without a lock.
#pragma once

#include <memory>
#include <vector>

#include "typeface/glyph_table.h"
#include "typeface/installed_font.h"
#include "typeface/shaper.h"
#include "typeface/typeface.h"

namespace muntal {

class InstalledTypeface final : public Typeface {
 public:
  explicit InstalledTypeface(std::unique_ptr<InstalledFont> font);

  GlyphId find(char32_t code_point) const override;
  GlyphShape shape(GlyphId glyph) const override;
  const Shaper* shaper() const override { return shaper_.get(); }

  // The columns of a space in this font.
  int space_width() const;
  // The cell of --spacing=cell: the font's widest syllable.
  int cell_width() const;

 private:
  struct Packed {
    int advance = 0;
    PackedDots dots;
  };
  // The font is used only under ids_'s lock.
  std::unique_ptr<InstalledFont> font_;
  mutable NumberTable<> ids_;          // glyph numbers by code point
  mutable GlyphTable<Packed> glyphs_;  // by glyph number
  mutable GlyphId next_id_ = 0;
  // Made with the font when HarfBuzz, FriBidi and libunibreak load; it uses
  // the font under ids_'s lock too.
  std::unique_ptr<Shaper> shaper_;
};

}  // namespace muntal
