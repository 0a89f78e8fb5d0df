// Every modern Hangul syllable (the 11172 of Unicode, U+AC00-U+D7A3) as a
// syllable index: the 2350 of KS X 1001 keep their index 0..2349 and their
// glyphs, the other 8822 follow as 2350..11171 in Unicode order.
#pragma once

#include <cstdint>

#include "base/ks_code.h"

namespace muntal {

inline constexpr int kInitialCount = 19;
inline constexpr int kVowelCount = 21;
inline constexpr int kFinalCount = 28;  // final 0 is none
inline constexpr int kModernSyllableCount = kInitialCount * kVowelCount * kFinalCount;  // 11172
inline constexpr int kOtherSyllableCount = kModernSyllableCount - kSyllableCount;       // 8822
inline constexpr uint32_t kFirstSyllableCodePoint = 0xAC00;

// The parts of a syllable, as Unicode numbers them (initial 0..18, vowel
// 0..20, final 0..27).
struct SyllableParts {
  int initial;
  int vowel;
  int final;
};

// Unicode's order of the syllables: the offset from U+AC00.
inline constexpr int syllable_offset_of(SyllableParts parts) {
  return (parts.initial * kVowelCount + parts.vowel) * kFinalCount + parts.final;
}
inline constexpr SyllableParts syllable_parts_of(int offset) {
  return {offset / (kVowelCount * kFinalCount), offset / kFinalCount % kVowelCount,
          offset % kFinalCount};
}

// Syllable index 0..11171 of the syllable U+AC00 + `offset`, or -1 when the
// offset is outside 0..11171.
int modern_syllable_index(int offset);

// Offset from U+AC00 of syllable index 0..11171, or -1 for any other index.
int modern_syllable_offset(int index);

// Syllable index of the syllable with this canonical YM-Roman spelling
// (initial, vowel and final as the syllable table spells them), or -1. For
// the spellings of the syllable table the same index as lookup_syllable.
int lookup_modern_syllable(const char* spelling);

// The canonical spelling of syllable index 0..11171 into `out` (at least 9
// bytes), NUL-terminated; false for any other index.
bool modern_syllable_spelling(int index, char* out);
// The same, giving the spelling's length, or -1 for any other index.
int spell_modern_syllable(int index, char* out);

// CP949 (Unified Hangul Code) adds to EUC-KR the 8822 syllables that KS X 1001
// lacks, in Unicode order, at lead bytes 0x81-0xC6: after leads 0x81-0xA0 the
// trail bytes 0x41-0x5A, 0x61-0x7A and 0x81-0xFE, after leads 0xA1-0xC6 those
// up to 0xA0 (the others are EUC-KR's). Syllable index 2350..11171 of such a
// code (lead byte high), or -1 for any other code.
int syllable_of_cp949_code(uint16_t code);

// The CP949 code of syllable index 2350..11171, or 0 for any other index.
uint16_t cp949_code_of_syllable(int index);

}  // namespace muntal
