// Tests of vertical setting: a paragraph of Korean with Latin words, digits
// and punctuation set in columns, compared dot for dot with the columns
// built from the glyphs (upright, turned a quarter right, in the corner);
// the columns right to left, the group broken at the width; the turns.
#include "banner/vertical.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banner/canvas.h"
#include "banner/font.h"
#include "banner/testing/tokens.h"

namespace muntal {
namespace {

TEST(Vertical, HowCharactersStand) {
  struct Case {
    char32_t cp;
    bool upright;
    VerticalTurn want;
  };
  const Case cases[] = {
      {U'A', false, VerticalTurn::quarter_right},
      {U'7', false, VerticalTurn::quarter_right},
      {U'A', true, VerticalTurn::upright},
      {U'\u03A9', false, VerticalTurn::quarter_right},
      {U'\uD55C', false, VerticalTurn::upright},
      {U'\u6F22', false, VerticalTurn::upright},
      {U'\u304B', false, VerticalTurn::upright},
      {U'\u3002', false, VerticalTurn::corner},
      {U'\u3001', true, VerticalTurn::corner},
      {U'\uFF0C', false, VerticalTurn::corner},
      {U'\uFF1A', false, VerticalTurn::quarter_right},
      {U'\u300C', true, VerticalTurn::quarter_right},
      {U'\uFF01', false, VerticalTurn::upright},
      {U'\u2026', false, VerticalTurn::quarter_right},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cp));
    EXPECT_EQ(vertical_turn(c.cp, c.upright), c.want);
  }
  EXPECT_EQ(vertical_form(U'\u3002'), U'\uFE12');
  EXPECT_EQ(vertical_form(U'\uFF0C'), U'\uFE10');
  EXPECT_EQ(vertical_form(U'\u2026'), U'\uFE19');
  EXPECT_EQ(vertical_form(U'A'), 0u);
}

// The rows a glyph of the classic font takes in a column 12 dots wide.
using Rows = std::vector<std::string>;

Rows upright_rows(GlyphId glyph) {
  const GlyphShape shape = classic_typeface().shape(glyph);
  Rows rows;
  for (int r = 0; r < kGlyphRows; ++r) {
    std::string row;
    for (int c = 0; c < kGlyphColumns; ++c) row += shape.dot(r, c) ? '@' : ' ';
    rows.push_back(row);
  }
  return rows;
}

Rows turned_rows(GlyphId glyph) {
  const Rows up = upright_rows(glyph);
  Rows rows(kGlyphColumns, std::string(kGlyphRows, ' '));
  for (int r = 0; r < kGlyphRows; ++r) {
    for (int c = 0; c < kGlyphColumns; ++c) {
      rows[static_cast<size_t>(c)][static_cast<size_t>(kGlyphRows - 1 - r)] =
          up[static_cast<size_t>(r)][static_cast<size_t>(c)];
    }
  }
  return rows;
}

Rows blank_rows(int n) {
  return Rows(static_cast<size_t>(n), std::string(kGlyphColumns, ' '));
}

void add(Rows& to, const Rows& rows) {
  to.insert(to.end(), rows.begin(), rows.end());
}

GlyphId syllable(const char* spelling) {
  return glyph_number(syllable_glyph(lookup_syllable(spelling)));
}
GlyphId symbol(const char* key) {
  return glyph_number(symbol_glyph(lookup_symbol(key)));
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < text.size();) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) eol = text.size();
    rows.push_back(text.substr(at, eol - at));
    at = eol + 1;
  }
  return rows;
}

std::string draw(Setting setting, int width) {
  OptionState options;
  options.text_encoding = TextEncoding::utf8;
  options.setting = setting;
  options.banner_width = static_cast<int16_t>(width);
  std::string out_text, err_text;
  Output out(&out_text), err(&err_text);
  {
    Banner banner(options, out, err);
    // 세로쓰기, Test
    for (const char* s : {"se", "ro", "sseu", "ki"}) banner.emit(syllable_token(s));
    banner.emit(symbol_token(","));
    banner.emit(blank_token());
    for (const char* s : {"T", "e", "s", "t"}) banner.emit(symbol_token(s));
    banner.emit(line_end_token());
    // 한글. 12
    for (const char* s : {"han", "keul"}) banner.emit(syllable_token(s));
    banner.emit(symbol_token("."));
    banner.emit(blank_token());
    for (const char* s : {"1", "2"}) banner.emit(symbol_token(s));
    banner.emit(line_end_token());
    banner.emit(end_of_input_token());
  }
  out.flush();
  return out_text;
}

