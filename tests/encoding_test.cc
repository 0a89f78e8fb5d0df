// Hangul typed as UTF-8 or EUC-KR against the same text in YM-Roman, whole runs
// in-process: the banners must be the same bytes. Also the encoding and height
// keywords on the command line and in option lines, and malformed UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "banner/syllable_table.h"
#include "base/ks_code.h"
#include "driver/program.h"
#include "driver/testing/run_in_process.h"
#include "scanner/text_table.h"

namespace muntal {
namespace {

RunResult run(std::vector<const char*> args, const std::string& input) {
  return run_in_process(std::move(args), input);
}

std::string utf8_of(uint32_t cp) {
  return {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
          static_cast<char>(0x80 | (cp & 0x3F))};
}

// The 2350 syllables one per line, as UTF-8, as EUC-KR and in YM-Roman.
struct SyllableLines {
  std::string utf8, euc_kr, romanized;
};

SyllableLines syllable_lines() {
  SyllableLines lines;
  for (int i = 0; i < kSyllableCount; ++i) {
    lines.utf8 += utf8_of(hangul_syllable_code_points()[static_cast<size_t>(i)]) + "\n";
    KsCode code = syllable_ks_code(i);
    lines.euc_kr += static_cast<char>(code >> 8);
    lines.euc_kr += static_cast<char>(code & 0xFF);
    lines.euc_kr += "\n";
    lines.romanized += std::string(SyllableTable[i]) + "\n";
  }
  return lines;
}

// Each line is one block of 12 rows, an empty line and the line's line feed.
void expect_same_banners(const std::string& got, const std::string& want) {
  ASSERT_EQ(got.size(), want.size());
  if (got == want) return;
  size_t at = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] != want[i]) {
      at = i;
      break;
    }
  }
  size_t line = 0;
  for (size_t i = 0; i < at; ++i) line += got[i] == '\n';
  ADD_FAILURE() << "first difference in output line " << line << ", syllable " << line / 14;
}

TEST(Encodings, EverySyllableDrawsLikeItsSpelling) {
  SyllableLines lines = syllable_lines();
  struct Height {
    const char* option;
    long rows;
  } heights[] = {{"-banf", 12}, {"-banh", 6}};
  for (auto [height, rows] : heights) {
    SCOPED_TRACE(height);
    RunResult romanized = run({height, "-debug2"}, lines.romanized);
    RunResult utf8 = run({height, "-debug2", "-utf8"}, lines.utf8);
    RunResult euc_kr = run({"-euckr", height, "-debug2"}, lines.euc_kr);
    ASSERT_EQ(romanized.status, 0);
    ASSERT_EQ(utf8.status, 0);
    ASSERT_EQ(euc_kr.status, 0);
    // Every line is a syllable glyph: the ink is there and nothing is plain text.
    EXPECT_EQ(romanized.err.find('#'), std::string::npos);
    EXPECT_EQ(std::count(romanized.out.begin(), romanized.out.end(), '\n'),
              kSyllableCount * (rows + 2));
    expect_same_banners(utf8.out, romanized.out);
    expect_same_banners(euc_kr.out, romanized.out);
    // The token trace shows the same units.
    EXPECT_EQ(utf8.err, romanized.err);
    EXPECT_EQ(euc_kr.err, romanized.err);
  }
}

