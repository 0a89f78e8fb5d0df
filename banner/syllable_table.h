// The YM-Roman spellings of the 2350 Hangul syllables of KS X 1001, in code
// order, and the lookup from a canonical spelling to the syllable index.
#pragma once

#include <array>
#include <cstdint>

#include "base/ks_code.h"

namespace muntal {

// Entry i spells the syllable with KS code syllable_ks_code(i); followed by a
// null entry.
extern const char* const SyllableTable[kSyllableCount + 1];
// The length of each entry of SyllableTable, kSyllableCount of them.
extern const std::array<uint8_t, kSyllableCount> SyllableLengths;

// Index 0..2349 of the entry equal to `spelling` (exact, case-sensitive), or -1.
int16_t lookup_syllable(const char* spelling);

}  // namespace muntal
