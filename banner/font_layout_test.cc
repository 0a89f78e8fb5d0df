// Spacing and wrap (--spacing, --wrap) on a table of lines, with a made-up
// font one row high whose glyphs are as wide as their pictures: the output of
// each block is one row that shows every glyph, gap and blank where the
// layout put it. And an installed font (the BDF test font beside the typeface
// layer) dot for dot in every output form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "banner/canvas.h"
#include "banner/font.h"
#include "banner/modern_syllables.h"
#include "banner/testing/format_decode.h"
#include "typeface/bitmap_typeface.h"
#include "typeface/font_libraries.h"
#include "typeface/installed_typeface.h"
#include "typeface/spaced_typeface.h"

namespace muntal {
namespace {

// The glyphs as pictures: '@' ink, '.' paper (a blank in the output).
struct Picture {
  char32_t code_point;
  const char* dots;
};
constexpr Picture kPictures[] = {
    {U'a', "@@"},     {U'b', "@@@"}, {U'c', "@"},    {U'x', "@@@@@@@@@@"}, {0xAC00, "@..@"},
    {0xD55C, "@@.@"},  // 한
    {U'-', "@.@"},    {U'/', "@"},   {U'1', "@@@@"}, {U'(', "@@@"},        {U')', "@@@"},
};
constexpr int kSpaceAdvance = 3;

const BitmapTypeface& line_font() {
  static const BitmapTypeface* font = [] {
    auto* f = new BitmapTypeface(1, 0);
    for (const Picture& p : kPictures) {
      const int width = static_cast<int>(std::string(p.dots).size());
      uint64_t row = 0;
      for (const char* d = p.dots; *d != '\0'; ++d) row = row << 1 | (*d == '@' ? 1 : 0);
      f->add(p.code_point, width, width, {row});
    }
    f->add(U' ', 0, kSpaceAdvance, {0});
    return f;
  }();
  return *font;
}

// The tokens of `line`: a to z as symbols, 가 and 한 (as "ka" and "han") as
// syllables, spaces as blanks, then the line end.
void draw_line(Banner& banner, const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    Token token;
    token.text = line.c_str() + i;
    token.length = 1;
    const char c = line[i];
    if (c == ' ') {
      token.kind = TokenKind::blank;
    } else if (c == 'K' || c == 'H') {
      token.kind = TokenKind::syllable;
      token.text = c == 'K' ? "ka" : "han";
      token.length = c == 'K' ? 2 : 3;
      token.index = static_cast<int16_t>(modern_syllable_index(c == 'K' ? 0 : 0xD55C - 0xAC00));
    } else {
      token.kind = TokenKind::symbol;
      token.index = static_cast<int16_t>(lookup_symbol(token.text));
    }
    banner.emit(token);
  }
  Token end;
  end.kind = TokenKind::line_end;
  end.text = "\n";
  end.length = 1;
  banner.emit(end);
}

// The blocks of one line, one row each, as "|row|" with the blanks kept.
std::vector<std::string> blocks(const std::string& text) {
  std::vector<std::string> rows;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end > at) {
      std::string row(1, '|');
      row.append(text, at, end - at);
      row.push_back('|');
      rows.push_back(row);
    }
    at = end + 1;
  }
  return rows;
}

struct LayoutCase {
  const char* name;
  int width;  // --width
  Spacing spacing;
  Wrap wrap;
  Align align;
  std::string line;  // K is 가, H is 한
  std::vector<std::string> blocks;
};

