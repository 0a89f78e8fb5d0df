// Drawing with a typeface other than the classic font: a made-up font of 20
// rows, its glyphs 1 to 64 dots wide with advances past their widths and the
// plain text on a baseline above the bottom row, and one of 300 rows with
// glyphs up to 256 dots wide, laid out and drawn in every form. The expected pictures are built
// here from the font's rows, apart from the renderers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "banner/canvas.h"
#include "banner/classic_typeface.h"
#include "banner/testing/format_decode.h"
#include "banner/testing/iconv_check.h"
#include "typeface/bitmap_typeface.h"

namespace muntal {
namespace {

constexpr int kHeight = 20;
constexpr int kBaseline = 15;

struct MadeGlyph {
  char32_t code_point;
  int width;
  int advance;
  std::vector<uint64_t> rows;  // one value a row; or, for a wide glyph, row_words(width) words
  int height = kHeight;
  // Dot (r, c), 0 past the glyph.
  unsigned dot(int r, int c) const {
    if (r >= height || c >= width) return 0;
    const int words = row_words(width);
    if (words <= 1)
      return static_cast<unsigned>((rows[static_cast<size_t>(r)] >> (width - 1 - c)) & 1);
    const int k = c / 64;
    const int n = std::min(64, width - 64 * k);
    return static_cast<unsigned>((rows[static_cast<size_t>(r * words + k)] >> (n - 1 - c % 64)) &
                                 1);
  }
};

std::vector<uint64_t> pattern(int width, uint64_t seed) {
  std::vector<uint64_t> rows;
  const uint64_t mask = width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
  for (int r = 0; r < kHeight; ++r) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    rows.push_back((seed >> 7 ^ seed << 13) & mask);
  }
  // The edges inked somewhere, so that a dot lost at either side shows.
  rows[0] |= uint64_t{1} << (width - 1);
  rows[kHeight - 1] |= 1;
  return rows;
}

// The syllable "ka" (U+AC00), the letter KIYEOK (U+3131), and "A", "B", "1"
// as the symbols' keys ask for them; "C" has no glyph.
const std::vector<MadeGlyph>& made_glyphs() {
  static const std::vector<MadeGlyph> glyphs = {
      {0xAC00, 20, 20, pattern(20, 1)}, {0x3131, 1, 2, pattern(1, 2)},  {U'A', 7, 9, pattern(7, 3)},
      {U'B', 64, 64, pattern(64, 4)},   {U'1', 33, 33, pattern(33, 5)},
  };
  return glyphs;
}

const BitmapTypeface& made_font() {
  static const BitmapTypeface* font = [] {
    auto* f = new BitmapTypeface(kHeight, kBaseline);
    for (const MadeGlyph& g : made_glyphs()) f->add(g.code_point, g.width, g.advance, g.rows);
    return f;
  }();
  return *font;
}

const MadeGlyph& made(char32_t cp) {
  for (const MadeGlyph& g : made_glyphs()) {
    if (g.code_point == cp) return g;
  }
  ADD_FAILURE() << "no glyph";
  return made_glyphs()[0];
}

// A piece of the expected block.
struct Piece {
  const MadeGlyph* glyph = nullptr;  // else blank columns, or text
  int blanks = 0;
  std::string text;
};

Piece glyph(char32_t cp) {
  Piece p;
  p.glyph = &made(cp);
  return p;
}
Piece blanks(int n) {
  Piece p;
  p.blanks = n;
  return p;
}
Piece text(const char* t) {
  Piece p;
  p.text = t;
  return p;
}

Token token(TokenKind kind, const char* text, int index = -1, KsCode code = 0) {
  Token t;
  t.kind = kind;
  t.text = text;
  t.length = std::char_traits<char>::length(text);
  t.index = static_cast<int16_t>(index);
  t.code = code;
  return t;
}

// The tokens of one line and the pieces they must give: two syllables (a gap
// between them), a symbol, a space, a letter, then plain text whose "C" has no
// glyph and goes with the rest onto the baseline.
void draw_line(Banner& banner) {
  banner.emit(token(TokenKind::syllable, "ka", 0));
  banner.emit(token(TokenKind::syllable, "ka", 0));
  banner.emit(token(TokenKind::symbol, "A", 115));
  banner.emit(token(TokenKind::blank, " "));
  banner.emit(token(TokenKind::letter, "k", -1, 0xA4A1));
  banner.emit(token(TokenKind::plain, "B1C!"));
  banner.emit(token(TokenKind::line_end, "\n"));
  banner.emit(Token{});
}
std::vector<Piece> line_pieces() {
  return {glyph(0xAC00), blanks(1),   glyph(0xAC00), glyph(U'A'), blanks(5),
          glyph(0x3131), glyph(U'B'), glyph(U'1'),   text("C!")};
}

// The text form as it must be: full height with `ink` (taking `ink_columns`
// columns), or half height in block characters; the block, its empty line,
// the line end's line feed.
std::string expected_text(const std::vector<Piece>& pieces, bool half, const std::string& ink,
                          int ink_columns, int height = kHeight, int baseline = kBaseline) {
  const int rows = half ? (height + 1) / 2 : height;
  const int text_row = half ? baseline / 2 : baseline;
  auto dot = [](const MadeGlyph& g, int r, int c) { return static_cast<int>(g.dot(r, c)); };
  const char* const kHalfCells[4] = {" ", "\xE2\x96\x84", "\xE2\x96\x80", "\xE2\x96\x88"};
  std::string out;
  for (int r = 0; r < rows; ++r) {
    for (const Piece& p : pieces) {
      if (p.glyph != nullptr) {
        for (int c = 0; c < p.glyph->advance; ++c) {
          if (half) {
            out += kHalfCells[dot(*p.glyph, 2 * r, c) << 1 | dot(*p.glyph, 2 * r + 1, c)];
          } else {
            out += dot(*p.glyph, r, c) ? ink : std::string(static_cast<size_t>(ink_columns), ' ');
          }
        }
      } else if (p.text.empty()) {
        out.append(static_cast<size_t>(p.blanks), ' ');
      } else {
        out += r == text_row ? p.text : std::string(p.text.size(), ' ');
      }
    }
    out += '\n';
  }
  return out + "\n\n";
}

std::string draw(OutputFormat format, bool half, const char* utf8_ink = nullptr,
                 ColorKind colour = ColorKind::none) {
  OptionState options;
  options.output_format = format;
  options.half_height = half ? 1 : 0;
  options.banner_width = 254;
  options.ink_color.kind = colour;
  options.ink_color.index = 2;
  if (utf8_ink != nullptr) {
    options.text_encoding = TextEncoding::utf8;
    std::snprintf(options.banner_ink, sizeof options.banner_ink, "%s", utf8_ink);
  }
  std::string out_text, err_text;
  Output out(&out_text), err(&err_text);
  Banner banner(options, out, err, made_font());
  draw_line(banner);
  out.flush();
  return out_text;
}

TEST(MadeTypeface, TextFormDrawsEveryDotAtEveryWidth) {
  EXPECT_EQ(draw(OutputFormat::text, false), expected_text(line_pieces(), false, "@", 1));
}

TEST(MadeTypeface, HalfHeightPairsTheRowsAndKeepsTheOddLastRow) {
  const std::string expected = expected_text(line_pieces(), true, "", 0);
  EXPECT_EQ(draw(OutputFormat::text, true), expected);
  EXPECT_EQ(draw(OutputFormat::half, false), expected);
  EXPECT_EQ(strip_ansi(draw(OutputFormat::ansi, true, nullptr, ColorKind::rainbow)), expected);
  EXPECT_EQ(html_to_text(draw(OutputFormat::html, true, nullptr, ColorKind::named)), expected);
}

TEST(MadeTypeface, WideAndMultiByteInksWidenEveryDot) {
  // A wide ink (two columns, three bytes) and a narrow one of three bytes.
  for (const char* ink : {"\xE6\xBC\xA2", "\xE2\x96\x88"}) {
    const int columns = ink[1] == '\xBC' ? 2 : 1;
    // The wide ink doubles every glyph: one line does not fit in 256 columns,
    // so draw the first pieces only.
    OptionState options;
    options.banner_width = 254;
    options.text_encoding = TextEncoding::utf8;
    std::snprintf(options.banner_ink, sizeof options.banner_ink, "%s", ink);
    std::string out_text, err_text;
    Output out(&out_text), err(&err_text);
    Banner banner(options, out, err, made_font());
    banner.emit(token(TokenKind::syllable, "ka", 0));
    banner.emit(token(TokenKind::symbol, "A", 115));
    banner.emit(token(TokenKind::plain, "C"));
    EXPECT_EQ(banner.layout().cursor, (20 + 9) * columns + 1);
    banner.emit(token(TokenKind::line_end, "\n"));
    banner.emit(Token{});
    out.flush();
    EXPECT_EQ(out_text,
              expected_text({glyph(0xAC00), glyph(U'A'), text("C")}, false, ink, columns));
    for (ColorKind colour : {ColorKind::none, ColorKind::rgb}) {
      // The same in the coloured forms.
      OptionState coloured = options;
      coloured.ink_color.kind = colour;
      for (OutputFormat format : {OutputFormat::ansi, OutputFormat::html}) {
        coloured.output_format = format;
        std::string styled, styled_err;
        Output o(&styled), e(&styled_err);
        Banner b(coloured, o, e, made_font());
        b.emit(token(TokenKind::syllable, "ka", 0));
        b.emit(token(TokenKind::symbol, "A", 115));
        b.emit(token(TokenKind::plain, "C"));
        b.emit(token(TokenKind::line_end, "\n"));
        b.emit(Token{});
        o.flush();
        EXPECT_EQ(format == OutputFormat::ansi ? strip_ansi(styled) : html_to_text(styled),
                  out_text);
      }
    }
  }
}

TEST(MadeTypeface, ColouredFormsAndTheImageDrawTheSameDots) {
  const std::string text = draw(OutputFormat::text, false);
  for (ColorKind colour : {ColorKind::none, ColorKind::named, ColorKind::rainbow}) {
    EXPECT_EQ(strip_ansi(draw(OutputFormat::ansi, false, nullptr, colour)), text);
    EXPECT_EQ(html_to_text(draw(OutputFormat::html, false, nullptr, colour)), text);
    std::vector<std::string> svg =
        svg_picture(draw(OutputFormat::svg, false, nullptr, colour), '@');
    std::vector<std::string> want = text_picture(text);
    while (!svg.empty() && svg.back().empty()) svg.pop_back();
    while (!want.empty() && want.back().empty()) want.pop_back();
    EXPECT_EQ(svg, want);
  }
}

std::string utf8_of(uint32_t cp) {
  std::string out;
  out += static_cast<char>(0xE0 | cp >> 12);
  out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
  return out;
}

// The compact forms as they must be: `down` dot rows and 2 dot columns a
// character, a glyph ceil(advance / 2) characters, the text on the
// baseline's row.
std::string expected_compact(const std::vector<Piece>& pieces, int down, int height = kHeight,
                             int baseline = kBaseline) {
  const int rows = (height + down - 1) / down;
  auto dot = [](const MadeGlyph& g, int r, int c) { return g.dot(r, c); };
  constexpr uint32_t kQuadrants[16] = {0x20,   0x2598, 0x259D, 0x2580, 0x2596, 0x258C,
                                       0x259E, 0x259B, 0x2597, 0x259A, 0x2590, 0x259C,
                                       0x2584, 0x2599, 0x259F, 0x2588};
  std::string out;
  for (int r = 0; r < rows; ++r) {
    for (const Piece& p : pieces) {
      if (p.glyph != nullptr) {
        for (int k = 0; k < (p.glyph->advance + 1) / 2; ++k) {
          auto at = [&](int d, int c) { return dot(*p.glyph, r * down + d, 2 * k + c); };
          if (down == 4) {
            // Unicode's dots 1-3 and 7 down the left, 4-6 and 8 down the right.
            uint32_t bits = at(0, 0) | at(1, 0) << 1 | at(2, 0) << 2 | at(0, 1) << 3 |
                            at(1, 1) << 4 | at(2, 1) << 5 | at(3, 0) << 6 | at(3, 1) << 7;
            out += utf8_of(0x2800 + bits);
          } else {
            uint32_t cp = kQuadrants[at(0, 0) | at(0, 1) << 1 | at(1, 0) << 2 | at(1, 1) << 3];
            out += cp == 0x20 ? std::string(" ") : utf8_of(cp);
          }
        }
      } else if (p.text.empty()) {
        out.append(static_cast<size_t>(p.blanks), ' ');
      } else {
        out += r == baseline / down ? p.text : std::string(p.text.size(), ' ');
      }
    }
    out += '\n';
  }
  return out + "\n\n";
}

TEST(MadeTypeface, CompactFormsPackEveryDotIntoTheirCells) {
  EXPECT_EQ(draw(OutputFormat::braille, false), expected_compact(line_pieces(), 4));
  EXPECT_EQ(draw(OutputFormat::quadrant, false), expected_compact(line_pieces(), 2));
  EXPECT_EQ(strip_ansi(draw(OutputFormat::braille, false, nullptr, ColorKind::rainbow)),
            expected_compact(line_pieces(), 4));
}

TEST(MadeTypeface, TheFitRuleCountsEachGlyphsAdvance) {
  // A width of 41, a fit limit of 39: a second "ka" (20) would end at 40 (the gap
  // not counted), so it opens a new block; then "A" (9) fits after it.
  OptionState options;
  options.banner_width = 41;
  std::string out_text, err_text;
  Output out(&out_text), err(&err_text);
  Banner banner(options, out, err, made_font());
  banner.emit(token(TokenKind::syllable, "ka", 0));
  banner.emit(token(TokenKind::syllable, "ka", 0));
  EXPECT_EQ(banner.layout().cursor, 20);
  banner.emit(token(TokenKind::symbol, "A", 115));
  EXPECT_EQ(banner.layout().cursor, 29);
  EXPECT_EQ(banner.canvas().row_count, kHeight);
}

// A font 300 rows high with glyphs of several words across: 65, 130 and 256
// dots, one advancing past its ink.
constexpr int kTallHeight = 300;
constexpr int kTallBaseline = 250;

std::vector<uint64_t> wide_pattern(int width, uint64_t seed) {
  const int words = row_words(width);
  std::vector<uint64_t> out;
  for (int r = 0; r < kTallHeight; ++r) {
    for (int k = 0; k < words; ++k) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      const int n = std::min(64, width - 64 * k);
      out.push_back((seed >> 7 ^ seed << 13) & (n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1));
    }
  }
  // The corners inked, so that a dot lost at any edge shows.
  out[0] |= uint64_t{1} << (std::min(64, width) - 1);
  out.back() |= 1;
  return out;
}

