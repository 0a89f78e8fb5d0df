// The FIGlet font writer, read back by the reader: every glyph of the
// classic font the same dots, the blank as hardblanks, the header's layout,
// the ranges of --export-chars.
#include "banner/figlet_export.h"

#include <gtest/gtest.h>

#include <string>

#include "banner/classic_typeface.h"
#include "base/output.h"

namespace muntal {
namespace {

std::string exported(const Typeface& face, const std::vector<char32_t>& characters,
                     const FigletExport& settings) {
  std::string bytes;
  Output out(&bytes);
  write_figlet_font(face, characters, settings, out);
  out.flush();
  return bytes;
}

TEST(FigletExportTest, ClassicGlyphsReadBackDotForDot) {
  std::vector<char32_t> characters;
  for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) characters.push_back(c);
  for (char32_t c = 0x3131; c <= 0x318E; ++c) characters.push_back(c);
  for (int i = 0; i < kSymbolCount; ++i) characters.push_back(symbol_glyph_code_point(i));
  for (bool toilet : {false, true}) {
    FigletExport settings;
    settings.toilet = toilet;
    settings.ink = toilet ? "\u2588" : "#";
    settings.comments = {"one", "two"};
    std::string problem;
    auto font = FigletFont::parse(exported(classic_typeface(), characters, settings), problem);
    ASSERT_TRUE(font) << problem;
    EXPECT_EQ(font->toilet(), toilet);
    EXPECT_EQ(font->height(), 12);
    EXPECT_EQ(font->baseline(), 12);
    EXPECT_EQ(font->full_layout(), kLayoutKern);
    EXPECT_EQ(font->comments(), "one\ntwo\n");
    EXPECT_EQ(font->hardblank(), U'$');
    FigletTypeface face(std::shared_ptr<const FigletFont>(std::move(font)));
    int compared = 0;
    for (char32_t c : characters) {
      GlyphId want = classic_typeface().find(c);
      if (want == kNoGlyph) continue;
      GlyphId got = face.find(c);
      ASSERT_NE(got, kNoGlyph) << static_cast<uint32_t>(c);
      GlyphShape a = classic_typeface().shape(want), b = face.shape(got);
      // Fitting: the glyph and its column of hardblanks, no dot.
      ASSERT_EQ(b.width, 13);
      for (int r = 0; r < 12; ++r) {
        for (int x = 0; x < 13; ++x) {
          ASSERT_EQ(x < 12 && a.dot(r, x), b.dot(r, x)) << static_cast<uint32_t>(c);
        }
      }
      ++compared;
    }
    EXPECT_GE(compared, 11172 + 94);
    // The blank is four hardblanks, five after a glyph's column of them; a
    // required character the font lacks is empty.
    EXPECT_EQ(face.font().find(' ')->rows[0], U"$$$$");
    EXPECT_EQ(face.font().find(0xD55C)->rows[0].back(), U'$');
    EXPECT_EQ(face.font().find(196)->width(), 0);
  }
}

TEST(FigletExportTest, FullWidthAndTheHardblankAndEndmarkTheInkLeaves) {
  FigletExport settings;
  settings.full_width = true;
  settings.ink.assign(1, '@');
  std::string bytes = exported(classic_typeface(), {0xD55C, 0xFF21}, settings);
  const std::string header = "flf2a$ 12 12 15 -1 0 0 0 2\n";
  EXPECT_EQ(bytes.compare(0, header.size(), header), 0);
  EXPECT_NE(bytes.find("\n0xD55C\n"), std::string::npos);
  EXPECT_NE(bytes.find("##\n"), std::string::npos);  // "@" is the ink: "#" ends the rows
  {
    // At full width a syllable carries the blank column muntal leaves
    // between two syllables; other glyphs and the blank (five columns) none.
    std::string problem;
    auto font = FigletFont::parse(bytes, problem);
    ASSERT_TRUE(font) << problem;
    EXPECT_EQ(font->find(0xD55C)->width(), 13);
    EXPECT_EQ(font->find(0xD55C)->rows[5].back(), U' ');
    EXPECT_EQ(font->find(' ')->rows[0], U"$$$$$");
    const GlyphId latin = classic_typeface().find(U'A');
    ASSERT_NE(latin, kNoGlyph);
    EXPECT_EQ(font->find('A')->width(), classic_typeface().shape(latin).advance);
  }
  settings.ink.assign(1, '$');
  bytes = exported(classic_typeface(), {}, settings);
  EXPECT_EQ(bytes.compare(0, 7, "flf2a% "), 0);
}

TEST(FigletExportTest, CharacterRanges) {
  const struct Case {
    const char* text;
    bool ok;
    std::u32string characters;
  } cases[] = {
      {"A-C", true, U"ABC"},
      {"U+AC00-U+AC02,0x41,66,\xED\x95\x9C", true, U"\uAC00\uAC01\uAC02AB\uD55C"},
      {"a", true, U"a"},
      {"-", true, U"-"},
      {"", false, U""},
      {"C-A", false, U""},
      {"A,", false, U""},
      {"A-", false, U""},
      {"AB", false, U""},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> got;
    EXPECT_EQ(parse_character_ranges(c.text, got), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::u32string(got.begin(), got.end()), c.characters) << c.text;
    }
  }
}

}  // namespace
}  // namespace muntal
