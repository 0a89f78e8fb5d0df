// The installed fonts on the test fonts beside this file (typeface/testdata:
// an 8-dot BDF font in Unicode and the same glyphs in KS X 1001): glyphs dot
// for dot, the KS X 1001 reading, the font's box, the names, and every way a
// font can fail to open.
#include "typeface/installed_font.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "typeface/font_finder.h"
#include "typeface/font_libraries.h"
#include "typeface/installed_typeface.h"
#include "typeface/shaper.h"
#include "typeface/spaced_typeface.h"

namespace muntal {
namespace {

// Falls back to the current directory when the variable is unset. An empty `file` gives the folder
// itself with a trailing slash, which the tests use both as a search folder and as a path that is
// no font.
std::string testdata(const std::string& file) {
  const char* source = std::getenv("MUNTAL_SOURCE_DIR");
  return std::string(source != nullptr ? source : ".") + "/typeface/testdata/" + file;
}

// The two syllables the KS X 1001 fixture has, by their 7-bit codes' full
// form; the program's whole table is above this layer.
uint16_t fixture_ks_code(char32_t c) {
  // index_in masks these with 0x7F7F before asking FreeType, so 0xB0A1 looks up 0x3021 and 0xC7D1
  // looks up 0x4751.
  if (c == 0xAC00) return 0xB0A1;
  if (c == 0xD55C) return 0xC7D1;
  // 0 stands for "not in KS X 1001": index_in then reports no glyph without calling FreeType,
  // which keeps the count of covered syllables at two.
  return 0;
}

// A `size` of 0 means none was asked for, so a bitmap font opens at its first strike. jis_code_of
// stays null, which index_in reads as code 0 for each character.
std::unique_ptr<InstalledFont> open_font(const std::string& name, int size, FontProblem& problem,
                                         std::vector<std::string> folders = {}) {
  FontRequest request;
  request.name = name;
  request.size = size;
  request.folders = std::move(folders);
  request.ks_code_of = fixture_ks_code;
  return InstalledFont::open(request, problem);
}

// A glyph as a picture: one string per row of the font's box, '#' for ink,
// '.' for paper, over the ink box's columns.
std::vector<std::string> picture(const InstalledFont& font, const InstalledGlyph& glyph) {
  // A glyph without ink has width 0 and empty dots. The inner loop then never calls ink(), and the
  // result is height() empty strings.
  std::vector<std::string> rows;
  for (int r = 0; r < font.height(); ++r) {
    std::string row;
    for (int c = 0; c < glyph.width; ++c) row += glyph.ink(r, c) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Skips, rather than fails, where the font libraries are not compiled in or cannot be loaded. A
// skip in SetUp keeps the test body from running, so the bodies can open fonts without checking
// again.
class FixtureFont : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!font_libraries_built_in()) GTEST_SKIP() << "built without FreeType and fontconfig";
#ifdef MUNTAL_HAVE_FONT_LIBRARIES
    std::string error;
    if (font_libraries(error) == nullptr) GTEST_SKIP() << "font libraries not loaded: " << error;
#endif
  }
};

TEST_F(FixtureFont, GlyphsComeOutDotForDotInTheFontsBox) {
  FontProblem problem;
  auto font = open_font(testdata("fixture8.bdf"), 0, problem);
  ASSERT_NE(font, nullptr) << problem.detail;
  EXPECT_TRUE(font->bitmap());
  EXPECT_EQ(font->height(), 8);
  EXPECT_EQ(font->baseline(), 7);
  struct Case {
    char32_t character;
    int bearing, advance;
    std::vector<std::string> rows;
  };
  // The rows span only the columns from the first ink to the last, so the advance can be larger
  // than the picture: U+AC00 has 8 columns of ink and moves the pen 9.
  const Case cases[] = {
      {U'A', 0, 6, {"..#..", ".#.#.", "#...#", "#####", "#...#", "#...#", ".....", "....."}},
      {U'i', 0, 2, {"#", ".", "#", "#", "#", "#", ".", "."}},
      {0xAC00,
       0,
       9,
       {"######.#", ".....#.#", "....#..#", "...#...#", "..#....#", ".#.....#", "........",
        "........"}},
  };
  for (const Case& c : cases) {
    const InstalledGlyph* glyph = font->glyph(c.character);
    ASSERT_NE(glyph, nullptr) << static_cast<uint32_t>(c.character);
    EXPECT_EQ(glyph->bearing, c.bearing);
    EXPECT_EQ(glyph->advance, c.advance);
    EXPECT_EQ(picture(*font, *glyph), c.rows) << static_cast<uint32_t>(c.character);
    // Rasterised once: the same glyph every time.
    EXPECT_EQ(font->glyph(c.character), glyph);
  }
  // A space is a glyph that was found but has no ink, not a missing one. Its advance of 3 is above
  // the minimum of 2, so space_width() returns it unchanged.
  const InstalledGlyph* space = font->glyph(U' ');
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->width, 0);
  EXPECT_EQ(space->advance, 3);
  EXPECT_EQ(font->space_width(), 3);
  EXPECT_EQ(font->syllables_covered(), 2);
  // Beyond Unicode nothing draws.
  EXPECT_EQ(font->glyph(0x110000), nullptr);
}

