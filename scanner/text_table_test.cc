// The UTF-8 and EUC-KR lookups against glibc's iconv(3) at test time: every
// syllable and letter code of KS X 1001, the characters that stand for each
// symbol glyph (from the glyph's JIS X 0208 character in EUC-JP, SHIFT_JIS and
// CP932, and its single-byte key), and every KS X 1001 code outside the
// Hangul. Also that each result names the glyph the banner draws for it.
#include "scanner/text_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "banner/font.h"
#include "banner/syllable_table.h"
#include "banner/testing/iconv_check.h"

namespace muntal {
namespace {

// The one code point of `bytes`, or 0.
uint32_t decode_one(const std::string& bytes, const char* charset) {
  std::vector<char32_t> cps = iconv_decode(bytes, charset);
  return cps.size() == 1 ? cps[0] : 0;
}

std::string two_bytes(int hi, int lo) {
  return {static_cast<char>(hi), static_cast<char>(lo)};
}

TEST(TextTable, SyllablesAreThoseOfKsX1001) {
  std::span<const uint16_t> table = hangul_syllable_code_points();
  ASSERT_EQ(table.size(), static_cast<size_t>(kSyllableCount));
  for (int i = 0; i < kSyllableCount; ++i) {
    KsCode code = syllable_ks_code(i);
    uint32_t cp = decode_one(two_bytes(code >> 8, code & 0xFF), "EUC-KR");
    ASSERT_EQ(table[static_cast<size_t>(i)], cp) << i;
    EXPECT_EQ(syllable_of_code_point(cp), i);
    // The unit the scanner sends is drawn with this syllable's glyph.
    EXPECT_EQ(lookup_syllable(SyllableTable[i]), i) << SyllableTable[i];
  }
  int found = 0;
  for (uint32_t cp = 0xAB00; cp <= 0xD800; ++cp) found += syllable_of_code_point(cp) >= 0;
  EXPECT_EQ(found, kSyllableCount);
  EXPECT_EQ(syllable_of_code_point(0xB620), -1);  // not in KS X 1001
  EXPECT_EQ(syllable_of_code_point(0x41), -1);
  EXPECT_EQ(syllable_of_code_point(0x1AC00), -1);
}

TEST(TextTable, LettersAreThoseOfKsX1001) {
  for (int n = 0; n < kLetterCount; ++n) {
    uint32_t cp = decode_one(two_bytes(0xA4, 0xA1 + n), "EUC-KR");
    EXPECT_EQ(letter_of_code_point(cp), n) << n;
    const char* spelling = letter_spelling(n);
    if (n == 51) {
      EXPECT_EQ(spelling, nullptr);  // the filler
      continue;
    }
    ASSERT_NE(spelling, nullptr) << n;
    EXPECT_EQ(lookup_jamo_code(spelling), letter_ks_code(n)) << spelling;
  }
  EXPECT_STREQ(letter_spelling(22), "ng");  // the first of "ng" and "0"
  EXPECT_EQ(letter_of_code_point(0x3130), -1);
  EXPECT_EQ(letter_of_code_point(0x318F), -1);
  EXPECT_EQ(letter_spelling(-1), nullptr);
  EXPECT_EQ(letter_spelling(kLetterCount), nullptr);
}

// Every non-ASCII character that stands for a symbol glyph, as iconv decodes it.
std::map<uint32_t, int> expected_symbol_chars() {
  std::map<uint32_t, int> expected;
  auto add = [&](uint32_t cp, int i, const std::string& what) {
    if (cp == 0) ADD_FAILURE() << what << " of glyph " << i << " does not decode";
    if (cp < 0x80) return;
    auto [it, inserted] = expected.emplace(cp, i);
    EXPECT_TRUE(inserted || it->second == i) << "U+" << std::hex << cp << " in two glyphs";
  };
  for (int i = 0; i < kSymbolCount; ++i) {
    auto [row, cell] = symbol_row_cell(i);
    std::string euc_jp = two_bytes(0xA0 + row, 0xA0 + cell);
    add(decode_one(euc_jp, "EUC-JP"), i, "EUC-JP");
    // The Shift JIS code, by iconv too.
    std::string code = iconv_convert(euc_jp, "SHIFT_JIS", "EUC-JP").value_or("");
    EXPECT_EQ(code.size(), 2u) << i;
    add(decode_one(code, "SHIFT_JIS"), i, "SHIFT_JIS");
    add(decode_one(code, "CP932"), i, "CP932");
    std::string key = SymbolKeyTable[i];
    if (key.size() == 1) {
      add(decode_one(key, "SHIFT_JIS"), i, "its key in SHIFT_JIS");
      add(decode_one(key, "CP932"), i, "its key in CP932");
    } else {
      EXPECT_EQ(key, code) << "a two-byte key is the character's own code, glyph " << i;
    }
  }
  return expected;
}

TEST(TextTable, SymbolCharactersAsIconvDecodesThem) {
  std::map<uint32_t, int> expected = expected_symbol_chars();
  std::map<uint32_t, int> table;
  for (const SymbolChar& s : symbol_chars()) table[s.code_point] = s.glyph;
  EXPECT_EQ(table, expected);
  for (auto [cp, glyph] : expected) {
    EXPECT_EQ(symbol_of_code_point(cp), glyph) << std::hex << cp;
    // The key the scanner sends is drawn with this glyph.
    EXPECT_EQ(lookup_symbol(SymbolKeyTable[glyph]), glyph);
  }
  // A few by name.
  struct Case {
    uint32_t cp;
    int glyph;
  } cases[] = {
      {0xFF21, 115}, {0xFF0C, 0},  {0xFFE5, 75}, {0x00A5, 75}, {0x3010, 54}, {0xFF70, 24},
      {0x301C, 29},  {0xFF5E, 29}, {0x41, -1},   {0x3000, -1}, {0x30A2, -1}, {0x00B7, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(symbol_of_code_point(c.cp), c.glyph) << std::hex << c.cp;
}

TEST(TextTable, KsSymbolsAsIconvDecodesThem) {
  std::map<uint32_t, int> expected_chars = expected_symbol_chars();
  int found = 0;
  for (int hi = 0xA1; hi <= 0xFE; ++hi) {
    for (int lo = 0xA1; lo <= 0xFE; ++lo) {
      KsCode code = static_cast<KsCode>(hi << 8 | lo);
      int expected = -1;
      if (hi != 0xA4 && (hi < 0xB0 || hi > 0xC8)) {
        auto it = expected_chars.find(decode_one(two_bytes(hi, lo), "EUC-KR"));
        if (it != expected_chars.end()) expected = it->second;
      }
      ASSERT_EQ(symbol_of_ks_code(code), expected) << std::hex << code;
      found += expected >= 0;
    }
  }
  EXPECT_EQ(static_cast<size_t>(found), euc_kr_symbols().size());
  EXPECT_EQ(symbol_of_ks_code(0xA3C1), 115);  // Ａ
  EXPECT_EQ(symbol_of_ks_code(0xA1A1), -1);   // ideographic space
}

}  // namespace
}  // namespace muntal
