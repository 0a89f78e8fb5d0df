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
#include "typeface/typeface.h"

namespace muntal {

class InstalledTypeface final : public Typeface {
 public:
  explicit InstalledTypeface(std::unique_ptr<InstalledFont> font);

  GlyphId find(char32_t code_point) const override;
  GlyphShape shape(GlyphId glyph) const override;

  // The columns of a space in this font.
  int space_width() const;
  // The cell of --spacing=cell: the font's widest syllable.
  int cell_width() const;
  // The font's file and family (fixed when it was opened).
  const std::string& file() const { return font_->file(); }
  const std::string& family() const { return font_->family(); }

 private:
  struct Packed {
    int width = 0;
    int advance = 0;
    std::vector<uint8_t> bits;  // 8 bytes a row: pitch 64
  };
  // The font is used only under ids_'s lock.
  std::unique_ptr<InstalledFont> font_;
  mutable NumberTable<> ids_;          // glyph numbers by code point
  mutable GlyphTable<Packed> glyphs_;  // by glyph number
  mutable GlyphId next_id_ = 0;
};

}  // namespace muntal
