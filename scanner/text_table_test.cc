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
#include "banner/modern_syllables.h"
#include "banner/syllable_table.h"
#include "banner/testing/iconv_check.h"

namespace muntal {
namespace {

// The one code point of `bytes`, or 0.
uint32_t decode_one(const std::string& bytes, const char* charset) {
  // An empty result and one of several code points both come back as 0, which lies outside every
  // range the callers test for, so a failed decode never passes as a character.
  std::vector<char32_t> cps = iconv_decode(bytes, charset);
  return cps.size() == 1 ? cps[0] : 0;
}

// The braces build the string from a list of two chars, so a zero byte is kept as a byte and the
// length stays 2. The CP949 walk depends on this when its trail byte is 0x00.
std::string two_bytes(int hi, int lo) {
  return {static_cast<char>(hi), static_cast<char>(lo)};
}

TEST(TextTable, SyllablesAreThoseOfKsX1001) {
  std::span<const uint16_t> table = hangul_syllable_code_points();
  ASSERT_EQ(table.size(), static_cast<size_t>(kSyllableCount));
  for (int i = 0; i < kSyllableCount; ++i) {
    // The code's high byte is the lead and its low byte the trail, so iconv gives the code point
    // independently of the generated table.
    KsCode code = syllable_ks_code(i);
    uint32_t cp = decode_one(two_bytes(code >> 8, code & 0xFF), "EUC-KR");
    // A missing or extra entry would shift all those after it, so the walk stops at the first
    // mismatch.
    ASSERT_EQ(table[static_cast<size_t>(i)], cp) << i;
    EXPECT_EQ(syllable_of_code_point(cp), i);
    // The unit the scanner sends is drawn with this syllable's glyph.
    EXPECT_EQ(lookup_syllable(SyllableTable[i]), i) << SyllableTable[i];
  }
  // The loop above shows that the 2350 are found. This count over a range wider than the Hangul
  // block shows that no other code point there is taken for one.
  int found = 0;
  for (uint32_t cp = 0xAB00; cp <= 0xD800; ++cp) found += syllable_of_code_point(cp) >= 0;
  EXPECT_EQ(found, kSyllableCount);
  EXPECT_EQ(syllable_of_code_point(0xB620), -1);  // not in KS X 1001
  EXPECT_EQ(syllable_of_code_point(0x41), -1);
  // The low 16 bits are 0xAC00, a real syllable, so a lookup that narrowed the code point to the
  // table's uint16_t would wrongly find it.
  EXPECT_EQ(syllable_of_code_point(0x1AC00), -1);
}

TEST(TextTable, LettersAreThoseOfKsX1001) {
  for (int n = 0; n < kLetterCount; ++n) {
    // With n from 0 to 93 the trail byte runs from 0xA1 to 0xFE, the whole of row 0xA4.
    uint32_t cp = decode_one(two_bytes(0xA4, 0xA1 + n), "EUC-KR");
    EXPECT_EQ(letter_of_code_point(cp), n) << n;
    const char* spelling = letter_spelling(n);
    // Letter 51 is KS 0xA4D4 (0xA1 + 51 = 0xD4), U+3164. Its slot in the spellings stays null, so
    // it must leave the loop before the spelling is looked up.
    if (n == 51) {
      EXPECT_EQ(spelling, nullptr);  // the filler
      continue;
    }
    ASSERT_NE(spelling, nullptr) << n;
    // The spelling must lead back to the code it was taken from, which ties the index to the
    // letter the font draws.
    EXPECT_EQ(lookup_jamo_code(spelling), letter_ks_code(n)) << spelling;
  }
  EXPECT_STREQ(letter_spelling(22), "ng");  // the first of "ng" and "0"
  // These are the neighbours of the range's two ends: 0x3131 + 94 is 0x318F, the first code point
  // past the last letter.
  EXPECT_EQ(letter_of_code_point(0x3130), -1);
  EXPECT_EQ(letter_of_code_point(0x318F), -1);
  EXPECT_EQ(letter_spelling(-1), nullptr);
  EXPECT_EQ(letter_spelling(kLetterCount), nullptr);
}

// Every non-ASCII character that stands for a symbol glyph, as iconv decodes it.
std::map<uint32_t, int> expected_symbol_chars() {
  std::map<uint32_t, int> expected;
  // Several charsets often give one glyph the same character, so a repeat is fine as long as the
  // glyph agrees. The first entry stays in the map when it does not.
  auto add = [&](uint32_t cp, int i, const std::string& what) {
    if (cp == 0) ADD_FAILURE() << what << " of glyph " << i << " does not decode";
    // This drops ASCII, which the symbol table leaves out, and also the 0 of a failed decode once
    // it has been reported.
    if (cp < 0x80) return;
    auto [it, inserted] = expected.emplace(cp, i);
    EXPECT_TRUE(inserted || it->second == i) << "U+" << std::hex << cp << " in two glyphs";
  };
  for (int i = 0; i < kSymbolCount; ++i) {
    // Row and cell count from 1, and adding 0xA0 to each gives the EUC-JP bytes: row 3, cell 33
    // becomes A3 C1, the fullwidth A.
    auto [row, cell] = symbol_row_cell(i);
    std::string euc_jp = two_bytes(0xA0 + row, 0xA0 + cell);
    add(decode_one(euc_jp, "EUC-JP"), i, "EUC-JP");
    // The Shift JIS code, by iconv too.
    std::string code = iconv_convert(euc_jp, "SHIFT_JIS", "EUC-JP").value_or("");
    EXPECT_EQ(code.size(), 2u) << i;
    add(decode_one(code, "SHIFT_JIS"), i, "SHIFT_JIS");
    // The two charsets decode some codes differently: the wave dash is U+301C in one and U+FF5E in
    // the other, and both must lead to glyph 29.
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
  // Copying into a map would hide a repeated code point, but the compile-time check that the table
  // is strictly ascending rules that out. Comparing whole maps then catches missing, extra and
  // wrong entries alike.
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
      // Row 0xA4 holds the letters and rows 0xB0 to 0xC8 the syllables, which have lookups of
      // their own. Here they keep the expected -1, so the symbol lookup must refuse them.
      if (hi != 0xA4 && (hi < 0xB0 || hi > 0xC8)) {
        // An unassigned code decodes to 0, which is never a key of the map, so it too expects -1.
        auto it = expected_chars.find(decode_one(two_bytes(hi, lo), "EUC-KR"));
        if (it != expected_chars.end()) expected = it->second;
      }
      ASSERT_EQ(symbol_of_ks_code(code), expected) << std::hex << code;
      found += expected >= 0;
    }
  }
  // Equal counts show that the table has no entry beyond those the walk reached.
  EXPECT_EQ(static_cast<size_t>(found), euc_kr_symbols().size());
  EXPECT_EQ(symbol_of_ks_code(0xA3C1), 115);  // Ａ
  EXPECT_EQ(symbol_of_ks_code(0xA1A1), -1);   // ideographic space
}

TEST(TextTable, EveryModernSyllableHasItsIndex) {
  for (int offset = 0; offset < kModernSyllableCount; ++offset) {
    uint32_t cp = 0xAC00 + static_cast<uint32_t>(offset);
    int index = modern_syllable_of_code_point(cp);
    // Getting the offset back from the index also proves that no two syllables share an index.
    ASSERT_EQ(modern_syllable_offset(index), offset);
    // The 2350 keep the index the UTF-8 reading has always given them.
    int ks = syllable_of_code_point(cp);
    // For a syllable outside KS X 1001 this compares -1 with -1 and proves nothing. The next line
    // covers that case by requiring an index of 2350 or more.
    ASSERT_EQ(ks >= 0 ? index : -1, ks) << offset;
    ASSERT_EQ(index >= kSyllableCount, ks < 0) << offset;
  }
  // The first two values lie just outside the block. The last one checks the clamp before the cast
  // to int: without it, 0xFFFFFFFF - 0xAC00 would turn into a negative offset.
  for (uint32_t cp : {0xABFFu, 0xD7A4u, 0x41u, 0x1AC00u, 0xFFFFFFFFu}) {
    EXPECT_EQ(modern_syllable_of_code_point(cp), -1) << std::hex << cp;
  }
}

// Every two-byte code from lead 0x81 on, as glibc's CP949 decodes it: the
// syllables outside the EUC-KR pairs are the extension's, and nothing else is.
TEST(TextTable, Cp949ExtensionAsIconvDecodesIt) {
  int found = 0;
  for (int hi = 0x81; hi <= 0xFE; ++hi) {
    for (int lo = 0x00; lo <= 0xFF; ++lo) {
      uint16_t code = static_cast<uint16_t>(hi << 8 | lo);
      int expected = -1;
      // CP949 decodes the EUC-KR pairs as well, so they are set apart by their bytes and must give
      // -1 from the extension lookup.
      bool euc_kr_pair = hi >= 0xA1 && lo >= 0xA1 && lo <= 0xFE;
      uint32_t cp = decode_one(two_bytes(hi, lo), "CP949");
      if (!euc_kr_pair && cp >= 0xAC00 && cp <= 0xD7A3) {
        expected = modern_syllable_of_code_point(cp);
        ASSERT_GE(expected, kSyllableCount) << std::hex << code;
      }
      ASSERT_EQ(syllable_of_cp949_code(code), expected) << std::hex << code;
      if (expected >= 0) {
        ++found;
        EXPECT_EQ(cp949_code_of_syllable(expected), code);
      }
    }
  }
  EXPECT_EQ(found, kOtherSyllableCount);
  // The same round trip from the index side, so that each of the other syllables is known to have
  // a code.
  for (int index = kSyllableCount; index < kModernSyllableCount; ++index) {
    ASSERT_EQ(syllable_of_cp949_code(cp949_code_of_syllable(index)), index) << index;
  }
  EXPECT_EQ(cp949_code_of_syllable(kSyllableCount), 0x8141);            // U+AC02
  EXPECT_EQ(cp949_code_of_syllable(kModernSyllableCount - 1), 0xC652);  // U+D7A3
  // Zero means no extension code, both for a KS X 1001 syllable and for an index past the end.
  EXPECT_EQ(cp949_code_of_syllable(0), 0);
  EXPECT_EQ(cp949_code_of_syllable(kModernSyllableCount), 0);
  EXPECT_EQ(syllable_of_cp949_code(0xB0A1), -1);  // EUC-KR's 가, read as EUC-KR
  EXPECT_EQ(syllable_of_cp949_code(0xC653), -1);  // past the last
}

// The stand-alone letter of each modern conjoining jamo, found by its
// spelling as a stand-alone letter.
TEST(TextTable, ConjoiningJamoStandAloneAsTheirLetters) {
  // Each list is in code point order, so a position is the offset from the first jamo of its kind.
  const char* const initials[19] = {"k",  "kk", "n", "t",  "tt", "r",  "m",  "p",  "pp", "s",
                                    "ss", "ng", "j", "jj", "ch", "kh", "th", "ph", "h"};
  const char* const vowels[21] = {"a",  "ae", "ya", "yae", "eo", "e",   "yeo",
                                  "ye", "o",  "wa", "wae", "oe", "yo",  "u",
                                  "wo", "we", "wi", "yu",  "eu", "eui", "i"};
  // Having no final has no jamo, so this list starts at final 1 and holds 27 entries where the
  // syllable arithmetic counts 28.
  const char* const finals[27] = {"k",  "kk", "ks", "n",   "nj",  "nh", "t",  "r",  "rk",
                                  "rm", "rp", "rs", "rth", "rph", "rh", "m",  "p",  "ps",
                                  "s",  "ss", "ng", "j",   "ch",  "kh", "th", "ph", "h"};
  auto letter_of = [](const char* spelling) { return letter_index_of(lookup_jamo_code(spelling)); };
  for (int i = 0; i < 19; ++i)
    EXPECT_EQ(letter_of_conjoining_jamo(0x1100 + i), letter_of(initials[i]));
  for (int v = 0; v < 21; ++v)
    EXPECT_EQ(letter_of_conjoining_jamo(0x1161 + v), letter_of(vowels[v]));
  for (int f = 0; f < 27; ++f)
    EXPECT_EQ(letter_of_conjoining_jamo(0x11A8 + f), letter_of(finals[f]));
  // Some old letters stand alone too; others have no letter of their own.
  EXPECT_EQ(letter_of_conjoining_jamo(0x1140), letter_index_of(lookup_jamo_code("z")));   // PANSIOS
  EXPECT_EQ(letter_of_conjoining_jamo(0x119E), letter_index_of(lookup_jamo_code("@")));   // ARAEA
  EXPECT_EQ(letter_of_conjoining_jamo(0x11A1), letter_index_of(lookup_jamo_code("@i")));  // ARAEA-I
  EXPECT_EQ(letter_of_conjoining_jamo(0x1113), -1);               // NIEUN-KIYEOK
  EXPECT_EQ(letter_of_conjoining_jamo(0x11FF), letter_of("nn"));  // SSANGNIEUN, a final
  EXPECT_EQ(letter_of_conjoining_jamo(0x11C3), -1);               // KIYEOK-RIEUL
  // The first two lie on either side of the 256 entries from U+1100. The third is already a
  // stand-alone letter, not a conjoining one.
  EXPECT_EQ(letter_of_conjoining_jamo(0x10FF), -1);
  EXPECT_EQ(letter_of_conjoining_jamo(0x1200), -1);
  EXPECT_EQ(letter_of_conjoining_jamo(0x3131), -1);
}

// Writes at most three bytes, so the code points must be below 0x10000. U+1112 becomes E1 84 92.
std::string utf8(std::initializer_list<uint32_t> cps) {
  std::string s;
  for (uint32_t cp : cps) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | cp >> 6);
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | cp >> 12);
      s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return s;
}

