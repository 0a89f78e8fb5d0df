// Tests of the markup text of the page and image forms: what a page or an
// image cannot hold becomes U+FFFD, markup characters become references, and
// every other character stays as it is.
#include "banner/output_form.h"

#include <gtest/gtest.h>

#include <string>

namespace muntal {
namespace {

// Runs tables of cases through append_escaped and ansi_colour_escape and compares the exact bytes
// that come back. The two markup tests give every case an empty string of its own, since
// append_escaped adds to what it is given, and print the case's name on a mismatch. The colour
// test labels a mismatch with the value and depth instead. The checks are EXPECTs, so one wrong
// case does not hide those after it.
TEST(MarkupText, CharactersAPageCannotHoldBecomeTheReplacementCharacter) {
  const std::string kFffd = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string text;
    std::string escaped;
  } cases[] = {
      {"markup characters", "<&\"'>", "&lt;&amp;&quot;&#39;&gt;"},
      {"tab and line feed", "a\tb\nc", "a\tb\nc"},
      {"C0 controls, DEL", std::string("\x1b\x07\r\0\x7f", 5),
       kFffd + kFffd + kFffd + kFffd + kFffd},
      {"C1 controls", "\xC2\x80\xC2\x9B\xC2\x9F", kFffd + kFffd + kFffd},
      {"U+FFFE and U+FFFF", "x\xEF\xBF\xBEy\xEF\xBF\xBF", "x" + kFffd + "y" + kFffd},
      {"noncharacters U+FDD0, U+FDEF", "\xEF\xB7\x90\xEF\xB7\xAF", kFffd + kFffd},
      {"noncharacters U+1FFFE, U+10FFFF", "\xF0\x9F\xBF\xBE\xF4\x8F\xBF\xBF", kFffd + kFffd},
      {"bytes that are no UTF-8", "\xA1\xC0\xAF\xED\xA0\x80",
       kFffd + kFffd + kFffd + kFffd + kFffd + kFffd},
      // The neighbours of what is refused stay.
      {"U+00A0, U+FDCF, U+FDF0, U+FFFD, U+FFFC",
       "\xC2\xA0\xEF\xB7\x8F\xEF\xB7\xB0\xEF\xBF\xBD\xEF\xBF\xBC",
       "\xC2\xA0\xEF\xB7\x8F\xEF\xB7\xB0\xEF\xBF\xBD\xEF\xBF\xBC"},
      {"Hangul, U+10000, U+10FFFD", "\xED\x95\x9C\xF0\x90\x80\x80\xF4\x8F\xBF\xBD",
       "\xED\x95\x9C\xF0\x90\x80\x80\xF4\x8F\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_escaped(out, TextEncoding::utf8, c.text.data(), c.text.size());
    EXPECT_EQ(out, c.escaped) << c.name;
  }
}

// Shows that pairs of bytes become single UTF-8 characters and that a bad lead byte does not
// swallow the markup after it: in Shift JIS 0x88 before < gives one U+FFFD and then &lt;. A
// well-shaped pair with no character, 0x85 0x40, gives one U+FFFD for both bytes.
TEST(MarkupText, EucKrAndShiftJisTextBecomesUtf8) {
  // The UTF-8 bytes of U+FFFD, held as a std::string so that + can join it with literals.
  const std::string kFffd = "\xEF\xBF\xBD";
  // Some literals below are split before a letter such as b, which would otherwise be read as a
  // further digit of the hex escape.
  struct Case {
    const char* name;
    TextEncoding encoding;
    std::string text;
    std::string escaped;
  } cases[] = {
      {"EUC-KR: Hangul, hanja, a symbol", TextEncoding::euc_kr,
       "a\xC7\xD1\xCA\xA1\xA1\xDA"
       "b",
       "a\xED\x95\x9C\xE4\xBC\xBD\xE2\x98\x85"
       "b"},  // a한伽★b
      {"EUC-KR: a letter, a syllable CP949 adds", TextEncoding::euc_kr, "\xA4\xA1\x81\x41",
       "\xE3\x84\xB1\xEA\xB0\x82"},  // ㄱ갂
      {"EUC-KR: an empty pair, a lone byte, a cut pair", TextEncoding::euc_kr, "\xA2\xF0x\xFF<\xB0",
       kFffd + "x" + kFffd + "&lt;" + kFffd},
      {"Shift JIS: kanji, kana, a symbol", TextEncoding::sjis, "\x88\x9F\x82\xA0\x81\x9A",
       "\xE4\xBA\x9C\xE3\x81\x82\xE2\x98\x85"},  // 亜あ★
      {"Shift JIS: half-width katakana, ASCII kept", TextEncoding::sjis, "\xB1\xDF\\~",
       "\xEF\xBD\xB1\xEF\xBE\x9F\\~"},
      {"Shift JIS: NEC row 13 from CP932", TextEncoding::sjis, "\x87\x40", "\xE2\x91\xA0"},  // ①
      {"Shift JIS: a lead byte before a byte no trail, a lone 0x80", TextEncoding::sjis,
       "\x88<\x80\xFD", kFffd + "&lt;" + kFffd + kFffd},
      {"Shift JIS: an empty code, a cut code", TextEncoding::sjis, "\x85\x40\x88", kFffd + kFffd},
      {"UTF-8 read as Shift JIS: an IBM kanji, a cut code", TextEncoding::sjis, "\xED\x95\x9C",
       "\xEF\xA8\x91" + kFffd},
  };
  for (const Case& c : cases) {
    std::string out;
    // The length is passed on its own, so a case that ends inside a pair checks that decoding
    // stops at the given end.
    append_escaped(out, c.encoding, c.text.data(), c.text.size());
    EXPECT_EQ(out, c.escaped) << c.name;
  }
}

}  // namespace
}  // namespace muntal