const std::vector<MadeGlyph>& tall_glyphs() {
  static const std::vector<MadeGlyph> glyphs = {
      {0xAC00, 130, 133, wide_pattern(130, 7), kTallHeight},
      {0x3131, 65, 65, wide_pattern(65, 8), kTallHeight},
      {U'A', 256, 256, wide_pattern(256, 9), kTallHeight},
  };
  return glyphs;
}

const BitmapTypeface& tall_font() {
  static const BitmapTypeface* font = [] {
    auto* f = new BitmapTypeface(kTallHeight, kTallBaseline);
    for (const MadeGlyph& g : tall_glyphs()) f->add_words(g.code_point, g.width, g.advance, g.rows);
    return f;
  }();
  return *font;
}

std::string draw_tall(OutputFormat format, bool half, ColorKind colour = ColorKind::none) {
  OptionState options;
  options.output_format = format;
  options.half_height = half ? 1 : 0;
  options.banner_width = 1000;
  options.ink_color.kind = colour;
  options.ink_color.index = 2;
  std::string out_text, err_text;
  Output out(&out_text), err(&err_text);
  Banner banner(options, out, err, tall_font());
  banner.emit(token(TokenKind::syllable, "ka", 0));
  banner.emit(token(TokenKind::letter, "k", -1, 0xA4A1));
  banner.emit(token(TokenKind::symbol, "A", 115));
  banner.emit(token(TokenKind::plain, "C"));
  banner.emit(token(TokenKind::line_end, "\n"));
  banner.emit(Token{});
  out.flush();
  return out_text;
}