TEST(FontLayout, SpacingAndWrapOnATableOfLines) {
  const Spacing cell = Spacing::cell, prop = Spacing::proportional;
  const Wrap chr = Wrap::character, word = Wrap::word;
  const Align left = Align::left, right = Align::right, center = Align::center;
  const LayoutCase cases[] = {
      // Proportional: each glyph as wide as itself, one blank column between.
      {"proportional", 80, prop, chr, left, "abc", {"|@@ @@@ @|"}},
      {"a blank is the font's space", 80, prop, chr, left, "a b", {"|@@   @@@|"}},
      {"cells as wide as the widest syllable", 80, cell, chr, left, "abc", {"|@@  @@@ @   |"}},
      {"syllables in cells keep the gap", 80, cell, chr, left, "KH", {"|@  @ @@ @|"}},
      {"syllables proportional", 80, prop, chr, left, "KaH", {"|@  @ @@ @@ @|"}},
      // Word wrap at the smallest width: the fit limit is 12 columns.
      {"a word moves to the next block",
       14,
       prop,
       word,
       left,
       "aaa bbb",
       {"|@@ @@ @@|", "|@@@ @@@ @@@|"}},
      {"characters break where they do not fit",
       14,
       prop,
       chr,
       left,
       "aaa bbb",
       {"|@@ @@ @@   |", "|@@@ @@@ @@@|"}},
      {"the word so far moves with it",
       14,
       prop,
       word,
       left,
       "aa bbb",
       {"|@@ @@|", "|@@@ @@@ @@@|"}},
      {"a word wider than the width breaks between characters",
       14,
       prop,
       word,
       left,
       "a xxx",
       {"|@@|", "|@@@@@@@@@@|", "|@@@@@@@@@@|", "|@@@@@@@@@@|"}},
      {"blanks at the break are dropped",
       14,
       prop,
       word,
       left,
       "bbb    c",
       {"|@@@ @@@ @@@|", "|@|"}},
      {"leading blanks stay", 14, prop, word, left, " a", {"|   @@|"}},
      // A hyphen or a slash is a break chance, but not before a digit.
      {"a break after a hyphen", 14, prop, word, left, "a-bbb", {"|@@ @ @|", "|@@@ @@@ @@@|"}},
      {"characters past a hyphen", 14, prop, chr, left, "a-bbb", {"|@@ @ @ @@@|", "|@@@ @@@|"}},
      {"a break after a slash", 14, prop, word, left, "a/bbb", {"|@@ @|", "|@@@ @@@ @@@|"}},
      {"no break between a hyphen and a digit",
       14,
       prop,
       word,
       left,
       "a-1bb",
       {"|@@ @ @ @@@@|", "|@@@ @@@|"}},
      // No line starts with a closing mark or ends with an opening one, even
      // with blanks between.
      {"no break before a closing mark", 14, prop, word, left, "a a )", {"|@@|", "|@@   @@@|"}},
      {"no break after an opening mark", 14, prop, word, left, "a ( aa", {"|@@|", "|@@@   @@ @@|"}},
      {"an opening mark and the blank that does not fit",
       14,
       prop,
       word,
       left,
       "a (  a",
       {"|@@|", "|@@@      @@|"}},
      {"a hyphen in cells", 16, cell, word, left, "ab-bb", {"|@@  @@@ @ @ |", "|@@@ @@@ |"}},
      {"Hangul and Latin mixed",
       16,
       prop,
       word,
       left,
       "KH ab KK",
       {"|@  @ @@ @|", "|@@ @@@|", "|@  @ @  @|"}},
      {"cells and word wrap", 16, cell, word, left, "ab KHK", {"|@@  @@@ |", "|@  @ @@ @ @  @|"}},
      // Alignment uses the block's width without the dropped blanks.
      {"right", 16, prop, word, right, "aa bbb", {"|           @@ @@|", "|     @@@ @@@ @@@|"}},
      {"center", 16, prop, word, center, "aa bbb", {"|     @@ @@|", "|  @@@ @@@ @@@|"}},
      {"wide", 256, prop, word, left, "ab ab ab", {"|@@ @@@   @@ @@@   @@ @@@|"}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    OptionState options;
    options.banner_width = static_cast<int16_t>(c.width);
    options.spacing = c.spacing;
    options.wrap = c.wrap;
    options.align = c.align;
    std::string out_text, err_text;
    {
      Output out(&out_text), err(&err_text);
      CellTypeface cells(line_font(), 4);
      ProportionalTypeface proportional(line_font());
      Banner banner(options, out, err);
      if (c.spacing == Spacing::cell) {
        banner.set_typeface(cells);
      } else {
        banner.set_typeface(proportional);
      }
      draw_line(banner, c.line);
      out.flush();
    }
    EXPECT_EQ(blocks(out_text), c.blocks);
  }
}

// --letter-spacing in the glyph-by-glyph layout: more columns between two
// glyphs (counted by the fit test), or less of the gap the layout puts
// between them, never into a glyph.
TEST(FontLayout, LetterSpacingBetweenGlyphs) {
  const Spacing cell = Spacing::cell, prop = Spacing::proportional;
  struct Case {
    const char* name;
    int width;
    Spacing spacing;
    int letter_spacing;
    std::string line;
    std::vector<std::string> blocks;
  } cases[] = {
      {"wider", 80, prop, 2, "abc", {"|@@   @@@   @|"}},
      {"closer", 80, prop, -1, "abc", {"|@@@@@@|"}},
      {"no closer than touching", 80, prop, -9, "abc", {"|@@@@@@|"}},
      {"not across a blank", 80, prop, 2, "a b", {"|@@   @@@|"}},
      {"syllables in cells", 80, cell, 1, "KH", {"|@  @  @@ @|"}},
      {"syllables in cells closer", 80, cell, -1, "KH", {"|@  @@@ @|"}},
      // The fit limit is 12 columns: with the spacing c no longer fits.
      {"the fit counts it", 14, prop, 3, "aab", {"|@@    @@|", "|@@@|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptionState options;
    options.banner_width = static_cast<int16_t>(c.width);
    options.spacing = c.spacing;
    options.letter_spacing = static_cast<int16_t>(c.letter_spacing);
    std::string out_text, err_text;
    {
      Output out(&out_text), err(&err_text);
      CellTypeface cells(line_font(), 4);
      ProportionalTypeface proportional(line_font());
      Banner banner(options, out, err);
      if (c.spacing == Spacing::cell) {
        banner.set_typeface(cells);
      } else {
        banner.set_typeface(proportional);
      }
      draw_line(banner, c.line);
      out.flush();
    }
    EXPECT_EQ(blocks(out_text), c.blocks);
  }
}

TEST(FontLayout, AnOddHeightAtHalfHeightGetsABlankLowerRow) {
  OptionState options;
  options.half_height = 1;
  options.spacing = Spacing::proportional;
  std::string out_text, err_text;
  {
    Output out(&out_text), err(&err_text);
    ProportionalTypeface proportional(line_font());
    Banner banner(options, out, err);
    banner.set_typeface(proportional);
    draw_line(banner, "ac");
    out.flush();
  }
  EXPECT_EQ(out_text, "\xE2\x96\x80\xE2\x96\x80 \xE2\x96\x80\n\n\n");
}

TEST(FontLayout, TheClassicFontProportionalIsCutToItsInk) {
  // "A" of the classic font has ink in columns 2-9 of its 12; its bar in 3-8.
  OptionState options;
  options.spacing = Spacing::proportional;
  std::string out_text, err_text;
  {
    Output out(&out_text), err(&err_text);
    ProportionalTypeface proportional(classic_typeface());
    Banner banner(options, out, err);
    banner.set_typeface(proportional);
    draw_line(banner, "AA");
    out.flush();
  }
  std::vector<std::string> rows = text_picture(out_text);
  ASSERT_GE(rows.size(), 12u);
  EXPECT_EQ(rows[7], " @@@@@@   @@@@@@");  // one blank column between the two
}

// A picture without the empty rows under its blocks.
std::vector<std::string> trimmed(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

std::string testdata(const std::string& file) {
  const char* source = std::getenv("MUNTAL_SOURCE_DIR");
  return std::string(source != nullptr ? source : ".") + "/typeface/testdata/" + file;
}

TEST(FontLayout, AnInstalledFontDotForDotInEveryForm) {
  if (!font_libraries_built_in()) GTEST_SKIP() << "built without FreeType and fontconfig";
  FontRequest request;
  request.name = testdata("fixture8.bdf");
  FontProblem problem;
  std::unique_ptr<InstalledFont> font = InstalledFont::open(request, problem);
  if (!font) GTEST_SKIP() << "the test font cannot be opened: " << problem.detail;
  InstalledTypeface typeface(std::move(font));
  ProportionalTypeface proportional(typeface);
  auto draw = [&](OutputFormat format, bool half) {
    OptionState options;
    options.output_format = format;
    options.half_height = half ? 1 : 0;
    options.spacing = Spacing::proportional;
    options.ink_color.kind = format == OutputFormat::text ? ColorKind::none : ColorKind::named;
    std::string out_text, err_text;
    Output out(&out_text), err(&err_text);
    Banner banner(options, out, err);
    banner.set_typeface(proportional);
    draw_line(banner, "AiK");
    Token end;
    banner.emit(end);
    out.flush();
    return out_text;
  };
  // The expected rows, from the font's pictures: A, a gap, i, a gap, 가.
  const std::vector<std::string> rows = {"..#..", ".#.#.", "#...#", "#####",
                                         "#...#", "#...#", ".....", "....."};
  const std::vector<std::string> i = {"#", ".", "#", "#", "#", "#", ".", "."};
  const std::vector<std::string> ka = {"######.#", ".....#.#", "....#..#", "...#...#",
                                       "..#....#", ".#.....#", "........", "........"};
  std::vector<std::string> picture;
  for (int r = 0; r < 8; ++r) {
    std::string row = rows[static_cast<size_t>(r)] + "." + i[static_cast<size_t>(r)] + "." +
                      ka[static_cast<size_t>(r)];
    for (char& c : row) c = c == '#' ? '@' : ' ';
    while (!row.empty() && row.back() == ' ') row.pop_back();
    picture.push_back(row);
  }
  picture = trimmed(picture);
  const std::string text = draw(OutputFormat::text, false);
  EXPECT_EQ(trimmed(text_picture(text)), picture);
  EXPECT_EQ(trimmed(text_picture(strip_ansi(draw(OutputFormat::ansi, false)))), picture);
  EXPECT_EQ(trimmed(text_picture(html_to_text(draw(OutputFormat::html, false)))), picture);
  EXPECT_EQ(trimmed(svg_picture(draw(OutputFormat::svg, false), '@')), picture);
  // Half height: two rows of dots in one row of block characters.
  std::vector<std::string> half;
  for (size_t r = 0; r + 1 < 8; r += 2) {
    std::string row;
    const std::string& upper = r < picture.size() ? picture[r] : std::string();
    const std::string& lower = r + 1 < picture.size() ? picture[r + 1] : std::string();
    for (size_t c = 0; c < std::max(upper.size(), lower.size()); ++c) {
      const bool u = c < upper.size() && upper[c] == '@';
      const bool l = c < lower.size() && lower[c] == '@';
      row += u && l ? "\xE2\x96\x88" : u ? "\xE2\x96\x80" : l ? "\xE2\x96\x84" : " ";
    }
    half.push_back(row);
  }
  half = trimmed(half);
  EXPECT_EQ(trimmed(text_picture(draw(OutputFormat::half, false))), half);
  EXPECT_EQ(trimmed(text_picture(draw(OutputFormat::text, true))), half);
}

}  // namespace
}  // namespace muntal