namespace muntal {
namespace {

// Each depth writes a 24-bit colour as the nearest it has: xterm's 6x6x6
// cube or its greys at 256, the 16 standard colours at 16; the names are the
// standard colours at every depth.
TEST(AnsiColourEscape, TheNearestColourOfEachDepth) {
  // Its channels stay at their defaults, because for this kind the escape is made from the
  // separate `value` argument alone.
  const InkColor rgb{ColorKind::rgb};
  // The indexes are positions among the 8 names: 1 is red, 6 cyan, so the codes are 30 + 1 and 90
  // + 6.
  const InkColor red{ColorKind::named, 1};
  const InkColor bright_cyan{ColorKind::bright, 6};
  // To work out a row at 256 colours: 100,140,170 rounds to the levels 95,135,175, indexes 1, 2
  // and 3, and 16 + 36 + 12 + 3 = 67. At 16 colours, 255,128,0 is at 8429 from 205,205,0 and at
  // 16129 from bright yellow, so it takes 33.
  struct Case {
    InkColor colour;
    Rgb value;
    ColorDepth depth;
    const char* escape;
  } cases[] = {
      {rgb, {255, 128, 0}, ColorDepth::truecolor, "\x1b[38;2;255;128;0m"},
      {rgb, {255, 128, 0}, ColorDepth::automatic, "\x1b[38;2;255;128;0m"},
      {rgb, {255, 0, 0}, ColorDepth::colors256, "\x1b[38;5;196m"},
      {rgb, {95, 135, 175}, ColorDepth::colors256, "\x1b[38;5;67m"},
      {rgb, {100, 140, 170}, ColorDepth::colors256, "\x1b[38;5;67m"},
      // Greys: nearer one of the 24 than any grey of the cube.
      {rgb, {128, 128, 128}, ColorDepth::colors256, "\x1b[38;5;244m"},
      {rgb, {3, 3, 3}, ColorDepth::colors256, "\x1b[38;5;16m"},
      {rgb, {250, 250, 250}, ColorDepth::colors256, "\x1b[38;5;231m"},
      {rgb, {8, 8, 8}, ColorDepth::colors256, "\x1b[38;5;232m"},
      {rgb, {200, 10, 10}, ColorDepth::colors16, "\x1b[31m"},
      {rgb, {250, 10, 10}, ColorDepth::colors16, "\x1b[91m"},
      {rgb, {255, 128, 0}, ColorDepth::colors16, "\x1b[33m"},
      {rgb, {130, 130, 130}, ColorDepth::colors16, "\x1b[90m"},
      {rgb, {0, 0, 0}, ColorDepth::colors16, "\x1b[30m"},
      {red, {205, 0, 0}, ColorDepth::truecolor, "\x1b[31m"},
      {red, {205, 0, 0}, ColorDepth::colors256, "\x1b[31m"},
      {bright_cyan, {0, 255, 255}, ColorDepth::colors16, "\x1b[96m"},
  };
  for (const Case& c : cases) {
    // The cases carry no name, so the trace tells which row failed; it lasts until the end of the
    // loop's pass.
    SCOPED_TRACE(std::to_string(c.value.red) + "," + std::to_string(c.value.green) + "," +
                 std::to_string(c.value.blue) + " at depth " +
                 std::to_string(static_cast<int>(c.depth)));
    // The function returns a std::string, so this compares characters and not pointers.
    EXPECT_EQ(ansi_colour_escape(c.colour, c.value, c.depth), c.escape);
  }
}

}  // namespace
}  // namespace muntal