TEST(MadeTypeface, TallAndWideGlyphsDrawEveryDotInEveryForm) {
  const std::vector<Piece> pieces = {{&tall_glyphs()[0], 0, ""},
                                     {&tall_glyphs()[1], 0, ""},
                                     {&tall_glyphs()[2], 0, ""},
                                     {nullptr, 0, "C"}};
  const std::string text = expected_text(pieces, false, "@", 1, kTallHeight, kTallBaseline);
  EXPECT_EQ(draw_tall(OutputFormat::text, false), text);
  const std::string half = expected_text(pieces, true, "", 0, kTallHeight, kTallBaseline);
  EXPECT_EQ(draw_tall(OutputFormat::text, true), half);
  EXPECT_EQ(strip_ansi(draw_tall(OutputFormat::ansi, true, ColorKind::rainbow)), half);
  for (ColorKind colour : {ColorKind::none, ColorKind::rainbow}) {
    EXPECT_EQ(strip_ansi(draw_tall(OutputFormat::ansi, false, colour)), text);
    EXPECT_EQ(html_to_text(draw_tall(OutputFormat::html, false, colour)), text);
  }
  std::vector<std::string> svg = svg_picture(draw_tall(OutputFormat::svg, false), '@');
  std::vector<std::string> want = text_picture(text);
  while (!svg.empty() && svg.back().empty()) svg.pop_back();
  while (!want.empty() && want.back().empty()) want.pop_back();
  EXPECT_EQ(svg, want);
  EXPECT_EQ(draw_tall(OutputFormat::braille, false),
            expected_compact(pieces, 4, kTallHeight, kTallBaseline));
  EXPECT_EQ(draw_tall(OutputFormat::quadrant, false),
            expected_compact(pieces, 2, kTallHeight, kTallBaseline));
  EXPECT_EQ(strip_ansi(draw_tall(OutputFormat::braille, false, ColorKind::rainbow)),
            expected_compact(pieces, 4, kTallHeight, kTallBaseline));
}

