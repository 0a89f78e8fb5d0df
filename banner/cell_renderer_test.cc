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
#include "banner/output_form.h"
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

// Other fonts' glyphs, cell by cell, at their edges: a height that leaves the
// last row of cells with fewer dot rows (13 = 3 * 4 + 1 = 6 * 2 + 1), a width
// that ends in the middle of a cell (13), a glyph inked in every dot and one
// with no ink and an advance past its width; plain and in one colour.
TEST(CellRenderer, PartCellsAtTheRightAndBottomEdges) {
  constexpr int kHeight = 13;
  BitmapTypeface font(kHeight, kHeight - 1);
  const GlyphId full = font.add(U'A', 13, 13, std::vector<uint64_t>(kHeight, (1u << 13) - 1));
  const GlyphId blank = font.add(U'B', 13, 14, std::vector<uint64_t>(kHeight, 0));
  auto repeat = [](const char* cell, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += cell;
    return s;
  };
  struct Form {
    OutputFormat format;
    int full_rows;         // rows of cells with every dot row inside the glyph
    const char* inked;     // a cell of four inked dots, or eight
    const char* left;      // its left half only: the cut at the width
    const char* top;       // the bottom row of cells: the top dot row only
    const char* top_left;  // and its left dot
    const char* empty;     // a cell without ink
  };
  const Form forms[] = {
      {OutputFormat::braille, 3, "\xE2\xA3\xBF", "\xE2\xA1\x87", "\xE2\xA0\x89", "\xE2\xA0\x81",
       "\xE2\xA0\x80"},
      {OutputFormat::quadrant, 6, "\xE2\x96\x88", "\xE2\x96\x8C", "\xE2\x96\x80", "\xE2\x96\x98",
       " "},
  };
  for (const Form& form : forms) {
    for (bool coloured : {false, true}) {
      SCOPED_TRACE(std::string(output_form(form.format).name) + (coloured ? " red" : ""));
      OptionState options;
      options.output_format = form.format;
      options.spacing = Spacing::cell;
      if (coloured) options.ink_color = {ColorKind::named, 1, 0, 0, 0};
      std::string out_text, err_text;
      Output out(&out_text), err(&err_text);
      Banner banner(options, out, err, font);
      banner.draw_glyph(full);
      banner.flush_banner();
      banner.draw_glyph(blank);
      banner.flush_banner();
      out.flush();
      const std::string start = coloured ? "\x1b[31m" : "";
      const std::string stop = coloured ? "\x1b[39m" : "";
      std::string want;
      for (int r = 0; r < form.full_rows; ++r) {
        want += start + repeat(form.inked, 6) + form.left + stop + "\n";
      }
      want += start + repeat(form.top, 6) + form.top_left + stop + "\n\n";
      for (int r = 0; r <= form.full_rows; ++r) want += repeat(form.empty, 7) + "\n";
      want += "\n";
      EXPECT_EQ(out_text, want);
    }
  }
}

}  // namespace
}  // namespace muntal