// The first column: 세로쓰기 upright with the syllable gaps, the comma in
// the corner, a space, "Test" turned.
Rows first_column(bool upright) {
  Rows rows;
  bool first = true;
  for (const char* s : {"se", "ro", "sseu", "ki"}) {
    if (!first) add(rows, blank_rows(1));
    first = false;
    add(rows, upright_rows(syllable(s)));
  }
  add(rows, blank_rows(kGlyphRows));  // the comma's cell, checked apart
  add(rows, blank_rows(kBlankColumns));
  for (const char* s : {"T", "e", "s", "t"}) {
    add(rows, upright ? upright_rows(symbol(s)) : turned_rows(symbol(s)));
  }
  return rows;
}

Rows second_column(bool upright) {
  Rows rows = upright_rows(syllable("han"));
  add(rows, blank_rows(1));
  add(rows, upright_rows(syllable("keul")));
  add(rows, blank_rows(kGlyphRows));  // the full stop's cell
  add(rows, blank_rows(kBlankColumns));
  for (const char* s : {"1", "2"}) {
    add(rows, upright ? upright_rows(symbol(s)) : turned_rows(symbol(s)));
  }
  return rows;
}

// The cell of a comma or full stop: its ink in the top right quarter.
void expect_corner(const std::vector<std::string>& lines, int top, int left) {
  int ink = 0;
  for (int r = 0; r < kGlyphRows; ++r) {
    const std::string& line = lines[static_cast<size_t>(top + r)];
    for (int c = 0; c < kGlyphColumns; ++c) {
      const size_t at = static_cast<size_t>(left + c);
      if (at >= line.size() || line[at] == ' ') continue;
      ++ink;
      EXPECT_LT(r, kGlyphRows / 2) << "row " << r;
      EXPECT_GE(c, kGlyphColumns / 2) << "column " << c;
    }
  }
  EXPECT_GT(ink, 0);
}

// The dots of `lines` at rows top.., columns left..left+12, blanks for
// what is past a line's end.
Rows cut(const std::vector<std::string>& lines, int top, int count, int left) {
  Rows rows;
  for (int r = top; r < top + count; ++r) {
    std::string line = r < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(r)] : "";
    line.resize(static_cast<size_t>(left + kGlyphColumns), ' ');
    rows.push_back(line.substr(static_cast<size_t>(left), kGlyphColumns));
  }
  return rows;
}

TEST(Vertical, ParagraphInColumnsRightToLeft) {
  for (bool upright : {false, true}) {
    SCOPED_TRACE(upright ? "upright" : "mixed");
    const std::string out = draw(upright ? Setting::vertical_upright : Setting::vertical, 80);
    const std::vector<std::string> lines = lines_of(out);
    const Rows first = first_column(upright), second = second_column(upright);
    ASSERT_GE(lines.size(), first.size());
    // Two columns 12 dots wide, 6 apart: the first line on the right.
    const int gap = column_gap(kGlyphRows);
    const int right = kGlyphColumns + gap;
    EXPECT_EQ(static_cast<int>(lines[0].size()), 2 * kGlyphColumns + gap);
    const int comma_top = 4 * kGlyphRows + 3;
    Rows got = cut(lines, 0, static_cast<int>(first.size()), right);
    expect_corner(lines, comma_top, right);
    for (int r = 0; r < kGlyphRows; ++r) got[static_cast<size_t>(comma_top + r)] = blank_rows(1)[0];
    EXPECT_EQ(got, first);
    const int stop_top = 2 * kGlyphRows + 1;
    got = cut(lines, 0, static_cast<int>(second.size()), 0);
    expect_corner(lines, stop_top, 0);
    for (int r = 0; r < kGlyphRows; ++r) got[static_cast<size_t>(stop_top + r)] = blank_rows(1)[0];
    EXPECT_EQ(got, second);
    // Nothing between the columns, nothing under the shorter one.
    for (size_t r = 0; r < first.size(); ++r) {
      EXPECT_EQ(lines[r].substr(kGlyphColumns, static_cast<size_t>(gap)),
                std::string(static_cast<size_t>(gap), ' '));
    }
  }
}

