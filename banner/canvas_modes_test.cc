// Tests of the canvas under the text encodings and at half height: a UTF-8
// ink character (narrow, wide, unusable), plain UTF-8 text measured in
// terminal columns, EUC-KR pairs, half-height rows made of block characters,
// and the classic output left as it was. Rows are compared by their width on
// the screen, since under UTF-8 a column is not one byte.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "banner/canvas.h"
#include "banner/char_width.h"
#include "banner/font.h"
#include "banner/testing/banner_decode.h"
#include "banner/testing/tokens.h"
#include "base/text.h"

namespace muntal {
namespace {

constexpr const char* kFullBlock = "\xE2\x96\x88";  // █
constexpr const char* kUpperHalf = "\xE2\x96\x80";  // ▀
constexpr const char* kLowerHalf = "\xE2\x96\x84";  // ▄
constexpr const char* kWideAt = "\xEF\xBC\xA0";     // ＠ U+FF20, two columns

// Width of printed text on a terminal that reads it in `encoding`: under
// UTF-8 characters by the width table, under EUC-KR a pair of bytes
// 0xA1-0xFE two columns, otherwise a byte one column; the block characters
// of half height (UTF-8 in every mode) one column each.
long screen_columns(std::string_view s, TextEncoding encoding = TextEncoding::utf8) {
  long columns = 0;
  for (size_t i = 0; i < s.size();) {
    size_t rest = s.size() - i;
    int n = utf8_sequence_length(s.data() + i, static_cast<long>(rest));
    auto high = [&](size_t k) { return static_cast<unsigned char>(s[i + k]) >= 0xA1; };
    if (n == 3 && s.compare(i, 2, "\xE2\x96") == 0 && encoding != TextEncoding::utf8) {
      columns += 1;  // a block character
    } else if (encoding == TextEncoding::utf8 && n > 0) {
      columns += char_columns(utf8_decode(s.data() + i, n));
    } else if (encoding == TextEncoding::euc_kr && rest >= 2 && high(0) && high(1) &&
               s[i] != '\xFF' && s[i + 1] != '\xFF') {
      columns += 2;
      n = 2;
    } else {
      columns += 1;
      n = 1;
    }
    i += static_cast<size_t>(n);
  }
  return columns;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(text.substr(start, nl - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
  std::string result;
  for (size_t at = 0; at < s.size();) {
    if (s.substr(at, from.size()) == from) {
      result.append(to);
      at += from.size();
    } else {
      result.push_back(s[at++]);
    }
  }
  return result;
}

class ModesTest : public ::testing::Test {
 protected:
  void syllable(const char* s) { banner.emit(syllable_token(s)); }
  void letter(const char* s) { banner.emit(letter_token(s)); }
  void plain(const char* s) { banner.emit(plain_token(s)); }
  void end_of_input() { banner.emit(end_of_input_token()); }
  void set_ink(const char* ink) {
    std::snprintf(options.banner_ink, sizeof options.banner_ink, "%s", ink);
  }
  const std::string& output() {
    out.flush();
    return out_text;
  }
  // Every row of the canvas is as wide on the screen as the cursor says.
  void expect_rows_at_cursor(const std::string& after) {
    const BannerCanvas& canvas = banner.canvas();
    for (int r = 0; r < canvas.row_count; ++r) {
      EXPECT_EQ(screen_columns(canvas.rows[r].text(), options.text_encoding), canvas.cursor)
          << "row " << r << " after " << after;
    }
  }

  OptionState options;
  std::string out_text;
  std::string err_text;
  Output out{&out_text};
  Output err{&err_text};
  Banner banner{options, out, err};
};

// The same tokens drawn with `setup` applied to a fresh banner.
template <typename Setup, typename Draw>
std::string render(Setup setup, Draw draw) {
  OptionState options;
  setup(options);
  std::string out_text, err_text;
  Output out(&out_text), err(&err_text);
  Banner banner(options, out, err);
  draw(banner);
  banner.emit(end_of_input_token());
  out.flush();
  return out_text;
}

void sample_tokens(Banner& b) {
  b.emit(syllable_token("han"));
  b.emit(syllable_token("keul"));
  b.emit(plain_token("A B\t,"));
  b.emit(letter_token("k"));
  b.emit(syllable_token("xq"));  // no such syllable: its spelling as text
  b.emit(line_end_token());
  for (int i = 0; i < 8; ++i) b.emit(syllable_token("ka"));
  b.emit(plain_token("\xA1xy"));
}

TEST(ClassicOutput, InkAndEncodingSettingsOnlyActWhereTheyShould) {
  std::string classic = render([](OptionState&) {}, sample_tokens);
  ASSERT_FALSE(classic.empty());
  // The UTF-8 ink is not read under Shift JIS or EUC-KR.
  EXPECT_EQ(render([](OptionState& o) { std::snprintf(o.banner_ink, 5, "%s", kFullBlock); },
                   sample_tokens),
            classic);
  // ASCII tokens draw the same under every encoding while the ink is "@".
  EXPECT_EQ(render([](OptionState& o) { o.text_encoding = TextEncoding::euc_kr; }, sample_tokens),
            classic);
  EXPECT_EQ(render([](OptionState& o) { o.text_encoding = TextEncoding::utf8; }, sample_tokens),
            classic);
  // Under UTF-8 the ink is banner_ink, not banner_char.
  EXPECT_EQ(render(
                [](OptionState& o) {
                  o.text_encoding = TextEncoding::utf8;
                  o.banner_char = '#';
                },
                sample_tokens),
            classic);
}

TEST_F(ModesTest, Utf8InkDrawsEveryDotAndKeepsTheRowsAligned) {
  options.text_encoding = TextEncoding::utf8;
  set_ink(kFullBlock);
  sample_tokens(banner);
  expect_rows_at_cursor("the sample tokens");
  end_of_input();
  std::string classic = render([](OptionState&) {}, sample_tokens);
  // Dot for dot the classic picture, only the ink differs.
  EXPECT_EQ(replace_all(output(), kFullBlock, "@"), classic);
  // Row for row as wide on the screen as the classic rows are long.
  std::vector<std::string> lines = split_lines(output());
  std::vector<std::string> classic_lines = split_lines(classic);
  ASSERT_EQ(lines.size(), classic_lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(screen_columns(lines[i]), static_cast<long>(classic_lines[i].size())) << i;
  }
}

TEST_F(ModesTest, WideInkMakesEveryDotTwoColumnsAndTheFitRuleCountsThem) {
  options.text_encoding = TextEncoding::utf8;
  set_ink(kWideAt);
  EXPECT_EQ(banner.glyph_width(), 24);
  for (int i = 0; i < 4; ++i) {
    syllable("ka");
    expect_rows_at_cursor("a syllable");
  }
  end_of_input();
  // 24 + 1 + 24 + 1 + 24 = 74 columns; a fourth syllable would end at 99.
  std::vector<std::string> lines = split_lines(output());
  ASSERT_EQ(lines.size(), 26u);
  for (int r = 0; r < 12; ++r) EXPECT_EQ(screen_columns(lines[r]), 74) << r;
  EXPECT_EQ(lines[12], "");
  for (int r = 13; r < 25; ++r) EXPECT_EQ(screen_columns(lines[r]), 24) << r;
  // Blank dots are two blanks: halving the cells gives the classic glyph.
  std::string classic =
      render([](OptionState&) {}, [](Banner& b) { b.emit(syllable_token("ka")); });
  std::vector<std::string> classic_lines = split_lines(classic);
  for (int r = 0; r < 12; ++r) {
    std::string halved = replace_all(replace_all(lines[13 + r], kWideAt, "@"), "  ", " ");
    EXPECT_EQ(halved, classic_lines[r]) << "row " << r;
  }
}

TEST(Utf8Ink, UnusableInkFallsBackToTheBannerCharacter) {
  std::string classic = render([](OptionState&) {}, sample_tokens);
  // A combining mark has no width; the others are not one whole character.
  for (const char* ink : {"\xCC\x81", "\xE2\x96", "ab", "\xFF", ""}) {
    SCOPED_TRACE(ink);
    EXPECT_EQ(render(
                  [ink](OptionState& o) {
                    o.text_encoding = TextEncoding::utf8;
                    std::snprintf(o.banner_ink, 5, "%s", ink);
                  },
                  sample_tokens),
              classic);
  }
  // A one-byte ASCII ink is taken as it is.
  EXPECT_EQ(render(
                [](OptionState& o) {
                  o.text_encoding = TextEncoding::utf8;
                  std::snprintf(o.banner_ink, 5, "#");
                },
                sample_tokens),
            render([](OptionState& o) { o.banner_char = '#'; }, sample_tokens));
}

TEST(Utf8Ink, AnInkOfNoWidthFromTheClassicKeywordIsAQuestionMark) {
  // "banc" makes the first byte the banner character too: that byte alone is
  // no UTF-8, so "?" is drawn instead, and the output stays UTF-8.
  for (const char* ink : {"\xE2\x80\x8B", "\xCC\x81", "\xE2\x80\xAE"}) {
    SCOPED_TRACE(ink);
    std::string drawn = render(
        [ink](OptionState& o) {
          o.text_encoding = TextEncoding::utf8;
          set_banner_ink(o, ink);
        },
        sample_tokens);
    EXPECT_EQ(drawn, render([](OptionState& o) { set_banner_ink(o, "?"); }, sample_tokens));
  }
}

TEST_F(ModesTest, InkMayChangeBetweenGlyphs) {
  options.text_encoding = TextEncoding::utf8;
  set_ink(kFullBlock);
  plain("A");
  set_ink(kWideAt);
  plain("A");
  expect_rows_at_cursor("two inks");
  EXPECT_EQ(banner.canvas().cursor, 12 + 24);
}

// Half height: the cell of an output row is the pair (upper, lower) of dots.
int half_cell(std::string_view s, size_t& at) {
  if (s.compare(at, 1, " ") == 0) {
    at += 1;
    return 0;
  }
  const char* cells[] = {kLowerHalf, kUpperHalf, kFullBlock};
  for (int i = 0; i < 3; ++i) {
    if (s.compare(at, 3, cells[i]) == 0) {
      at += 3;
      return i + 1;  // 1 lower, 2 upper, 3 both
    }
  }
  return -1;
}

TEST(HalfHeight, EveryGlyphIsThePairingOfItsFullHeightRows) {
  OptionState options;
  options.half_height = 1;
  std::string out_text, err_text;
  Output out(&out_text), err(&err_text);
  Banner banner(options, out, err);
  for (int g = 0; g < kGlyphCount; ++g) {
    banner.draw_glyph(GlyphFont[g]);
    banner.flush_banner();
  }
  out.flush();
  std::vector<std::string> lines = split_lines(out_text);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kGlyphCount) * 7);
  int wrong = 0;
  for (int g = 0; g < kGlyphCount && wrong < 5; ++g) {
    for (int r = 0; r < kHalfHeightRows; ++r) {
      const std::string& line = lines[static_cast<size_t>(g) * 7 + static_cast<size_t>(r)];
      uint16_t upper = glyph_row(GlyphFont[g], 2 * r);
      uint16_t lower = glyph_row(GlyphFont[g], 2 * r + 1);
      size_t at = 0;
      for (int c = 0; c < kGlyphColumns; ++c) {
        int bit = kGlyphColumns - 1 - c;
        int expected = ((upper >> bit) & 1) << 1 | ((lower >> bit) & 1);
        int cell = half_cell(line, at);
        if (cell != expected) {
          ADD_FAILURE() << "glyph " << g << " row " << r << " column " << c << ": " << line;
          ++wrong;
          break;
        }
      }
      EXPECT_EQ(at, line.size()) << "glyph " << g << " row " << r;
    }
    EXPECT_EQ(lines[static_cast<size_t>(g) * 7 + 6], "") << "glyph " << g;
  }
}

TEST_F(ModesTest, HalfHeightBlocksKeepTheWidthsAndTheFitRule) {
  options.half_height = 1;
  for (int i = 0; i < 7; ++i) syllable("ka");
  plain(" \xA1xy");
  expect_rows_at_cursor("the tokens");
  EXPECT_EQ(banner.canvas().row_count, kHalfHeightRows);
  end_of_input();
  std::vector<std::string> lines = split_lines(output());
  // Six syllables (77 columns), an empty line; then a syllable, a space and
  // the text: 12 + 5 + 3 columns, the text on the sixth row.
  ASSERT_EQ(lines.size(), 14u);
  for (int r = 0; r < 6; ++r) EXPECT_EQ(screen_columns(lines[r]), 77) << r;
  EXPECT_EQ(lines[6], "");
  for (int r = 7; r < 13; ++r) EXPECT_EQ(screen_columns(lines[r]), 20) << r;
  EXPECT_EQ(lines[13], "");
  for (int r = 7; r < 12; ++r) EXPECT_EQ(lines[r].substr(lines[r].size() - 8), "        ") << r;
  EXPECT_EQ(lines[12].substr(lines[12].size() - 8), "     \xA1xy");
}

TEST(HalfHeight, BlockCharactersWhateverTheInkAndEncoding) {
  auto draw = [](Banner& b) {
    b.emit(syllable_token("han"));
    b.emit(line_end_token());
  };
  std::string plain_half = render([](OptionState& o) { o.half_height = 1; }, draw);
  EXPECT_NE(plain_half.find(kFullBlock), std::string::npos);
  EXPECT_EQ(plain_half.find('@'), std::string::npos);
  for (TextEncoding encoding : {TextEncoding::sjis, TextEncoding::utf8, TextEncoding::euc_kr}) {
    EXPECT_EQ(render(
                  [encoding](OptionState& o) {
                    o.half_height = 1;
                    o.text_encoding = encoding;
                    o.banner_char = '#';
                    std::snprintf(o.banner_ink, 5, "%s", kWideAt);
                  },
                  draw),
              plain_half)
        << static_cast<int>(encoding);
  }
}

TEST_F(ModesTest, HalfHeightSetAtTheStartOfABlockHoldsForTheWholeBlock) {
  plain("A");
  options.half_height = 1;  // an inline option line would come after a flush
  plain("B");
  EXPECT_EQ(banner.canvas().row_count, kCanvasRows);
  end_of_input();
  plain("A");
  EXPECT_EQ(banner.canvas().row_count, kHalfHeightRows);
}

struct PlainCase {
  const char* name;
  TextEncoding encoding;
  const char* text;
  long columns;        // the cursor after the token
  const char* bottom;  // the bytes on the bottom row, or nullptr: glyphs only
};

class PlainTextWalk : public ModesTest, public ::testing::WithParamInterface<PlainCase> {};

TEST_P(PlainTextWalk, KeepsCharactersTogetherAndMeasuresColumns) {
  const PlainCase& c = GetParam();
  options.text_encoding = c.encoding;
  options.banner_width = 256;
  plain(c.text);
  EXPECT_EQ(banner.canvas().cursor, c.columns);
  expect_rows_at_cursor(c.name);
  if (c.bottom != nullptr) {
    const BannerCanvas canvas = banner.canvas();  // the rows are a picture drawn on request
    std::string_view bottom = canvas.rows[kCanvasRows - 1].text();
    EXPECT_EQ(bottom.substr(bottom.size() - std::string_view(c.bottom).size()), c.bottom);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainTextWalk,
    ::testing::Values(
        // Wide characters take two columns, combining marks none.
        PlainCase{"wide", TextEncoding::utf8, "\xE6\xBC\xA2\xE5\xAD\x97", 4,
                  "\xE6\xBC\xA2\xE5\xAD\x97"},
        PlainCase{"narrow", TextEncoding::utf8, "\xC3\xA9", 1, "\xC3\xA9"},
        PlainCase{"combining", TextEncoding::utf8, "\xCC\x81", 0, "\xCC\x81"},
        PlainCase{"wide then ascii", TextEncoding::utf8, "\xE6\xBC\xA2x", 3, "\xE6\xBC\xA2x"},
        PlainCase{"glyphs first", TextEncoding::utf8, "A\xE6\xBC\xA2", 14, "\xE6\xBC\xA2"},
        // A sequence is never looked up byte by byte: 0xDE is a symbol key
        // (the voiced mark) in Shift JIS, but here begins U+0780.
        PlainCase{"sequence", TextEncoding::utf8, "\xDE\x80", 1, "\xDE\x80"},
        PlainCase{"same bytes sjis", TextEncoding::sjis, "\xDE\x80", 13, "\x80"},
        // Bytes outside a sequence stand alone, as before.
        PlainCase{"stray key", TextEncoding::utf8, "\xDE", 12, nullptr},
        PlainCase{"truncated", TextEncoding::utf8, "\xE6\xBC", 2, "\xE6\xBC"},
        PlainCase{"stray", TextEncoding::utf8,
                  "\xFF"
                  "A",
                  2,
                  "\xFF"
                  "A"},
        // Shift JIS keys of symbols still draw their glyphs.
        PlainCase{"sjis key", TextEncoding::utf8, "\x81\x4C", 12, nullptr},
        // EUC-KR: a pair of bytes 0xA1-0xFE is one character of two columns.
        PlainCase{"pair", TextEncoding::euc_kr, "\xCA\xA1", 2, "\xCA\xA1"},
        PlainCase{"key byte in a pair", TextEncoding::euc_kr, "\xA5\xA1", 2, "\xA5\xA1"},
        PlainCase{"same bytes sjis", TextEncoding::sjis, "\xA5\xA1", 13, "\xA1"},
        PlainCase{"no pair", TextEncoding::euc_kr, "\xA5x", 24, nullptr},
        PlainCase{"pair and a byte", TextEncoding::euc_kr, "\xCA\xA1\xCA", 3, "\xCA\xA1\xCA"}),
    [](const ::testing::TestParamInfo<PlainCase>& info) {
      std::string name;
      for (const char* p = info.param.name; *p != '\0'; ++p) {
        name += (*p >= 'a' && *p <= 'z') ? *p : '_';
      }
      return name + "_" + std::to_string(info.index);
    });

TEST_F(ModesTest, FitRuleCountsColumnsOfUtf8Text) {
  // Six glyphs end at 72; three wide characters then end exactly at 78.
  options.text_encoding = TextEncoding::utf8;
  plain("ABCDEF");
  plain("\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2");
  EXPECT_EQ(banner.canvas().cursor, 78);
  end_of_input();
  EXPECT_EQ(split_lines(output()).size(), 13u);  // one block and its empty line
  // Under Shift JIS the same nine bytes are nine columns and wrap.
  std::string sjis = render([](OptionState&) {},
                            [](Banner& b) {
                              b.emit(plain_token("ABCDEF"));
                              b.emit(plain_token("\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2"));
                            });
  EXPECT_EQ(decode_banner_blocks(sjis, '@').size(), 2u);
}

TEST_F(ModesTest, RowsStayAtTheCursorThroughMixedTokens) {
  options.banner_width = 62;
  for (int half = 0; half < 2; ++half) {
    for (TextEncoding encoding : {TextEncoding::sjis, TextEncoding::utf8, TextEncoding::euc_kr}) {
      options.half_height = static_cast<uint8_t>(half);
      options.text_encoding = encoding;
      set_ink(kWideAt);
      end_of_input();
      const char* tokens[] = {"han", "A\t", "\xE6\xBC\xA2x", "keul", "\xCA\xA1", "ka", " ", "ka"};
      for (const char* t : tokens) {
        if (t[0] >= 'a' && t[0] <= 'z') {
          syllable(t);
        } else {
          plain(t);
        }
        expect_rows_at_cursor(std::string(t) + " half " + std::to_string(half) + " encoding " +
                              std::to_string(static_cast<int>(encoding)));
      }
    }
  }
}

TEST_F(ModesTest, RowsGrowForLongTextInEveryMode) {
  // Far past the room a row starts with, in bytes and in columns: 1500 wide
  // characters are 4500 bytes and 3000 columns.
  std::string wide;
  for (int i = 0; i < 1500; ++i) wide += "\xE6\xBC\xA2";
  for (int half = 0; half < 2; ++half) {
    options.half_height = static_cast<uint8_t>(half);
    options.text_encoding = TextEncoding::utf8;
    set_ink(kWideAt);
    end_of_input();
    syllable("ka");
    plain(wide.c_str());
    EXPECT_EQ(banner.canvas().cursor, 3000);
    expect_rows_at_cursor("the long text");
    for (int i = 0; i < 20; ++i) syllable("ka");
    expect_rows_at_cursor("the syllables");
  }
  end_of_input();
  EXPECT_FALSE(banner.canvas().has_content);
}

}  // namespace
}  // namespace muntal
