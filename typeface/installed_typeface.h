// An installed font (typeface/installed_font.h) as a Typeface: each glyph is
// its ink box, as wide as its ink and no wider than kMaxGlyphWidth, and
// advances at least as far as its ink reaches. The font rasterises a glyph
// the first time a banner asks for it; lines may be drawn on several threads
// at once, so the glyphs made are kept in tables read without a lock.
//
// The glyphs kept take at most a set number of bytes: when a new one would
// pass it, every glyph kept is let go, and drawn again when next asked for
// (a text of many distinct characters, as random Unicode, would otherwise
// keep tens of megabytes of them). A glyph let go is freed once every banner
// that held the typeface when it was let go has released it (Typeface::hold).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "typeface/glyph_table.h"
#include "typeface/installed_font.h"
#include "typeface/shaper.h"
#include "typeface/typeface.h"

namespace muntal {

// The bytes of glyphs an installed typeface keeps at most, by default.
inline constexpr size_t kGlyphCacheBytes = size_t{2} << 20;

class InstalledTypeface final : public Typeface {
 public:
  // `cache_bytes` bounds the glyphs kept here, `bitmap_bytes` the glyph
  // bitmaps the shaper keeps (typeface/shaper.h).
  explicit InstalledTypeface(std::unique_ptr<InstalledFont> font,
                             size_t cache_bytes = kGlyphCacheBytes,
                             size_t bitmap_bytes = kBitmapBytes);
  ~InstalledTypeface() override;

  GlyphId find(char32_t code_point) const override;
  GlyphShape shape(GlyphId glyph) const override;
  const Shaper* shaper() const override { return shaper_.get(); }
  uint64_t hold() const override;
  void release(uint64_t token) const override;

  // The columns of a space in this font.
  int space_width() const;
  // The cell of --spacing=cell: the font's widest syllable.
  int cell_width() const;
  // The font's file and family (fixed when it was opened).
  const std::string& file() const { return font_->file(); }
  const std::string& family() const { return font_->family(); }

  // The glyphs kept now and their bytes; the glyphs let go and not yet freed.
  size_t kept_glyphs() const;
  size_t kept_bytes() const;
  size_t retired_glyphs() const;

 private:
  struct Packed {
    int advance = 0;
    PackedDots dots;
  };
  static size_t bytes_of(const Packed& packed);
  // Rasterises `code_point` into a new glyph; null when no font draws it.
  // The caller holds ids_'s lock.
  std::unique_ptr<Packed> make(char32_t code_point) const;
  // Keeps `packed` as glyph `id`, letting every kept glyph go first when it
  // would pass the limit; the caller holds ids_'s lock.
  const Packed* keep(GlyphId id, std::unique_ptr<Packed> packed) const;
  // Frees the glyphs let go before the oldest hold still in force; the
  // caller holds ids_'s lock.
  void free_retired() const;

  // The font is used only under ids_'s lock.
  std::unique_ptr<InstalledFont> font_;
  const size_t limit_;
  mutable NumberTable<> ids_;          // glyph numbers by code point
  mutable NumberTable<> code_points_;  // code points by glyph number
  mutable GlyphTable<Packed> glyphs_;  // by glyph number; null when let go
  mutable GlyphId next_id_ = 0;
  // Made with the font when HarfBuzz, FriBidi and libunibreak load; it uses
  // the font under ids_'s lock too.
  std::unique_ptr<Shaper> shaper_;
  mutable size_t kept_ = 0;   // glyphs in glyphs_
  mutable size_t bytes_ = 0;  // their bytes
  // Holds in force, by the era they began in (count of each); a glyph let go
  // in era e is freed once no hold of an era up to e is left.
  mutable uint64_t era_ = 1;
  mutable std::map<uint64_t, size_t> holds_;
  struct Retired {
    uint64_t era;
    std::unique_ptr<Packed> packed;
  };
  mutable std::vector<Retired> retired_;
};

}  // namespace muntal
