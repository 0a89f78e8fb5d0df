// The index of every modern syllable: the 2350 of KS X 1001 where glibc's iconv
// puts them (EUC-KR), the rest after them in Unicode order, and the spellings
// of all 11172 spelled from tables written here.
#include "banner/modern_syllables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "banner/syllable_table.h"
#include "banner/testing/iconv_check.h"
#include "banner/testing/jamo_spellings.h"

namespace muntal {
namespace {

std::string spell_offset(int offset) {
  int i = offset / 588, v = offset / 28 % 21, f = offset % 28;
  return std::string(Initials[i]) + Vowels[v] + Finals[f];
}

TEST(ModernSyllables, KsSyllablesKeepTheirIndex) {
  for (int i = 0; i < kSyllableCount; ++i) {
    KsCode code = syllable_ks_code(i);
    std::vector<char32_t> cps =
        iconv_decode({static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}, "EUC-KR");
    ASSERT_EQ(cps.size(), 1u) << i;
    int offset = static_cast<int>(cps[0]) - 0xAC00;
    ASSERT_EQ(modern_syllable_offset(i), offset) << i;
    ASSERT_EQ(modern_syllable_index(offset), i) << i;
  }
}

TEST(ModernSyllables, TheOthersFollowInUnicodeOrder) {
  std::set<int> seen;
  int previous = -1;
  for (int index = kSyllableCount; index < kModernSyllableCount; ++index) {
    int offset = modern_syllable_offset(index);
    ASSERT_GT(offset, previous) << index;
    previous = offset;
    EXPECT_EQ(modern_syllable_index(offset), index);
    seen.insert(offset);
  }
  for (int i = 0; i < kSyllableCount; ++i) seen.insert(modern_syllable_offset(i));
  EXPECT_EQ(seen.size(), static_cast<size_t>(kModernSyllableCount));
  // The first ones outside KS X 1001: U+AC02 and U+AC03.
  EXPECT_EQ(modern_syllable_offset(kSyllableCount), 2);
  EXPECT_EQ(modern_syllable_offset(kSyllableCount + 1), 3);
  EXPECT_EQ(modern_syllable_offset(kModernSyllableCount - 1), 0xD7A3 - 0xAC00);
  for (int bad : {-1, kModernSyllableCount, 40000}) {
    EXPECT_EQ(modern_syllable_offset(bad), -1);
    EXPECT_EQ(modern_syllable_index(bad), -1);
  }
}

TEST(ModernSyllables, EverySpellingLooksUpItsSyllable) {
  char buffer[16];
  for (int offset = 0; offset < kModernSyllableCount; ++offset) {
    int index = modern_syllable_index(offset);
    std::string spelling = spell_offset(offset);
    ASSERT_EQ(lookup_modern_syllable(spelling.c_str()), index) << spelling;
    ASSERT_TRUE(modern_syllable_spelling(index, buffer));
    ASSERT_EQ(buffer, spelling);
    // Exactly the 9 bytes promised, on the heap, where the sanitizer sees
    // a store past them.
    std::vector<char> nine(9);
    ASSERT_EQ(spell_modern_syllable(index, nine.data()), static_cast<int>(spelling.size()));
    ASSERT_EQ(std::string(nine.data()), spelling);
    if (index < kSyllableCount) {
      ASSERT_EQ(lookup_syllable(spelling.c_str()), index) << spelling;
    }
  }
  EXPECT_FALSE(modern_syllable_spelling(kModernSyllableCount, buffer));
  EXPECT_EQ(spell_modern_syllable(-1, buffer), -1);
}

TEST(ModernSyllables, LookupSamplesAndMisses) {
  struct Case {
    std::string spelling;
    int offset;  // -1: no syllable
  };
  const std::vector<Case> cases = {
      {"ttom", 0xB620 - 0xAC00},      // 똠
      {"haeh", 0xD58F - 0xAC00},      // 햏
      {"kkwaelth", 0xAF71 - 0xAC00},  // the longest spelling
      {"ka", 0},
      {"hih", 0xD7A3 - 0xAC00},
      {"a", 0xC544 - 0xAC00},
      {"", -1},
      {"k", -1},
      {"kal ", -1},
      {"Ka", -1},
      {"kar", -1},   // r is an initial's spelling only
      {"nga", -1},   // and ng a final's
      {"kaka", -1},  // two syllables
      {"kxa", -1},
      {"kkwaelthh", -1},
      {std::string(7997, 'a'), -1},
  };
  for (const Case& c : cases) {
    int expected = c.offset < 0 ? -1 : modern_syllable_index(c.offset);
    EXPECT_EQ(lookup_modern_syllable(c.spelling.c_str()), expected) << c.spelling.substr(0, 20);
  }
}

}  // namespace
}  // namespace muntal
