// No dot of a glyph is ever cut: every glyph of a font, drawn through
// InstalledTypeface, has every dot of FreeType's own bitmap of it, in the
// place FreeType puts it against the baseline. Checked on the test fonts, on
// bitmap fonts made here (80 and 300 dots tall, some glyphs reaching past the
// ascent and descent they declare) and on the machine's Korean fonts at 12,
// 24, 64 and 128 dots, whose ascenders and descenders are smaller than what
// their glyphs draw.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "typeface/font_libraries.h"
#include "typeface/installed_font.h"
#include "typeface/installed_typeface.h"

namespace muntal {
namespace {

#ifdef MUNTAL_HAVE_FONT_LIBRARIES

std::string testdata(const std::string& file) {
  const char* source = std::getenv("MUNTAL_SOURCE_DIR");
  return std::string(source != nullptr ? source : ".") + "/typeface/testdata/" + file;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The dots of a glyph as (row from the baseline, up negative; column from
// the glyph's first inked column), row by row, left to right.
using Dots = std::vector<std::pair<int, int>>;

// FreeType's own bitmap of `c` in `face`, as the program loads it
// (monochrome, hinted); false when the face lacks it.
bool freetype_dots(const FontLibraries& lib, FT_Face face, char32_t c, Dots& dots) {
  const FT_UInt index = lib.FT_Get_Char_Index(face, c);
  if (index == 0) return false;
  if (lib.FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
      lib.FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
    return false;
  }
  const FT_Bitmap& b = slot->bitmap;
  std::vector<std::pair<int, int>> ink;
  int first = 1 << 30;
  for (unsigned r = 0; r < b.rows; ++r) {
    const unsigned char* line = b.buffer + static_cast<long>(r) * b.pitch;
    for (unsigned col = 0; col < b.width; ++col) {
      const bool on = b.pixel_mode == FT_PIXEL_MODE_MONO ? (line[col / 8] >> (7 - col % 8)) & 1
                                                         : line[col] >= 128;
      if (!on) continue;
      ink.emplace_back(static_cast<int>(r) - slot->bitmap_top, static_cast<int>(col));
      first = std::min(first, static_cast<int>(col));
    }
  }
  for (auto [r, col] : ink) dots.emplace_back(r, col - first);
  return true;
}

// The program's dots of `c`, against the baseline of its box.
Dots muntal_dots(const InstalledTypeface& typeface, int baseline, char32_t c) {
  Dots dots;
  const GlyphId id = typeface.find(c);
  if (id == kNoGlyph) return dots;
  const GlyphShape shape = typeface.shape(id);
  for (int r = 0; r < typeface.height(); ++r) {
    for (int col = 0; col < shape.width; ++col) {
      if (shape.dot(r, col)) dots.emplace_back(r - baseline, col);
    }
  }
  return dots;
}

// The characters tried: every Latin letter and digit, the ASCII marks, the
// Hangul letters and a few hundred syllables spread over the block (those
// with ㅎ and tall vowels among them).
std::vector<char32_t> sample_characters() {
  std::vector<char32_t> out;
  for (char32_t c = 0x21; c < 0x7F; ++c) out.push_back(c);
  for (char32_t c = 0x3131; c <= 0x3163; ++c) out.push_back(c);
  for (char32_t c = 0xAC00; c <= 0xD7A3; c += 37) out.push_back(c);
  for (char32_t c : {U'한', U'흙', U'뷁', U'똠', U'힣', U'ÿ', U'Å', U'ç', U'ß'}) out.push_back(c);
  return out;
}

// Opens `path` at `size` both ways and compares every character of
// `characters` the font has; how many it had.
int expect_every_dot(const std::string& path, int size, const std::vector<char32_t>& characters) {
  std::string error;
  const FontLibraries* lib = font_libraries(error);
  if (lib == nullptr) return 0;
  FontRequest request;
  request.name = path;
  request.size = size;
  FontProblem problem;
  std::unique_ptr<InstalledFont> font = InstalledFont::open(request, problem);
  EXPECT_NE(font, nullptr) << path << ": " << problem.detail;
  if (!font) return 0;
  const int baseline = font->baseline();
  InstalledTypeface typeface(std::move(font));
  FT_Face face = nullptr;
  EXPECT_EQ(lib->FT_New_Face(lib->freetype, path.c_str(), 0, &face), 0) << path;
  if (face == nullptr) return 0;
  if (FT_IS_SCALABLE(face)) {
    lib->FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
  } else {
    lib->FT_Select_Size(face, 0);
  }
  lib->FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  int had = 0, lost = 0;
  for (char32_t c : characters) {
    Dots want;
    if (!freetype_dots(*lib, face, c, want)) continue;
    ++had;
    Dots got = muntal_dots(typeface, baseline, c);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    // Both in the same order: the dots of `want` not in `got`.
    int missing = 0;
    for (size_t i = 0, j = 0; i < want.size(); ++i) {
      while (j < got.size() && got[j] < want[i]) ++j;
      if (j == got.size() || got[j] != want[i]) ++missing;
    }
    if (missing > 0 && ++lost <= 5) {
      ADD_FAILURE() << path << " at " << size << ": U+" << std::hex << static_cast<uint32_t>(c)
                    << std::dec << " lost " << missing << " of " << want.size() << " dots";
    }
    if (missing == 0 && got.size() != want.size()) {
      ADD_FAILURE() << path << " at " << size << ": U+" << std::hex << static_cast<uint32_t>(c)
                    << std::dec << " has dots FreeType has not";
    }
  }
  EXPECT_EQ(lost, 0) << path << " at " << size;
  lib->FT_Done_Face(face);
  return had;
}

class GlyphBox : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (font_libraries(error) == nullptr) GTEST_SKIP() << "font libraries not loaded: " << error;
  }
};

// A BDF font `height` dots tall (its declared ascent and descent), whose
// glyphs fill its box: "A" the whole box and as wide as `width`, "g" from
// the top to 7 rows below the descent, "T" from 9 rows above the ascent to
// the baseline, "." one dot on the baseline.
std::string made_bdf(int height, int width) {
  const int descent = height / 5;
  const int ascent = height - descent;
  struct Glyph {
    char32_t code;
    int width, rows, bottom;  // bottom: rows below the baseline, negative
  } glyphs[] = {
      {U'A', width, height, -descent},
      {U'g', width / 2, height + 7, -descent - 7},
      {U'T', width / 3, ascent + 9, 0},
      {U'.', 1, 1, 0},
  };
  std::ostringstream bdf;
  bdf << "STARTFONT 2.1\nFONT -made-box-medium-r-normal--" << height << "-" << height * 10
      << "-75-75-c-" << width * 10 << "-iso10646-1\nSIZE " << height << " 75 75\n"
      << "FONTBOUNDINGBOX " << width << " " << height << " 0 " << -descent << "\n"
      << "STARTPROPERTIES 4\nFONT_ASCENT " << ascent << "\nFONT_DESCENT " << descent
      << "\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n"
      << "CHARS " << std::size(glyphs) << "\n";
  for (const Glyph& g : glyphs) {
    bdf << "STARTCHAR U" << static_cast<uint32_t>(g.code) << "\nENCODING "
        << static_cast<uint32_t>(g.code) << "\nSWIDTH 500 0\nDWIDTH " << g.width + 1 << " 0\nBBX "
        << g.width << " " << g.rows << " 0 " << g.bottom << "\nBITMAP\n";
    const int bytes = (g.width + 7) / 8;
    for (int r = 0; r < g.rows; ++r) {
      // A frame, and a diagonal inside it, so that a row or a column lost shows.
      for (int b = 0; b < bytes; ++b) {
        unsigned byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int c = b * 8 + bit;
          const bool on = c < g.width && (r == 0 || r == g.rows - 1 || c == 0 || c == g.width - 1 ||
                                          c == r % g.width);
          if (on) byte |= 0x80u >> bit;
        }
        static const char kHex[] = "0123456789ABCDEF";
        bdf << kHex[byte >> 4] << kHex[byte & 15];
      }
      bdf << "\n";
    }
    bdf << "ENDCHAR\n";
  }
  bdf << "ENDFONT\n";
  return bdf.str();
}

TEST_F(GlyphBox, TestFontsLoseNoDot) {
  EXPECT_GT(expect_every_dot(testdata("fixture8.bdf"), 0, sample_characters()), 0);
}

TEST_F(GlyphBox, TallBitmapFontsDrawWholeAtTheirOwnHeight) {
  for (auto [height, width] : {std::pair{80, 70}, std::pair{300, 260}}) {
    const std::string path = testing::TempDir() + "made" + std::to_string(height) + ".bdf";
    std::ofstream(path) << made_bdf(height, width);
    EXPECT_EQ(expect_every_dot(path, 0, {U'A', U'g', U'T', U'.'}), 4) << height;
    FontRequest request;
    request.name = path;
    FontProblem problem;
    std::unique_ptr<InstalledFont> font = InstalledFont::open(request, problem);
    ASSERT_NE(font, nullptr) << problem.detail;
    // Its size is its declared height; its box holds the glyphs past it.
    EXPECT_EQ(font->em(), height);
    EXPECT_EQ(font->height(), height + 7 + 9);
    EXPECT_EQ(font->baseline(), height - height / 5 + 9);
  }
}

// Korean fonts whose ascender and descender (or bounding box, or hinting)
// do not hold their glyphs, and well-behaved ones.
class KoreanFontBox : public GlyphBox, public ::testing::WithParamInterface<const char*> {};

TEST_P(KoreanFontBox, EveryDotAtEverySize) {
  const std::string path = GetParam();
  if (!exists(path)) GTEST_SKIP() << path << " is not installed";
  const std::vector<char32_t> characters = sample_characters();
  // At the large sizes every other character of the sample, to stay quick.
  std::vector<char32_t> fewer;
  for (size_t i = 0; i < characters.size(); i += 2) fewer.push_back(characters[i]);
  for (int size : {12, 24}) EXPECT_GT(expect_every_dot(path, size, characters), 100);
  for (int size : {64, 128}) EXPECT_GT(expect_every_dot(path, size, fewer), 100);
}

INSTANTIATE_TEST_SUITE_P(Installed, KoreanFontBox,
                         ::testing::Values("/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
                                           "/usr/share/fonts/truetype/nanum/NanumMyeongjo.ttf",
                                           "/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf",
                                           "/usr/share/fonts/truetype/nanum/NanumSquareR.ttf",
                                           "/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf",
                                           "/usr/share/fonts/truetype/unfonts-core/UnBatang.ttf",
                                           "/usr/share/fonts/truetype/unfonts-core/UnPilgi.ttf",
                                           "/usr/share/fonts/truetype/unfonts-core/UnGungseo.ttf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name = name.substr(name.rfind('/') + 1);
                           return name.substr(0, name.find('.'));
                         });

// A bitmap font's size is its own height, not its box's.
TEST_F(GlyphBox, BitmapFontsGiveTheirOwnHeight) {
  for (auto [file, height] : {std::pair{"/usr/share/fonts/X11/75dpi/batang14.pcf.gz", 13},
                              std::pair{"/usr/share/fonts/X11/75dpi/dotum24.pcf.gz", 23},
                              std::pair{"/usr/share/fonts/X11/75dpi/gulim16.pcf.gz", 16}}) {
    if (!exists(file)) {
      std::cout << file << " is not installed: skipped\n";
      continue;
    }
    FontRequest request;
    request.name = file;
    FontProblem problem;
    std::unique_ptr<InstalledFont> font = InstalledFont::open(request, problem);
    ASSERT_NE(font, nullptr) << problem.detail;
    EXPECT_EQ(font->em(), height) << file;
    EXPECT_GE(font->height(), height) << file;
  }
}

#else

TEST(GlyphBox, NeedsTheFontLibraries) {
  GTEST_SKIP() << "built without FreeType and fontconfig";
}

#endif

}  // namespace
}  // namespace muntal