TEST(MadeTypeface, ClassicTypefaceFindsWhatTheBannerAsksFor) {
  const ClassicTypeface& classic = classic_typeface();
  EXPECT_EQ(classic.height(), kGlyphRows);
  EXPECT_EQ(classic.baseline(), kGlyphRows - 1);
  for (int i = 0; i < kModernSyllableCount; ++i) {
    ASSERT_EQ(classic.find(syllable_code_point(i)), glyph_number(syllable_glyph(i))) << i;
  }
  for (int n = 0; n < kLetterCount; ++n) {
    KsCode code = static_cast<KsCode>(0xA4A1 + n);
    EXPECT_EQ(classic.find(letter_code_point(code)), glyph_number(jamo_glyph(code)));
  }
  for (int k = 0; k < kSymbolCount; ++k) {
    // Keys shared by two symbols ask for the first.
    EXPECT_EQ(classic.find(symbol_glyph_code_point(k)), glyph_number(symbol_glyph(k))) << k;
    EXPECT_EQ(classic.find(symbol_code_point(k)),
              glyph_number(symbol_glyph(lookup_symbol(SymbolKeyTable[k]))))
        << k;
  }
  EXPECT_EQ(classic.find(U'A'), glyph_number(symbol_glyph(115)));
  EXPECT_EQ(classic.find(0xFF21), glyph_number(symbol_glyph(115)));  // FULLWIDTH A
  EXPECT_EQ(classic.find(U'\x80'), kNoGlyph);
  EXPECT_EQ(classic.find(0xD7A4), kNoGlyph);
  GlyphShape shape = classic.shape(glyph_number(syllable_glyph(0)));
  for (int r = 0; r < kGlyphRows; ++r) EXPECT_EQ(shape.row(r), glyph_row(syllable_glyph(0), r));
}

TEST(MadeTypeface, SymbolCharactersAreTheOnesIconvReadsFromTheirPlaces) {
  for (int k = 0; k < kSymbolCount; ++k) {
    auto [row, cell] = symbol_row_cell(k);
    std::string euc_jp = {static_cast<char>(0xA0 + row), static_cast<char>(0xA0 + cell)};
    EXPECT_EQ(iconv_decode(euc_jp, "EUC-JP"), std::vector<char32_t>{symbol_glyph_code_point(k)})
        << k;
  }
}

}  // namespace
}  // namespace muntal
