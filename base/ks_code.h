// KS X 1001 code arithmetic: syllable index <-> two-byte code, letter codes.
#pragma once

#include <cstdint>

namespace muntal {

inline constexpr int kSyllableCount = 2350;
inline constexpr int kLetterCount = 94;
inline constexpr int kCellsPerRow = 94;

// Two-byte KS code, first byte high.
using KsCode = uint16_t;

inline constexpr KsCode syllable_ks_code(int index) {
  return static_cast<KsCode>(((0xB0 + index / kCellsPerRow) << 8) | (0xA1 + index % kCellsPerRow));
}

// Index 0..2349 of a syllable code, or -1 when the code is outside 0xB0A1-0xC8FE.
inline constexpr int syllable_index_of(KsCode code) {
  int hi = code >> 8, lo = code & 0xFF;
  if (hi < 0xB0 || hi > 0xC8 || lo < 0xA1 || lo > 0xFE) return -1;
  return (hi - 0xB0) * kCellsPerRow + (lo - 0xA1);
}

inline constexpr KsCode letter_ks_code(int index) {
  return static_cast<KsCode>(0xA4A1 + index);
}

// Letter index 0..93 from the second byte of a letter code (the first is 0xA4).
inline constexpr int letter_index_of(KsCode code) {
  return (code & 0xFF) - 0xA1;
}

}  // namespace muntal
