// The YM-Roman spellings of the 2350 KS X 1001 Hangul syllables in code order
// (generated into syllable_spellings.inc by tools/make_syllable_table.py), and
// the lookup from a canonical spelling to the syllable index.
#include "banner/syllable_table.h"

#include "banner/spelling_index.h"

namespace muntal {

constexpr const char* SyllableTable[kSyllableCount + 1] = {
#include "banner/syllable_spellings.inc"
    nullptr,
};

namespace {

// 4096 slots keep the table under 60% full, so a lookup is about one compare.
constexpr SpellingIndex<4096> kSyllableIndex(SyllableTable, kSyllableCount);

}  // namespace

int16_t lookup_syllable(const char* spelling) {
  return static_cast<int16_t>(kSyllableIndex.find(spelling));
}

}  // namespace muntal