TEST_F(FixtureFont, KsEncodedFontDrawsTheSameSyllables) {
  FontProblem problem;
  auto unicode = open_font(testdata("fixture8.bdf"), 0, problem);
  auto ks = open_font(testdata("fixture8-ksc.bdf"), 0, problem);
  ASSERT_NE(unicode, nullptr);
  ASSERT_NE(ks, nullptr) << problem.detail;
  for (char32_t c : {char32_t{0xAC00}, char32_t{0xD55C}}) {
    const InstalledGlyph* a = unicode->glyph(c);
    const InstalledGlyph* b = ks->glyph(c);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Glyph indices may differ between the two files, so the dots are compared instead.
    EXPECT_EQ(picture(*unicode, *a), picture(*ks, *b));
  }
  // glyph() may answer from a fallback font, but this count looks at the font itself, so it shows
  // that both syllables were reached through the KS code.
  EXPECT_EQ(ks->syllables_covered(), 2);
}

// A gzipped font is inflated once, when it is opened: it draws as the same
// font uncompressed does, and goes on drawing when its file is overwritten
// after that (FreeType's own reader would inflate the file again for every
// glyph). A gzip file cut short, or whose trailer gives a wrong length, is
// refused or read as FreeType reads it, never drawn from half its bytes.
TEST_F(FixtureFont, GzippedFontsAreInflatedOnceWhenOpened) {
  if (std::system("gzip --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no gzip";
  // PCF, whose glyphs FreeType reads from the file as they are asked for,
  // where bdftopcf can make it; else BDF, which it reads whole when opened.
  const std::string plain = testdata("fixture8.bdf");
  std::string source = plain;
  const std::string pcf = testing::TempDir() + "fixture8.pcf";
  if (std::system(("bdftopcf -o '" + pcf + "' '" + plain + "' 2> /dev/null").c_str()) == 0) {
    source = pcf;
  } else {
    std::cout << "no bdftopcf: the gzipped font is BDF\n";
  }
  const std::string packed = testing::TempDir() + "fixture8-packed.gz";
  ASSERT_EQ(std::system(("gzip -9 -c '" + source + "' > '" + packed + "'").c_str()), 0);
  std::string bytes;
  {
    std::ifstream in(packed, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    bytes = whole.str();
  }
  FontProblem problem;
  auto unpacked = open_font(plain, 0, problem);
  auto font = open_font(packed, 0, problem);
  ASSERT_NE(unpacked, nullptr);
  ASSERT_NE(font, nullptr) << problem.detail;
  // The file overwritten before a glyph is asked for.
  std::ofstream(packed, std::ios::binary | std::ios::trunc) << std::string(bytes.size(), 'x');
  EXPECT_EQ(font->height(), unpacked->height());
  EXPECT_EQ(font->baseline(), unpacked->baseline());
  for (char32_t c : {U'A', U'i', char32_t{0xAC00}, char32_t{0xD55C}}) {
    const InstalledGlyph* a = unpacked->glyph(c);
    const InstalledGlyph* b = font->glyph(c);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr) << static_cast<uint32_t>(c);
    EXPECT_EQ(picture(*font, *b), picture(*unpacked, *a));
  }
  // Cut short: refused.
  const std::string cut = testing::TempDir() + "fixture8-cut.bdf.gz";
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  EXPECT_EQ(open_font(cut, 0, problem), nullptr);
  EXPECT_EQ(problem.kind, FontProblemKind::unreadable);
  // A trailer that claims more bytes, or fewer, than the file holds: read
  // as FreeType reads it, which does not trust the trailer.
  for (int delta : {-7, 1000}) {
    std::string lying = bytes;
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
      length |= static_cast<uint32_t>(static_cast<unsigned char>(lying[lying.size() - 4 + i]))
                << (8 * i);
    }
    length += static_cast<uint32_t>(delta);
    for (int i = 0; i < 4; ++i) lying[lying.size() - 4 + i] = static_cast<char>(length >> (8 * i));
    const std::string path = testing::TempDir() + "fixture8-lying.bdf.gz";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << lying;
    auto opened = open_font(path, 0, problem);
    if (!opened) continue;
    const InstalledGlyph* g = opened->glyph(U'A');
    ASSERT_NE(g, nullptr) << delta;
    EXPECT_EQ(picture(*opened, *g), picture(*unpacked, *unpacked->glyph(U'A'))) << delta;
  }
}

// Damaged fonts the fuzzer found: each opens or is refused, and whatever it
// draws stays within its glyphs.
TEST_F(FixtureFont, DamagedFontsDrawNothingOutsideTheirGlyphs) {
  for (const char* file : {"damaged/null-bitmap.bdf", "damaged/huge-bitmap.bdf"}) {
    SCOPED_TRACE(file);
    FontProblem problem;
    auto font = open_font(testdata(file), 0, problem);
    // Refusing a damaged file is as good an outcome as opening it; only what is drawn from an
    // opened one is checked.
    if (!font) continue;
    for (char32_t c : {U' ', U'A', U'i', char32_t{0xAC00}, char32_t{0xD55C}}) {
      if (const InstalledGlyph* glyph = font->glyph(c)) {
        // ink() indexes dots by row * width + column without a bounds check, so this exact size
        // keeps its reads inside. It holds for a glyph without ink too: 0 columns and an empty
        // vector.
        EXPECT_EQ(glyph->dots.size(),
                  static_cast<size_t>(glyph->width) * static_cast<size_t>(font->height()));
      }
    }
  }
}

TEST_F(FixtureFont, FolderFontsAreNamedByTheirStem) {
  FontProblem problem;
  // The name differs from the stem in case only, and the folders are searched before fontconfig is
  // asked.
  auto font = open_font("FIXTURE8", 0, problem, {testdata("")});
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->file(), testdata("fixture8.bdf"));
  std::vector<FolderFont> found = folder_fonts({testdata(""), "/nonexistent"});
  // Only a lower bound, since the X11 folders may add fonts of their own. It must be an ASSERT
  // because the next lines index the first two entries.
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0].stem, "fixture8");
  EXPECT_EQ(found[1].stem, "fixture8-ksc");
}