TEST(Vertical, ColumnsThatDoNotFitGoUnder) {
  // 20 columns hold one column of 12 dots: the second line's column comes
  // under the first, as a group of its own.
  const std::vector<std::string> lines = lines_of(draw(Setting::vertical, 20));
  const Rows first = first_column(false);
  ASSERT_GT(lines.size(), first.size() + 2);
  EXPECT_EQ(static_cast<int>(lines[0].size()), kGlyphColumns);
  // The group's rows, its empty line and the line end's, then the next.
  size_t next = first.size();
  while (next < lines.size() && lines[next].find('@') == std::string::npos) ++next;
  EXPECT_EQ(cut(lines, static_cast<int>(next), kGlyphRows, 0), upright_rows(syllable("han")));
}

TEST(Vertical, EffectsApplyToTheGroup) {
  OptionState options;
  options.text_encoding = TextEncoding::utf8;
  options.setting = Setting::vertical;
  options.effect_count = 1;
  options.effects[0].kind = EffectKind::rotate;
  options.effects[0].first = 1;
  std::string out_text, err_text;
  Output out(&out_text), err(&err_text);
  {
    Banner banner(options, out, err);
    for (const char* s : {"han", "keul"}) banner.emit(syllable_token(s));
    banner.emit(line_end_token());
    banner.emit(end_of_input_token());
  }
  out.flush();
  // A column of 25 rows turned a quarter right: 12 rows of 25 dots.
  const std::vector<std::string> lines = lines_of(out_text);
  EXPECT_EQ(lines[0].size(), static_cast<size_t>(2 * kGlyphRows + 1));
  const Rows han = turned_rows(syllable("han"));
  // The top of the column, 한, is now on the right.
  EXPECT_EQ(cut(lines, 0, kGlyphRows, kGlyphRows + 1), han);
}

}  // namespace
}  // namespace muntal

namespace muntal {
namespace {

TEST(Vertical, LongLineGoesOnInTheNextColumn) {
  OptionState options;
  options.text_encoding = TextEncoding::utf8;
  options.setting = Setting::vertical;
  std::string out_text, err_text;
  Output out(&out_text), err(&err_text);
  constexpr int kSyllables = 40;
  {
    Banner banner(options, out, err);
    for (int i = 0; i < kSyllables; ++i) banner.emit(syllable_token("han"));
    banner.emit(line_end_token());
    banner.emit(end_of_input_token());
  }
  out.flush();
  const std::vector<std::string> lines = lines_of(out_text);
  // Syllables of 12 rows and a gap: as many as kMaxColumnRows holds in the
  // right column, the rest in the next one, to its left.
  const int per_column = (kMaxColumnRows + 1) / (kGlyphRows + 1);
  const int gap = column_gap(kGlyphRows);
  ASSERT_GE(lines.size(), static_cast<size_t>(per_column * (kGlyphRows + 1) - 1));
  EXPECT_EQ(lines[0].size(), static_cast<size_t>(2 * kGlyphColumns + gap));
  const Rows han = upright_rows(syllable("han"));
  const int last_right = (per_column - 1) * (kGlyphRows + 1);
  EXPECT_EQ(cut(lines, last_right, kGlyphRows, kGlyphColumns + gap), han);
  const int last_left = (kSyllables - per_column - 1) * (kGlyphRows + 1);
  EXPECT_EQ(cut(lines, last_left, kGlyphRows, 0), han);
  EXPECT_EQ(cut(lines, last_left + kGlyphRows + 1, kGlyphRows, 0), blank_rows(kGlyphRows));
}

}  // namespace
}  // namespace muntal
