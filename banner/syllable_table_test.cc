// Tests of the syllable table: every entry against the syllable glibc's iconv
// decodes from its KS code (EUC-KR), spelled with tables written here, and the
// indexed lookup against a plain walk of the table.
#include "banner/syllable_table.h"

#include "banner/spelling_index.h"
#include "banner/testing/iconv_check.h"
#include "banner/testing/jamo_spellings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace muntal {
namespace {

// The Unicode code point of each of the 2350 syllables, decoded by iconv(3)
// from its EUC-KR code; 0 where iconv fails.
const std::vector<char32_t>& iconv_syllables() {
  // The static local is filled on the first call and kept for the life of the program, so the
  // tests share one round of iconv decoding and the returned reference stays valid.
  static const std::vector<char32_t> cps = [] {
    std::vector<char32_t> out(kSyllableCount, 0);
    for (int i = 0; i < kSyllableCount; ++i) {
      KsCode code = syllable_ks_code(i);
      // EUC-KR puts the high byte first: index 0 has code 0xB0A1 and is passed as the two bytes B0
      // A1.
      std::vector<char32_t> decoded =
          iconv_decode({static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}, "EUC-KR");
      if (decoded.size() == 1) out[i] = decoded[0];
    }
    return out;
  }();
  return cps;
}

// Positions in Initials, Vowels and Finals. A final of 0 means the syllable has no closing
// consonant.
struct Parts {
  int initial, vowel, final;
};

// Unicode lays Hangul out as initial, then vowel, then final, with 21 * 28 = 588 syllables per
// initial. U+D55C is 10588 past 0xAC00: 10588 / 588 = 18, 378 % 21 = 0 and 10588 % 28 = 4, which
// spell() turns into "han". A code point below 0xAC00 can give negative parts, so check the range
// before indexing with them.
Parts decompose(char32_t cp) {
  int s = static_cast<int>(cp) - 0xAC00;
  return {s / 588, (s / 28) % 21, s % 28};
}

std::string spell(char32_t cp) {
  Parts p = decompose(cp);
  return std::string(Initials[p.initial]) + Vowels[p.vowel] + Finals[p.final];
}

// The reference answer for the index: a linear scan returning the first match. It relies on the
// null entry that ends the table to stop.
int walk_syllable(const char* spelling) {
  for (int i = 0; SyllableTable[i] != nullptr; ++i) {
    if (std::strcmp(SyllableTable[i], spelling) == 0) return i;
  }
  return -1;
}

TEST(SyllableTable, EveryEntrySpellsTheSyllableIconvDecodes) {
  ASSERT_EQ(SyllableTable[kSyllableCount], nullptr);
  const std::vector<char32_t>& cps = iconv_syllables();
  for (int i = 0; i < kSyllableCount; ++i) {
    // These are ASSERTs because spell() would index outside its tables for a failed decode, which
    // is stored as 0.
    ASSERT_GE(cps[i], 0xAC00u) << "iconv could not decode index " << i;
    ASSERT_LE(cps[i], 0xD7A3u) << i;
    if (i > 0) {
      // A strict increase also rules out two indices decoding to the same syllable.
      EXPECT_LT(cps[i - 1], cps[i]) << "code point order at " << i;
    }
    // Comparing a std::string with a null pointer is undefined, so a null entry has to end the
    // test here.
    ASSERT_NE(SyllableTable[i], nullptr) << i;
    EXPECT_EQ(SyllableTable[i], spell(cps[i])) << "index " << i;
  }
}

TEST(SyllableTable, SpellingsAreDistinctLowerCaseAndShort) {
  std::set<std::string> seen;
  for (int i = 0; i < kSyllableCount; ++i) {
    std::string s = SyllableTable[i];
    // FindsEveryEntry depends on this: the index keeps only the first of equal spellings, so a
    // repeated one would come back with the earlier position.
    EXPECT_TRUE(seen.insert(s).second) << s;
    EXPECT_GE(s.size(), 1u);
    EXPECT_LE(s.size(), 7u);
    for (char c : s) EXPECT_TRUE(c >= 'a' && c <= 'z') << s;
  }
}

TEST(SyllableTable, Samples) {
  struct Sample {
    int index;
    KsCode code;
    const char* spelling;
  };
  // Each lead byte covers 94 codes, A1 to FE. Index 171 is 94 + 77, so its lead byte is B0 + 1 and
  // its trail byte A1 + 77 = EE.
  const Sample samples[] = {
      {0, 0xB0A1, "ka"},      {1, 0xB0A2, "kak"},      {9, 0xB0AA, "kaps"},
      {89, 0xB0FA, "kwa"},    {171, 0xB1EE, "kka"},    {438, 0xB4DF, "talk"},
      {606, 0xB6CB, "ttong"}, {1111, 0xBBEE, "salm"},  {1275, 0xBDD6, "ssang"},
      {1353, 0xBEC6, "a"},    {1357, 0xBECA, "anh"},   {1403, 0xBEF8, "eops"},
      {1469, 0xBFDC, "oe"},   {1531, 0xC0BC, "eulph"}, {1542, 0xC0C7, "eui"},
      {1547, 0xC0CC, "i"},    {1798, 0xC3AD, "chya"},  {1945, 0xC4E2, "khwa"},
      {2210, 0xC7D1, "han"},  {152, 0xB1DB, "keul"},   {2212, 0xC7D3, "halth"},
      {2349, 0xC8FE, "hing"},
  };
  for (const Sample& s : samples) {
    EXPECT_EQ(syllable_ks_code(s.index), s.code) << s.spelling;
    EXPECT_STREQ(SyllableTable[s.index], s.spelling);
  }
}

TEST(SyllableTable, InitialGroupsStartWhereExpected) {
  struct Group {
    int initial, first, count;
  };
  const Group groups[] = {{0, 0, 171},     {1, 171, 120},   {2, 291, 141},   {3, 432, 128},
                          {4, 560, 86},    {5, 646, 127},   {6, 773, 129},   {7, 902, 129},
                          {8, 1031, 73},   {9, 1104, 163},  {10, 1267, 86},  {11, 1353, 208},
                          {12, 1561, 135}, {13, 1696, 82},  {14, 1778, 112}, {15, 1890, 107},
                          {16, 1997, 106}, {17, 2103, 105}, {18, 2208, 142}};
  const std::vector<char32_t>& cps = iconv_syllables();
  // Where the next group must begin. Group 1 covers 171 to 290, so group 2 has to start at 291;
  // this leaves no gap or overlap up to the final check against the table size.
  int next = 0;
  for (const Group& g : groups) {
    SCOPED_TRACE(Initials[g.initial]);
    EXPECT_EQ(g.first, next);
    for (int i = g.first; i < g.first + g.count; ++i) {
      ASSERT_EQ(decompose(cps[i]).initial, g.initial) << i;
    }
    next = g.first + g.count;
  }
  EXPECT_EQ(next, kSyllableCount);
}

TEST(LookupSyllable, FindsEveryEntry) {
  for (int i = 0; i < kSyllableCount; ++i) {
    ASSERT_EQ(lookup_syllable(SyllableTable[i]), i) << SyllableTable[i];
  }
}

TEST(LookupSyllable, SamplesAndMisses) {
  struct Case {
    std::string spelling;
    int index;
  };
  const std::vector<Case> cases = {
      {"ka", 0},
      {"hing", 2349},
      {"a", 1353},
      {"kka", 171},
      {"ssang", 1275},
      {"khwa", 1945},
      {"kwa", 89},
      {"han", 2210},
      {"keul", 152},
      {"ttom", -1},  // a Hangul syllable, but not one of KS X 1001's
      {"Ka", -1},
      {"KA", -1},
      {"", -1},
      {"ka ", -1},
      {" ka", -1},
      {"ca", -1},
      {"c", -1},
      {"k", -1},
      {"kal ", -1},
      {"hingg", -1},
      {"\xB0\xA1", -1},
      {"\xFF", -1},
      {std::string(7997, 'a'), -1},
  };
  for (const Case& c : cases) {
    // The text is cut so that a failure on the 7997-letter case stays readable.
    EXPECT_EQ(lookup_syllable(c.spelling.c_str()), c.index) << c.spelling.substr(0, 20);
  }
}

TEST(LookupSyllable, AgreesWithATableWalkOnNearMisses) {
  // Truncations, extensions, changed letters and capitals of every entry: the
  // index must give exactly what a walk of the table gives.
  std::vector<std::string> probes;
  for (int i = 0; i < kSyllableCount; ++i) {
    std::string s = SyllableTable[i];
    // Some truncations are entries themselves, as "kak" cut to "ka" is, so the probes are compared
    // with the walk and not with -1.
    for (size_t n = 0; n < s.size(); ++n) probes.push_back(s.substr(0, n));
    for (char c : std::string("aeghklnosuy")) probes.push_back(s + c);
    for (size_t n = 0; n < s.size(); ++n) {
      std::string t = s;
      // Flipping bit 0x20 turns a lower-case ASCII letter into its capital, as 'k' 0x6B becomes
      // 'K' 0x4B.
      t[n] = static_cast<char>(t[n] ^ 0x20);  // capital
      probes.push_back(t);
      t[n] = 'c';
      probes.push_back(t);
    }
  }
  for (const std::string& p : probes) {
    ASSERT_EQ(lookup_syllable(p.c_str()), walk_syllable(p.c_str())) << p;
  }
}

TEST(SpellingIndex, KeysOfEveryLengthAndDuplicates) {
  // Spellings up to the longest a key holds, one that is a prefix of another,
  // high bytes, and a later duplicate, which must not shadow the first entry.
  static constexpr const char* kSpellings[] = {"a",        "ab",       "abcdefgh", "abcdefg",
                                               "\xB0\xA1", "zzzzzzzz", "ab",       "b"};
  // Being constexpr, the index is built by the compiler, where a spelling over 8 bytes would stop
  // the build. "ab" stands at 1 and 6 and must be found at 1, while "abcdefghi" packs to length 9
  // and is rejected before a slot is read.
  static constexpr SpellingIndex<16> kIndex(kSpellings, 8);
  struct Case {
    const char* text;
    int position;
  };
  const Case cases[] = {
      {"a", 0},          {"ab", 1},        {"abcdefgh", 2}, {"abcdefg", 3}, {"\xB0\xA1", 4},
      {"zzzzzzzz", 5},   {"b", 7},         {"", -1},        {"abc", -1},    {"abcdefghi", -1},
      {"zzzzzzzzz", -1}, {"abcdefgH", -1}, {"\xB0", -1},    {"A", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(kIndex.find(c.text), c.position) << c.text;
}

}  // namespace
}  // namespace muntal
