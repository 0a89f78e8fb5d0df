// figlet's line setting on a font made in the test: the six smushing rules
// and universal smushing pair by pair, fitting, full width, right to left,
// the first character's blank columns, the break at the last blank and the
// fallback glyphs on the line's baseline.
#include "banner/figlet_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "typeface/figlet_font.h"

namespace muntal {
namespace {

TEST(FigletLayoutTest, SmushingRulesPairByPair) {
  constexpr int kAll = kLayoutSmush | 63;
  const struct Case {
    char32_t left, right;
    int mode;
    char32_t result;
  } cases[] = {
      {' ', 'x', kAll, 'x'},
      {'x', ' ', kAll, 'x'},
      {'x', 'x', kLayoutSmush | kSmushEqual, 'x'},
      {'x', 'y', kLayoutSmush | kSmushEqual, 0},
      {'_', '|', kLayoutSmush | kSmushLowline, '|'},
      {'/', '_', kLayoutSmush | kSmushLowline, '/'},
      {'|', '/', kLayoutSmush | kSmushHierarchy, '/'},
      {'}', '/', kLayoutSmush | kSmushHierarchy, '}'},
      {'<', '(', kLayoutSmush | kSmushHierarchy, '<'},
      {'(', '(', kLayoutSmush | kSmushHierarchy, 0},  // the same class
      {'[', ']', kLayoutSmush | kSmushPair, '|'},
      {')', '(', kLayoutSmush | kSmushPair, '|'},
      {'/', '\\', kLayoutSmush | kSmushBigX, '|'},
      {'\\', '/', kLayoutSmush | kSmushBigX, 'Y'},
      {'>', '<', kLayoutSmush | kSmushBigX, 'X'},
      {'<', '>', kLayoutSmush | kSmushBigX, 0},
      {'$', '$', kLayoutSmush | kSmushHardblank, '$'},
      {'$', '$', kLayoutSmush | kSmushEqual, 0},  // a hardblank smushes only by its own rule
      {'a', 'b', kLayoutSmush, 'b'},              // universal: the later one
      {'$', 'b', kLayoutSmush, 'b'},
      {'a', '$', kLayoutSmush, 'a'},
      {'a', 'b', kLayoutKern, 0},  // fitting never overlaps ink
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FigletSetter::smush(c.left, c.right, c.mode, '$', false, false), c.result)
        << char(c.left) << char(c.right) << " mode " << c.mode;
  }
  EXPECT_EQ(FigletSetter::smush('a', 'b', kLayoutSmush, '$', true, false), U'a');
  EXPECT_EQ(FigletSetter::smush('x', 'x', kLayoutSmush | kSmushEqual, '$', false, true), 0u);
}

// A font of height 2: each letter is its glyph, rows given here.
struct Setting {
  std::map<char32_t, FigletSetterGlyph> glyphs;
  std::vector<std::string> lines;  // each printed line, its rows joined by "|"
  std::string run(const FigletLayoutSettings& settings, const std::u32string& text) {
    lines.clear();
    FigletSetter setter(
        settings, 2, 1,
        [this](char32_t c, FigletSetterGlyph& g) {
          auto it = glyphs.find(c);
          if (it != glyphs.end()) g = it->second;
        },
        [this](const std::vector<std::u32string>& rows, int) {
          std::string line;
          for (const std::u32string& row : rows) {
            if (&row != &rows.front()) line += '|';
            for (char32_t c : row) line += c < 0x80 ? static_cast<char>(c) : '#';
          }
          lines.push_back(line);
        });
    for (char32_t c : text) setter.put(c);
    setter.finish();
    std::string all;
    for (const std::string& l : lines) all += (all.empty() ? "" : "\n") + l;
    return all;
  }
  void add(char32_t c, std::u32string top, std::u32string bottom, int baseline = 1,
           bool fallback = false) {
    FigletSetterGlyph g;
    g.rows = {std::move(top), std::move(bottom)};
    g.baseline_row = baseline;
    g.fallback = fallback;
    glyphs[c] = g;
  }
};

TEST(FigletLayoutTest, FullWidthFittingAndSmushing) {
  Setting s;
  s.add('a', U" /", U"/_");
  s.add('b', U"| ", U"|_");
  s.add(' ', U"$", U"$");
  FigletLayoutSettings settings;
  settings.smush_mode = 0;
  EXPECT_EQ(s.run(settings, U"ab"), " /| |/_|_");
  settings.smush_mode = kLayoutKern;
  EXPECT_EQ(s.run(settings, U"ab"), " /| |/_|_");  // "_|" touch: no column to spare
  settings.smush_mode = kLayoutSmush | kSmushLowline | kSmushHierarchy;
  // "/" outranks "|" and "|" gives way to nothing but "_" gives way to "|".
  EXPECT_EQ(s.run(settings, U"ab"), " / |/|_");
  settings.smush_mode = kLayoutSmush;  // universal: the later one wins
  EXPECT_EQ(s.run(settings, U"ab"), " | |/|_");
  // The first character of a line loses the blank columns all its rows have.
  s.add('c', U"  x", U"  x");
  settings.smush_mode = kLayoutKern;
  EXPECT_EQ(s.run(settings, U"c"), "x|x");
  settings.smush_mode = 0;
  EXPECT_EQ(s.run(settings, U"c"), "  x|  x");
  // Right to left: the later character goes on the left.
  settings.smush_mode = 0;
  settings.right_to_left = true;
  EXPECT_EQ(s.run(settings, U"ab"), "|  /||_/_");
}

TEST(FigletLayoutTest, BreaksAtTheLastBlank) {
  Setting s;
  s.add('x', U"xx", U"xx");
  s.add(' ', U"$", U"$");
  FigletLayoutSettings settings;
  settings.smush_mode = 0;
  settings.width = 8;  // seven columns a line
  EXPECT_EQ(s.run(settings, U"xx xx"), "xxxx|xxxx\nxxxx|xxxx");
  // A word longer than a line is broken where it runs out.
  EXPECT_EQ(s.run(settings, U"xxxxx"), "xxxxxx|xxxxxx\nxxxx|xxxx");
  // A blank where the line runs out is dropped with the blanks after it.
  EXPECT_EQ(s.run(settings, U"xxx   x"), "xxxxxx|xxxxxx\nxx|xx");
  // Breaking between characters instead (--wrap=char).
  settings.break_at_blanks = false;
  EXPECT_EQ(s.run(settings, U"xx xx"), "xxxx$xx|xxxx$xx\nxx|xx");
  settings.break_at_blanks = true;
  // A line feed ends the line; an empty line is one of blank rows.
  EXPECT_EQ(s.run(settings, U"x\n\nx"), "xx|xx\n|\nxx|xx");
  // Control characters are dropped; a tab is a blank.
  EXPECT_EQ(s.run(settings, U"x\ax\tx"), "xxxx$xx|xxxx$xx");
}

TEST(FigletLayoutTest, FallbackGlyphsStandOnTheBaselineInTheirCells) {
  Setting s;
  s.add('x', U"xx", U"xx");
  FigletSetterGlyph tall;
  tall.rows = {U"@@", U"@ ", U"@@"};  // its baseline on its middle row
  tall.baseline_row = 1;
  tall.fallback = true;
  s.glyphs[U'h'] = tall;
  FigletLayoutSettings settings;
  settings.smush_mode = kLayoutSmush;
  // The line grows a row below for it; the fallback glyph is never smushed
  // and keeps one blank column from the next fallback glyph.
  EXPECT_EQ(s.run(settings, U"xhh"), "xx@@ @@|xx@  @ |  @@ @@");
}

}  // namespace
}  // namespace muntal
