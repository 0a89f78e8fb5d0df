// The FIGlet font reader on fonts made in the test: the header's fields and
// the layout they imply, the endmarks, code tags in every base and negative,
// the missing character 0, TOIlet's UTF-8 sub-characters, zipped fonts, and
// the damaged fonts refused with a problem.
#include "typeface/figlet_font.h"

#include <gtest/gtest.h>

#include <string>

namespace muntal {
namespace {

// A font of height 2 with the required characters 32..126 and the seven
// Deutsch ones ("A" looks like "/\" over "||"), then `tail`.
std::string small_font(const std::string& header, const std::string& tail = "",
                       int required = 102) {
  std::string font = header + "\ncomment one\ncomment two\n";
  for (int i = 0; i < required; ++i) {
    if (i == 'A' - 32) {
      font += "/\\@\n||@@\n";
    } else {
      font += "$ @\n$ @@\n";
    }
  }
  return font + tail;
}

TEST(FigletFontTest, ReadsTheHeader) {
  std::string problem;
  auto font = FigletFont::parse(small_font("flf2a$ 2 1 4 15 2 1 24463 3"), problem);
  ASSERT_TRUE(font) << problem;
  EXPECT_FALSE(font->toilet());
  EXPECT_EQ(font->hardblank(), U'$');
  EXPECT_EQ(font->height(), 2);
  EXPECT_EQ(font->baseline(), 1);
  EXPECT_EQ(font->max_length(), 4);
  EXPECT_EQ(font->old_layout(), 15);
  EXPECT_TRUE(font->full_layout_given());
  EXPECT_EQ(font->full_layout(), 24463);
  EXPECT_EQ(font->default_smush_mode(), 24463 & 0xFF);
  EXPECT_TRUE(font->right_to_left());
  EXPECT_EQ(font->codetag_count(), 3);
  EXPECT_EQ(font->comments(), "comment one\ncomment two\n");
  EXPECT_EQ(font->glyph_count(), 102u);
  const FigletGlyph* a = font->find('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->rows[0], U"/\\");
  EXPECT_EQ(a->rows[1], U"||");  // both endmarks cut
  EXPECT_EQ(font->find(223)->rows[0], U"$ ");
  EXPECT_EQ(font->find(0), nullptr);
}

TEST(FigletFontTest, OldLayoutGivesTheFullLayoutWhenTheHeaderHasNone) {
  struct Case {
    const char* old_layout;
    int full;
  } cases[] = {{"-1", 0}, {"0", kLayoutKern}, {"5", 5 | kLayoutSmush}, {"63", 31 | kLayoutSmush}};
  for (const Case& c : cases) {
    std::string problem;
    auto font =
        FigletFont::parse(small_font(std::string("flf2a$ 2 1 4 ") + c.old_layout + " 2"), problem);
    ASSERT_TRUE(font) << problem;
    EXPECT_FALSE(font->full_layout_given());
    EXPECT_EQ(font->full_layout(), c.full) << c.old_layout;
    EXPECT_FALSE(font->right_to_left());
  }
}

TEST(FigletFontTest, ReadsCodeTagsInEveryBase) {
  const std::string tail =
      "0x41 replaces A\nAA@\nAA@@\n"
      "0XaC00  HANGUL SYLLABLE GA\nga@\nga@@\n"
      "0101 octal A+1? no: 65 again\noc@\noc@@\n"
      "-2 a table\n-2@\n-2@@\n"
      "-1 not allowed\nxx@\nxx@@\n"
      "0 missing\n??@\n??@@\n"
      "300\n3#\n3##\n"
      "\n";
  std::string problem;
  auto font = FigletFont::parse(small_font("flf2a$ 2 1 4 0 2", tail), problem);
  ASSERT_TRUE(font) << problem;
  EXPECT_EQ(font->find('A')->rows[0], U"oc");  // 0101 is 65: the last one counts
  EXPECT_EQ(font->find(0xAC00)->rows[1], U"ga");
  EXPECT_EQ(font->find(-2)->rows[0], U"-2");
  EXPECT_EQ(font->find(-1), nullptr);
  EXPECT_EQ(font->find(0)->rows[0], U"??");
  EXPECT_EQ(font->find(300)->rows[0], U"3");  // "#" as the endmark
  FigletTypeface face(std::shared_ptr<const FigletFont>(std::move(font)));
  EXPECT_NE(face.find(0xAC00), kNoGlyph);
  EXPECT_EQ(face.find(0), kNoGlyph);  // drawn by the fallback instead
  EXPECT_EQ(face.height(), 2);
  EXPECT_EQ(face.baseline(), 0);
  GlyphShape a = face.shape(face.find('A'));
  EXPECT_EQ(a.width, 2);
  EXPECT_EQ(a.row(0), 0b11u);
  GlyphShape space = face.shape(face.find(' '));
  EXPECT_EQ(space.row(0), 0u);  // a hardblank and a blank are no ink
}

TEST(FigletFontTest, ReadsToiletSubCharacters) {
  std::string font = "tlf2a\u2591 1 1 3 0 0\n";
  for (int i = 0; i < 102; ++i) font += i == 'A' - 32 ? "\u2588\u2580@@\n" : "\u2591@@\n";
  font += "0xD55C\n\u2580\u2584\u2580@@\n";
  std::string problem;
  auto read = FigletFont::parse(font, problem);
  ASSERT_TRUE(read) << problem;
  EXPECT_TRUE(read->toilet());
  EXPECT_EQ(read->hardblank(), U'\u2591');
  EXPECT_EQ(read->find('A')->rows[0], U"\u2588\u2580");
  EXPECT_EQ(read->find(0xD55C)->rows[0], U"\u2580\u2584\u2580");
  ASSERT_NE(read->find(196), nullptr);
  // Before the required characters are all read, a code tag is taken for a
  // row of the next one, as figlet takes it.
  std::string short_font = "tlf2a$ 1 1 3 0 0\n";
  for (int i = 0; i < 95; ++i) short_font += "x@\n";
  short_font += "0xD55C\n";
  read = FigletFont::parse(short_font, problem);
  ASSERT_TRUE(read) << problem;
  EXPECT_EQ(read->find(0xD55C), nullptr);
  EXPECT_EQ(read->find(196)->rows[0], U"0xD55");
}

TEST(FigletFontTest, RefusesDamagedFonts) {
  const std::string good = small_font("flf2a$ 2 1 4 0 2");
  const struct Case {
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"", "not a FIGlet font"},
      {"flf2", "not a FIGlet font"},
      {"flf2a", "hardblank"},
      {"flf2a$ 2 1 4", "lacks"},
      {"flf2a$ two 1 4 0 0\n", "lacks"},
      {"flf2a$ 0 1 4 0 0\n", "height"},
      {"flf2a$ 513 1 4 0 0\n", "height"},
      {"flf2a$ 2 1 4 0 -3\n", "comment"},
      {"flf2a$ 2 1 4 0 9\nonly one comment\n", "comment lines"},
      {"flf2a$ 2 1 4 0 0\n$@\n", "inside a FIGcharacter"},
      {good + "0x100\nonly one row@\n", "inside a FIGcharacter"},
      {"PK\3\4", "not a zip archive"},
      {std::string("PK\3\4\x14\0\0\0\x08\0", 10) + std::string(20, '\0') + "\xff\xff\xff",
       "damaged"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_EQ(FigletFont::parse(c.bytes, problem), nullptr) << c.bytes;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.bytes << ": " << problem;
  }
  // A font may end before its required characters are all there, as
  // figlet allows, and a line that is no code tag ends it.
  std::string problem;
  EXPECT_TRUE(FigletFont::parse(small_font("flf2a$ 2 1 4 0 2", "", 10), problem)) << problem;
  EXPECT_TRUE(FigletFont::parse(good + "not a tag\nAA@\n", problem)) << problem;
}

// A zip archive of one stored member and one deflated member (zlib's raw
// deflate of "flf2a$ 1 1 2 0 0\n" and the characters).
TEST(FigletFontTest, ReadsZippedFonts) {
  std::string plain = "flf2a$ 1 1 2 0 0\n";
  for (int i = 0; i < 95; ++i)
    plain += static_cast<char>(i + 32 == '@' ? '#' : i + 32) + std::string("@\n");
  std::string stored = std::string("PK\3\4\x0a\0\0\0\0\0", 10) + std::string(8, '\0');
  uint32_t size = static_cast<uint32_t>(plain.size());
  for (int k = 0; k < 2; ++k) {
    for (int b = 0; b < 4; ++b) stored += static_cast<char>(size >> (8 * b));
  }
  stored += std::string("\4\0\0\0", 4) + "font" + plain;
  std::string problem;
  auto font = FigletFont::parse(stored, problem);
  ASSERT_TRUE(font) << problem;
  EXPECT_EQ(font->find('Z')->rows[0], U"Z");
  // The same through inflate, when zlib is there: a deflate block that
  // stores the bytes (final, type 0), so that the test needs no compressor.
  std::string deflated = "\x01";
  uint16_t n = static_cast<uint16_t>(plain.size());
  deflated += static_cast<char>(n & 0xFF);
  deflated += static_cast<char>(n >> 8);
  deflated += static_cast<char>(~n & 0xFF);
  deflated += static_cast<char>((~n >> 8) & 0xFF);
  deflated += plain;
  std::string zipped = std::string("PK\3\4\x14\0\0\0\x08\0", 10) + std::string(20, '\0') + deflated;
  font = FigletFont::parse(zipped, problem);
  if (!font && problem.find("zlib") != std::string::npos) GTEST_SKIP() << problem;
  ASSERT_TRUE(font) << problem;
  EXPECT_EQ(font->find('@')->rows[0], U"#");
}

}  // namespace
}  // namespace muntal