TEST_F(FixtureFont, FontsThatCannotBeOpenedSayWhy) {
  // A truncated copy and a file that is no font.
  std::string truncated = testing::TempDir() + "truncated.bdf";
  {
    std::ifstream in(testdata("fixture8.bdf"));
    std::stringstream whole;
    whole << in.rdbuf();
    std::ofstream(truncated) << whole.str().substr(0, whole.str().size() / 2);
  }
  std::string not_a_font = testing::TempDir() + "notes.ttf";
  std::ofstream(not_a_font) << "these are not the glyphs you are looking for\n";
  std::string unreadable = testing::TempDir() + "unreadable.bdf";
  std::ofstream(unreadable) << "x";
  chmod(unreadable.c_str(), 0);
  struct Case {
    std::string name;
    int size;
    FontProblemKind kind;
    std::string detail;
    std::vector<std::string> choices;
  } cases[] = {
      {"/nonexistent/font.ttf", 0, FontProblemKind::unreadable, "No such file or directory", {}},
      {testdata(""), 0, FontProblemKind::directory, "", {}},
      {"/dev/null", 0, FontProblemKind::special_file, "", {}},
      {truncated, 0, FontProblemKind::unreadable, "not a font file that FreeType reads", {}},
      {not_a_font, 0, FontProblemKind::unreadable, "not a font file that FreeType reads", {}},
      {testdata("fixture8.bdf"), 12, FontProblemKind::bad_size, "", {"8"}},
      {testdata("fixture8.bdf"), 7, FontProblemKind::bad_size, "", {}},
      {testdata("fixture8.bdf"), kMaxFontSize + 1, FontProblemKind::bad_size, "", {}},
      {"no such family at all", 0, FontProblemKind::unknown_name, "", {}},
  };
  for (const Case& c : cases) {
    FontProblem problem;
    EXPECT_EQ(open_font(c.name, c.size, problem), nullptr) << c.name;
    EXPECT_EQ(problem.kind, c.kind) << c.name;
    if (!c.detail.empty()) {
      EXPECT_EQ(problem.detail, c.detail) << c.name;
    }
    EXPECT_EQ(problem.choices, c.choices) << c.name;
  }
  if (geteuid() != 0) {
    FontProblem problem;
    EXPECT_EQ(open_font(unreadable, 0, problem), nullptr);
    EXPECT_EQ(problem.detail, "Permission denied");
  }
}

