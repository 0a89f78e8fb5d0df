// Tests of the width table: fixed points of the rules, and every code point
// against the C library's wcwidth() in the C.UTF-8 locale, a table made
// independently from the same Unicode data.
#include "banner/char_width.h"

#include <gtest/gtest.h>
#include <wchar.h>

#include <clocale>
#include <cstdint>
#include <string>

namespace muntal {
namespace {

TEST(CharColumns, RulesAtFixedPoints) {
  struct Case {
    uint32_t code;
    int columns;
  } cases[] = {
      {'A', 1},     {0x01, 1},
      {0x7F, 1},                  // control characters are written as they are
      {0xE9, 1},    {0xAD, 1},    // é, the soft hyphen
      {0x0301, 0},  {0x20DD, 0},  // combining acute, enclosing circle
      {0x200B, 0},  {0x200D, 0},
      {0xFEFF, 0},  // zero width space, joiner, no-break space
      {0x0600, 1},  // a prepended concatenation mark is drawn
      {0x1100, 2},  {0x1160, 0},
      {0x11A8, 0},  // Hangul choseong, jungseong, jongseong
      {0x3131, 2},  {0xAC00, 2},
      {0xD7A3, 2},  // Hangul letters and syllables
      {0xD7B0, 0},  {0x4E00, 2},
      {0x3000, 2},                // jungseong extension, a Han character, ideographic space
      {0xFF20, 2},  {0xFF61, 1},  // full-width @, half-width katakana
      {0x2580, 1},  {0x2584, 1},
      {0x2588, 1},  // the block characters of half height
      {0x1F600, 2}, {0x20000, 2},
      {0xE0001, 0},                 // emoji, CJK extension B, a tag
      {0x0378, 1},  {0x10FFFF, 1},  // unassigned
  };
  for (const Case& c : cases) EXPECT_EQ(char_columns(c.code), c.columns) << std::hex << c.code;
}

TEST(CharColumns, AgreesWithTheCLibrary) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  // Where the C library departs from the Unicode East Asian Width property:
  // it makes these wide, Unicode has them ambiguous (U+3248-U+324F) and
  // neutral (the hexagrams U+4DC0-U+4DFF); the table follows Unicode.
  auto known_difference = [](uint32_t c) {
    return (c >= 0x3248 && c <= 0x324F) || (c >= 0x4DC0 && c <= 0x4DFF);
  };
  int compared = 0;
  int differences = 0;
  for (uint32_t c = 1; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    int expected = ::wcwidth(static_cast<wchar_t>(c));
    // -1: unassigned or a control character to the C library, which knows
    // no width for them; the table gives them one column.
    if (expected < 0 || known_difference(c)) continue;
    ++compared;
    if (char_columns(c) != expected && ++differences <= 10) {
      ADD_FAILURE() << "U+" << std::hex << c << ": " << char_columns(c) << ", wcwidth " << expected;
    }
  }
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(differences, 0);
  EXPECT_GT(compared, 100000);  // the locale really knows Unicode
}

}  // namespace
}  // namespace muntal
