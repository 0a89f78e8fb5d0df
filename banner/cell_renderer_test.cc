// The compact forms' tables for the classic font against their cell-by-cell
// path: every glyph of the classic font, drawn with the classic typeface and
// with a made typeface holding the same rows (which the renderer draws cell by
// cell), gives the same bytes, with blanks, plain text and padding between the
// glyphs, plain and in every kind of colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "banner/canvas.h"
#include "banner/classic_typeface.h"
#include "typeface/bitmap_typeface.h"

namespace muntal {
namespace {

// The classic font's glyphs again, as rows of a made typeface; entry g is the
// made glyph of classic glyph g.
struct ClassicCopy {
  BitmapTypeface typeface{kGlyphRows, classic_typeface().baseline()};
  std::vector<GlyphId> glyphs;
};

const ClassicCopy& classic_copy() {
  static const ClassicCopy* copy = [] {
    auto* c = new ClassicCopy;
    for (int g = 0; g < kFontGlyphCount; ++g) {
      std::vector<uint64_t> rows;
      for (int r = 0; r < kGlyphRows; ++r) rows.push_back(glyph_row(GlyphFont[g], r));
      c->glyphs.push_back(
          c->typeface.add(0x100000 + static_cast<char32_t>(g), kGlyphColumns, kGlyphColumns, rows));
    }
    return c;
  }();
  return *copy;
}

// Every glyph of the font in blocks of `per_block`, each glyph followed in
// turn by a blank column, plain text or nothing.
std::string draw_all(const OptionState& options, bool classic, int per_block) {
  std::string out_text, err_text;
  Output out(&out_text), err(&err_text);
  const Typeface& typeface =
      classic ? static_cast<const Typeface&>(classic_typeface()) : classic_copy().typeface;
  Banner banner(options, out, err, typeface);
  for (int g = 0; g < kFontGlyphCount; ++g) {
    banner.draw_glyph(classic ? GlyphId{g} : classic_copy().glyphs[static_cast<size_t>(g)]);
    switch (g % 3) {
      case 0:
        banner.blank_columns(1);
        break;
      case 1:
        banner.put_plain_text("x-", 2);
        break;
    }
    if (g % per_block == per_block - 1) banner.flush_banner();
  }
  banner.flush_banner();
  out.flush();
  return out_text;
}

TEST(CellRenderer, ClassicTablesDrawAsTheCellByCellPath) {
  for (OutputFormat format : {OutputFormat::braille, OutputFormat::quadrant}) {
    for (ColorKind kind : {ColorKind::none, ColorKind::named, ColorKind::rgb, ColorKind::rainbow}) {
      // Unpadded blocks of seven glyphs; blocks of one padded far past one
      // store of blanks; blocks of seven padded by a few columns.
      struct Place {
        Align align;
        int width;
        int per_block;
      };
      for (const Place& place :
           {Place{Align::left, kMaxBannerWidth, 7}, Place{Align::right, kMaxBannerWidth, 1},
            Place{Align::center, 60, 7}}) {
        SCOPED_TRACE(std::string(format == OutputFormat::braille ? "braille" : "quadrant") +
                     " colour " + std::to_string(static_cast<int>(kind)) + " align " +
                     std::to_string(static_cast<int>(place.align)));
        OptionState options;
        options.output_format = format;
        options.spacing = Spacing::cell;
        options.ink_color = {kind, 3, 0x12, 0x34, 0x56};
        options.align = place.align;
        options.banner_width = place.width;
        const int per_block = place.per_block;
        const std::string classic = draw_all(options, true, per_block);
        const std::string made = draw_all(options, false, per_block);
        ASSERT_FALSE(classic.empty());
        EXPECT_TRUE(classic == made);
      }
    }
  }
}

}  // namespace
}  // namespace muntal