// A typeface's glyph as a picture over its advance: '#' ink, '.' paper
// within the width, ' ' from the width to the advance.
std::vector<std::string> picture(const Typeface& typeface, char32_t c) {
  std::vector<std::string> rows;
  GlyphId id = typeface.find(c);
  // No rows at all marks a missing character; a blank glyph still gives one string per row.
  if (id == kNoGlyph) return rows;
  GlyphShape s = typeface.shape(id);
  for (int r = 0; r < typeface.height(); ++r) {
    std::string row;
    uint64_t bits = s.row(r);
    for (int col = 0; col < s.advance; ++col) {
      // The row's bits are right-aligned with the leftmost column highest: at width 5, column 0 is
      // bit 4 and column 4 is bit 0. Testing col >= width first keeps the shift from going
      // negative.
      row += col >= s.width ? ' ' : (bits >> (s.width - 1 - col)) & 1 ? '#' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST_F(FixtureFont, TypefaceGivesInkBoxesInCellsOrProportional) {
  FontProblem problem;
  InstalledTypeface typeface(open_font(testdata("fixture8.bdf"), 0, problem));
  EXPECT_EQ(typeface.height(), 8);
  EXPECT_EQ(typeface.baseline(), 6);  // the row plain text stands on
  // U+AC00's advance of 9 decides this, being more than its 8 columns of ink.
  EXPECT_EQ(typeface.cell_width(), 9);
  EXPECT_EQ(typeface.space_width(), 3);
  EXPECT_EQ(picture(typeface, U'A'),
            (std::vector<std::string>{"..#.. ", ".#.#. ", "#...# ", "##### ", "#...# ", "#...# ",
                                      "..... ", "..... "}));
  CellTypeface cells(typeface, typeface.cell_width());
  // The single ink column of 'i' is padded to the cell's 9 columns, in place of its own advance of
  // 2.
  EXPECT_EQ(picture(cells, U'i'),
            (std::vector<std::string>{"#        ", ".        ", "#        ", "#        ",
                                      "#        ", "#        ", ".        ", ".        "}));
  ProportionalTypeface proportional(typeface);
  // The advance shrinks to the ink: 'A' loses the blank sixth column it has above.
  EXPECT_EQ(picture(proportional, U'A')[3], "#####");
  EXPECT_EQ(picture(proportional, U'i')[0], "#");
  // A space keeps its advance.
  EXPECT_EQ(picture(proportional, U' ')[0], "   ");
  EXPECT_EQ(picture(cells, U' ')[0], "   ");
  EXPECT_EQ(typeface.find(0x10FFFF), kNoGlyph);
}

// The glyphs a typeface keeps stay within its limit: past it, every glyph
// kept is let go and drawn again, dot for dot the same, when next asked for;
// one let go while a banner holds the typeface stays valid until it lets go.
TEST_F(FixtureFont, KeptGlyphsStayWithinTheLimit) {
  FontProblem problem;
  InstalledTypeface unbounded(open_font(testdata("fixture8.bdf"), 0, problem));
  // One glyph's bytes at most: every new glyph lets the others go.
  InstalledTypeface typeface(open_font(testdata("fixture8.bdf"), 0, problem), 1);
  const std::vector<char32_t> characters = {U'A', U'i', U' ', 0xAC00, 0xD55C};
  std::vector<std::vector<std::string>> first;
  for (char32_t c : characters) first.push_back(picture(unbounded, c));
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < characters.size(); ++i) {
      EXPECT_EQ(picture(typeface, characters[i]), first[i]) << round << " " << i;
      EXPECT_LE(typeface.kept_glyphs(), 1u);
    }
  }
  // Held: the shape read stays valid (its glyph retired, not freed) until
  // the hold is released, and is freed then.
  const uint64_t token = typeface.hold();
  const GlyphShape a = typeface.shape(typeface.find(U'A'));
  typeface.shape(typeface.find(U'i'));  // lets "A" go
  EXPECT_GE(typeface.retired_glyphs(), 1u);
  EXPECT_EQ(a.row(3), 0x1Fu);  // "#####", still readable
  const uint64_t later = typeface.hold();
  typeface.release(token);
  typeface.release(later);
  EXPECT_EQ(typeface.retired_glyphs(), 0u);
  // The bytes kept, for a limit that holds a few glyphs.
  InstalledTypeface some(open_font(testdata("fixture8.bdf"), 0, problem), 400);
  for (char32_t c : characters) {
    some.shape(some.find(c));
    EXPECT_LE(some.kept_bytes(), 400u);
  }
  // Spaced typefaces over a bounded one draw the same.
  ProportionalTypeface proportional(typeface), wide(unbounded);
  for (char32_t c : characters) EXPECT_EQ(picture(proportional, c), picture(wide, c));
}

// A glyph bitmap as a picture: its place and its rows, '#' for ink.
std::string picture(const GlyphBitmap* b) {
  if (b == nullptr) return "(none)";
  std::string out = std::to_string(b->left) + "," + std::to_string(b->top) + ":";
  for (int r = 0; r < b->rows; ++r) {
    for (int c = 0; c < b->width; ++c) out += b->ink(r, c) ? '#' : '.';
    out += '/';
  }
  return out;
}

// The glyph bitmaps a shaper keeps stay within its limit however many
// glyphs it draws; one let go is drawn again dot for dot the same, and one
// read under a hold stays readable until the hold is released or renewed.
TEST_F(FixtureFont, ShaperBitmapsStayWithinTheLimit) {
  FontProblem problem;
  InstalledTypeface unbounded(open_font(testdata("fixture8.bdf"), 0, problem));
  // Room for one glyph in each generation: every new glyph lets one go.
  const size_t limit = 600;
  InstalledTypeface bounded(open_font(testdata("fixture8.bdf"), 0, problem), kGlyphCacheBytes,
                            limit);
  const Shaper* wide = unbounded.shaper();
  const Shaper* narrow = bounded.shaper();
  if (wide == nullptr || narrow == nullptr) GTEST_SKIP() << "no shaping libraries";
  const std::u32string characters = {U'A', U'i', 0xAC00, 0xD55C};
  auto shaped = [](const Shaper& shaper, char32_t c) {
    std::vector<ShapedGlyph> glyphs;
    const char32_t text[1] = {c};
    shaper.shape(0, std::u32string_view(text, 1), false, shaper.script_of(c), glyphs);
    return glyphs;
  };
  std::vector<std::string> first;
  const uint64_t wide_hold = wide->hold();
  for (char32_t c : characters) {
    const std::vector<ShapedGlyph> glyphs = shaped(*wide, c);
    ASSERT_EQ(glyphs.size(), 1u);
    ASSERT_NE(glyphs[0].bitmap, nullptr);
    first.push_back(picture(glyphs[0].bitmap));
  }
  wide->release(wide_hold);
  for (int round = 0; round < 4; ++round) {
    for (size_t i = 0; i < characters.size(); ++i) {
      const uint64_t token = narrow->hold();
      const std::vector<ShapedGlyph> glyphs = shaped(*narrow, characters[i]);
      ASSERT_EQ(glyphs.size(), 1u);
      EXPECT_EQ(picture(glyphs[0].bitmap), first[i]) << round << " " << i;
      narrow->release(token);
      EXPECT_LE(narrow->kept_bytes(), limit);
      EXPECT_LE(narrow->kept_bitmaps(), 2u);
      EXPECT_EQ(narrow->retired_bitmaps(), 0u);
    }
  }
  // Held: a bitmap let go since it was read stays readable, retired, and is
  // freed once the hold is renewed; the glyph is then no longer current and
  // is drawn again the same.
  uint64_t token = narrow->hold();
  std::vector<ShapedGlyph> a = shaped(*narrow, U'A');
  for (char32_t c : characters) shaped(*narrow, c);
  EXPECT_FALSE(narrow->current(a[0]));
  EXPECT_GE(narrow->retired_bitmaps(), 1u);
  EXPECT_EQ(picture(a[0].bitmap), first[0]);
  token = narrow->renew(token);
  EXPECT_EQ(narrow->retired_bitmaps(), 0u);
  narrow->redraw(a.data(), a.size());
  EXPECT_TRUE(narrow->current(a[0]));
  EXPECT_EQ(picture(a[0].bitmap), first[0]);
  narrow->release(token);
  // Within the limit, nothing is let go: a bitmap read once stays current.
  const uint64_t wide_again = wide->hold();
  std::vector<ShapedGlyph> kept = shaped(*wide, U'A');
  for (char32_t c : characters) shaped(*wide, c);
  EXPECT_TRUE(wide->current(kept[0]));
  EXPECT_EQ(wide->kept_bitmaps(), characters.size());
  wide->release(wide_again);
}

// A plain TEST, not on the fixture: these functions work on strings alone, so it runs even where
// the font libraries are absent.
TEST(FontNames, FilesFamiliesAndSuggestions) {
  EXPECT_TRUE(names_a_file("./x"));
  EXPECT_TRUE(names_a_file("gulim16.pcf.gz"));
  EXPECT_TRUE(names_a_file("Font.TTF"));
  EXPECT_FALSE(names_a_file("NanumGothic"));
  EXPECT_FALSE(names_a_file("NanumMyeongjo:bold"));
  EXPECT_TRUE(same_family_name("Nanum Gothic", "nanumgothic"));
  // The whole name must match once case and spaces are set aside; a shared beginning is not
  // enough.
  EXPECT_FALSE(same_family_name("NanumGothic", "NanumGothicCoding"));
  const std::vector<std::string> names = {"NanumGothic", "NanumGothicCoding", "NanumMyeongjo",
                                          "UnDotum",     "gulim16",           "gulim24",
                                          "DejaVu Sans"};
  // One letter is missing, and only the near match is returned although three were allowed.
  EXPECT_EQ(closest_names("NanumGothc", names, 3), (std::vector<std::string>{"NanumGothic"}));
  EXPECT_EQ(closest_names("nanum", names, 3),
            (std::vector<std::string>{"NanumGothic", "NanumGothicCoding", "NanumMyeongjo"}));
  EXPECT_EQ(closest_names("gulim", names, 3), (std::vector<std::string>{"gulim16", "gulim24"}));
  EXPECT_EQ(closest_names("dejavusans", names, 3), (std::vector<std::string>{"DejaVu Sans"}));
  // With nothing close, the list stays empty instead of being filled up to the limit.
  EXPECT_TRUE(closest_names("Helvetica", names, 3).empty());
  // The empty parts between the two colons and after the last are dropped, while the slash ending
  // "/b/" is kept.
  EXPECT_EQ(font_path_folders("/a::/b/:"), (std::vector<std::string>{"/a", "/b/"}));
  // Null is what getenv gives for an unset variable.
  EXPECT_TRUE(font_path_folders(nullptr).empty());
}

}  // namespace
}  // namespace muntal
