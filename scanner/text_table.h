// What a character of UTF-8 or EUC-KR text stands for among the banner's
// glyphs: one of the 2350 Hangul syllables of KS X 1001, one of the 94 Hangul
// letters, or one of the 167 symbol glyphs. The tables behind these lookups are
// generated from glibc's iconv by tools/make_text_tables.py.
#pragma once

#include <cstdint>
#include <span>

#include "base/ks_code.h"

namespace muntal {

// A character that stands for a symbol glyph.
struct SymbolChar {
  uint32_t code_point;
  uint8_t glyph;  // index 0..166 into SymbolKeyTable
};

// A KS X 1001 symbol that stands for a symbol glyph.
struct EucKrSymbol {
  KsCode ks_code;
  uint8_t glyph;
};

// Index 0..2349 of the syllable (KS X 1001 order), or -1 when the code point
// is not one of them.
int syllable_of_code_point(uint32_t code_point);

// Index 0..2349 of the syllable of initial `initial` (0..18), vowel `vowel`
// (0..20) and final `final` (0..27, 0 none), numbered as the Unicode Hangul
// syllables number them (kSyllableInitials and its kin, scanner/jamo_tables.h),
// or -1 when KS X 1001 does not have it. Out of range gives -1 as well.
int syllable_of_jamo(int initial, int vowel, int final);

// Letter index 0..93 (KS code 0xA4A1 + index) of a Hangul compatibility letter
// U+3131-U+318E, or -1.
int letter_of_code_point(uint32_t code_point);

// Symbol glyph index 0..166 that the character stands for, or -1. ASCII is
// not in the table: its bytes are their own keys.
int symbol_of_code_point(uint32_t code_point);

// Symbol glyph index 0..166 that a KS X 1001 symbol stands for, or -1.
int symbol_of_ks_code(KsCode code);

// The canonical spelling of letter `index` (the first in JamoCodeTable with its
// code), or nullptr for the filler, which has none.
const char* letter_spelling(int index);

// The whole tables, sorted by their first field, for the tests.
std::span<const uint16_t> hangul_syllable_code_points();
std::span<const SymbolChar> symbol_chars();
std::span<const EucKrSymbol> euc_kr_symbols();

}  // namespace muntal