TEST(TextTable, ComposesConjoiningJamoAsNfcDoes) {
  struct Case {
    const char* what;
    std::string text;
    uint32_t syllable;  // 0: no composition
    // Bytes used up, not characters: three for each jamo or syllable, so an initial, vowel and
    // final make 9.
    int length;
  };
  // For U+1112 U+1161 U+11AB the parts are initial 18, vowel 0 and final 4, so the offset is (18 *
  // 21 + 0) * 28 + 4 = 10588 and the syllable U+D55C. A final that is cut short or old is left
  // unread, and the initial and vowel still compose with length 6.
  const Case cases[] = {
      {"initial vowel", utf8({0x1112, 0x1161}), 0xD558, 6},                // 하
      {"initial vowel final", utf8({0x1112, 0x1161, 0x11AB}), 0xD55C, 9},  // 한
      {"then the next initial", utf8({0x1112, 0x1161, 0x11AB, 0x1100}), 0xD55C, 9},
      {"outside KS X 1001", utf8({0x1104, 0x1169, 0x11B7}), 0xB620, 9},  // 똠
      {"last", utf8({0x1112, 0x1175, 0x11C2}), 0xD7A3, 9},               // 힣
      {"syllable and final", utf8({0xD558, 0x11AB}), 0xD55C, 6},         // 하 + ᆫ
      {"syllable with a final and one more", utf8({0xD55C, 0x11AB}), 0, 0},
      {"syllable alone", utf8({0xD558}), 0, 0},
      {"syllable and an initial", utf8({0xD558, 0x1100}), 0, 0},
      {"old final not taken", utf8({0x1112, 0x1161, 0x11C3}), 0xD558, 6},
      {"vowel then final left alone", utf8({0x1161, 0x11AB}), 0, 0},
      {"initial alone", utf8({0x1112}), 0, 0},
      {"initial and a letter", utf8({0x1112, 0x314F}), 0, 0},
      {"initial and an old vowel", utf8({0x1112, 0x1176}), 0, 0},
      {"old initial", utf8({0x1113, 0x1161}), 0, 0},
      {"fillers", utf8({0x115F, 0x1160}), 0, 0},
      {"initial and filler", utf8({0x1100, 0x1160}), 0, 0},
      {"final alone", utf8({0x11AB}), 0, 0},
      {"ASCII", "ka", 0, 0},
      {"cut vowel", utf8({0x1112, 0x1161}).substr(0, 5), 0, 0},
      {"cut final", utf8({0x1112, 0x1161, 0x11AB}).substr(0, 8), 0xD558, 6},
      {"empty", "", 0, 0},
  };
  for (const Case& c : cases) {
    ComposedSyllable got = compose_syllable(c.text.data(), static_cast<long>(c.text.size()));
    // A refusal must be index -1 with length 0, so a caller never skips bytes that were not
    // composed.
    int expected = c.syllable == 0 ? -1 : modern_syllable_of_code_point(c.syllable);
    EXPECT_EQ(got.index, expected) << c.what;
    EXPECT_EQ(got.length, c.syllable == 0 ? 0 : c.length) << c.what;
  }
}