TEST(Encodings, MixedLinesDrawLikeTheirRomanizedForm) {
  const std::string romanized = "han-geul hangeul ABC ABC *k\n";
  struct Case {
    const char* name;
    std::vector<const char*> args;
    std::string input;
  } cases[] = {
      {"utf8", {"-utf8"}, "한글 hangeul ＡＢＣ ABC ㄱ\n"},
      {"euckr", {"-euckr"}, "\xC7\xD1\xB1\xDB hangeul \xA3\xC1\xA3\xC2\xA3\xC3 ABC \xA4\xA1\n"},
      {"utf8 in an option line", {}, "//utf8\n한글 hangeul ＡＢＣ ABC ㄱ\n"},
      {"euckr in an option line",
       {"-utf8"},
       "//EUCKR\n\xC7\xD1\xB1\xDB hangeul \xA3\xC1\xA3\xC2\xA3\xC3 ABC \xA4\xA1\n"},
      {"sjis in an option line", {"-utf8"}, "//sjis\n" + romanized},
  };
  RunResult want = run({}, romanized);
  ASSERT_EQ(want.status, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult got = run(c.args, c.input);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_TRUE(got.out == want.out);
  }
  // Symbols drawn with the glyphs of their Shift JIS keys: 【 ｰ ￥ ´ and ＡＢ.
  RunResult sjis_symbols = run({}, "\x81\x79\xB0\\ \x81\x4C AB\n");
  RunResult utf8_symbols = run({"-utf8"}, "【ｰ￥ ´ ＡＢ\n");
  RunResult euc_symbols = run({"-euckr"}, "\xA1\xBC\xA1\xCD \xA2\xA5 \xA3\xC1\xA3\xC2\n");
  RunResult sjis_no_kana = run({}, "\x81\x79\\ \x81\x4C AB\n");
  EXPECT_TRUE(utf8_symbols.out == sjis_symbols.out);
  EXPECT_TRUE(euc_symbols.out == sjis_no_kana.out);
  EXPECT_EQ(sjis_symbols.out.find('\x81'), std::string::npos);
  // Half height by option line, and back.
  RunResult half = run({"-banh"}, romanized);
  RunResult switched = run({"-utf8"}, "//banh\n한글 hangeul ＡＢＣ ABC ㄱ\n//banf\n" + romanized);
  EXPECT_TRUE(switched.out == half.out + want.out);
  EXPECT_NE(half.out, want.out);
}

TEST(Encodings, EncodingsSwitchPerLineAndPassThrough) {
  // Under optthru the option lines themselves are passed through unchanged.
  RunResult r = run({}, "//optthru\n//utf8\n한\n//euckr\n\xC7\xD1\n//sjis\nhan\n");
  RunResult one = run({}, "han\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out ==
              "//optthru\n//utf8\n" + one.out + "//euckr\n" + one.out + "//sjis\n" + one.out);
  // The bytes of 한 in UTF-8 are Shift JIS and single bytes by default: no
  // syllable is drawn.
  RunResult sjis = run({"-debug2"}, "한\n");
  EXPECT_EQ(sjis.err.find("<han>"), std::string::npos);
}

TEST(Encodings, InkOfAWholeUtf8Character) {
  RunResult before = run({"-banc=█", "-utf8"}, "한\n");
  RunResult after = run({"-utf8", "-banc=█"}, "한\n");
  EXPECT_EQ(before.status, 0);
  EXPECT_TRUE(before.out == after.out);
  EXPECT_NE(before.out.find("█"), std::string::npos);
  EXPECT_EQ(before.out.find('@'), std::string::npos);
}

TEST(Encodings, MalformedUtf8ComesOutAsItsBytes) {
  const std::string bad[] = {
      "\x80",         "\xBF\xBF",     "\xED\x95",         "\xF0\x9F\x98", "\xC0\xAF",
      "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF",         "\xFE\xFE",
  };
  for (const std::string& bytes : bad) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    RunResult r = run({"-utf8", "-debug2"}, "a" + bytes + "\n");
    EXPECT_EQ(r.status, 0);
    // Each byte alone after the syllable, and the bytes on the banner's bottom row.
    EXPECT_EQ(r.err, "<a>" + bytes + "\n");
    EXPECT_NE(r.out.find(bytes), std::string::npos);
  }
  // A well-formed character after a broken one is still read.
  RunResult r = run({"-utf8", "-debug2"}, "\xED\x95한\n");
  EXPECT_EQ(r.err, "\xED\x95<han>\n");
}

}  // namespace
}  // namespace muntal
