// The YM-Roman spellings of the 2350 KS X 1001 Hangul syllables in code order
// (generated into syllable_spellings.inc by tools/make_syllable_table.py), and
// the lookup from a canonical spelling to the syllable index.
#include "banner/syllable_table.h"

#include <cstddef>

#include "banner/spelling_index.h"

namespace muntal {

constexpr const char* SyllableTable[kSyllableCount + 1] = {
#include "banner/syllable_spellings.inc"
    nullptr,
};

constexpr std::array<uint8_t, kSyllableCount> SyllableLengths = [] {
  std::array<uint8_t, kSyllableCount> lengths{};
  for (int i = 0; i < kSyllableCount; ++i) {
    size_t n = 0;
    while (SyllableTable[i][n] != '\0') ++n;
    lengths[static_cast<size_t>(i)] = static_cast<uint8_t>(n);
  }
  return lengths;
}();

namespace {

// 4096 slots keep the table under 60% full, so a lookup is about one compare.
constexpr SpellingIndex<4096> kSyllableIndex(SyllableTable, kSyllableCount);

}  // namespace

int16_t lookup_syllable(const char* spelling) {
  return static_cast<int16_t>(kSyllableIndex.find(spelling));
}

}  // namespace muntal