TEST(TextTable, EveryModernSyllableComposes) {
  for (int offset = 0; offset < kModernSyllableCount; ++offset) {
    SyllableParts p = syllable_parts_of(offset);
    int index = modern_syllable_of_code_point(0xAC00 + static_cast<uint32_t>(offset));
    std::string jamo = utf8(
        {0x1100u + static_cast<uint32_t>(p.initial), 0x1161u + static_cast<uint32_t>(p.vowel)});
    // Final 1 is U+11A8, hence the base one below it. Final 0 adds nothing, since U+11A7 is not a
    // final.
    if (p.final != 0) jamo += utf8({0x11A7u + static_cast<uint32_t>(p.final)});
    ComposedSyllable got = compose_syllable(jamo.data(), static_cast<long>(jamo.size()));
    ASSERT_EQ(got.index, index) << offset;
    ASSERT_EQ(got.length, static_cast<int>(jamo.size())) << offset;
    if (p.final != 0) {
      // Taking the final off the offset gives the syllable of the same initial and vowel without
      // one, the only kind that accepts a following final. Both spellings must reach the same
      // index.
      std::string mixed = utf8({0xAC00u + static_cast<uint32_t>(offset - p.final),
                                0x11A7u + static_cast<uint32_t>(p.final)});
      got = compose_syllable(mixed.data(), static_cast<long>(mixed.size()));
      ASSERT_EQ(got.index, index) << offset;
      ASSERT_EQ(got.length, 6) << offset;
    }
  }
}

}  // namespace
}  // namespace muntal
