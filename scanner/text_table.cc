// The character lookups for UTF-8 and EUC-KR text: binary searches over the
// generated tables, and the canonical letter spellings taken once from the
// font's letter table.
#include "scanner/text_table.h"

#include <algorithm>
#include <array>

#include "banner/font.h"
#include "banner/modern_syllables.h"
#include "base/text.h"

namespace muntal {

namespace {

#include "scanner/text_tables.inc"

constexpr uint32_t kFirstLetter = 0x3131;  // U+3131 is KS 0xA4A1, and so on in order

template <typename T, size_t N>
constexpr bool strictly_ascending(const T (&table)[N], auto key) {
  for (size_t i = 1; i < N; ++i) {
    if (!(key(table[i - 1]) < key(table[i]))) return false;
  }
  return true;
}

static_assert(strictly_ascending(HangulSyllableTable, [](uint16_t cp) { return cp; }));
static_assert(strictly_ascending(SymbolCharTable,
                                 [](const SymbolChar& s) { return s.code_point; }));
static_assert(strictly_ascending(EucKrSymbolTable, [](const EucKrSymbol& s) { return s.ks_code; }));

// The syllables of one initial and vowel: the index of the first of them, and
// one bit per final (bit f) that KS X 1001 has. Since the table is in code
// point order, a syllable's index is the first one's plus the count of the
// finals before its own.
struct JamoRow {
  int16_t first = -1;
  uint32_t finals = 0;
};

constexpr int kVowels = 21;
constexpr int kFinals = 28;
constexpr int kJamoRows = 19 * kVowels;

constexpr std::array<JamoRow, kJamoRows> kJamoRowTable = [] {
  std::array<JamoRow, kJamoRows> rows{};
  for (int i = 0; i < kSyllableCount; ++i) {
    int s = HangulSyllableTable[i] - 0xAC00;
    JamoRow& row = rows[static_cast<size_t>(s / kFinals)];
    if (row.first < 0) row.first = static_cast<int16_t>(i);
    row.finals |= uint32_t{1} << (s % kFinals);
  }
  return rows;
}();

// Conjoining jamo that compose: the modern initials, vowels and finals.
constexpr uint32_t kFirstInitialJamo = 0x1100;
constexpr uint32_t kFirstVowelJamo = 0x1161;
constexpr uint32_t kFirstFinalJamo = 0x11A8;  // final 1
constexpr uint32_t kFirstConjoiningJamo = 0x1100;
constexpr uint32_t kConjoiningJamoCount = 0x100;

// The code point of the UTF-8 character at `text` and its length; length 0
// when there is none.
struct Decoded {
  uint32_t code_point = 0;
  int length = 0;
};

Decoded decode_at(const char* text, long available) {
  Decoded d;
  if (available <= 0) return d;
  d.length = utf8_sequence_length(text, available);
  if (d.length > 0) d.code_point = utf8_decode(text, d.length);
  return d;
}

}  // namespace

int modern_syllable_of_code_point(uint32_t code_point) {
  if (code_point < kFirstSyllableCodePoint) return -1;
  return modern_syllable_index(static_cast<int>(
      std::min<uint32_t>(code_point - kFirstSyllableCodePoint, kModernSyllableCount)));
}

int letter_of_conjoining_jamo(uint32_t code_point) {
  if (code_point < kFirstConjoiningJamo ||
      code_point >= kFirstConjoiningJamo + kConjoiningJamoCount) {
    return -1;
  }
  return ConjoiningLetterTable[code_point - kFirstConjoiningJamo];
}

ComposedSyllable compose_syllable(const char* text, long available) {
  ComposedSyllable none;
  Decoded first = decode_at(text, available);
  if (first.length == 0) return none;
  int offset = -1;
  int length = first.length;
  if (first.code_point >= kFirstInitialJamo &&
      first.code_point < kFirstInitialJamo + kInitialCount) {
    Decoded vowel = decode_at(text + length, available - length);
    if (vowel.length == 0 || vowel.code_point < kFirstVowelJamo ||
        vowel.code_point >= kFirstVowelJamo + kVowelCount) {
      return none;
    }
    offset = syllable_offset_of({static_cast<int>(first.code_point - kFirstInitialJamo),
                                 static_cast<int>(vowel.code_point - kFirstVowelJamo), 0});
    length += vowel.length;
  } else if (first.code_point >= kFirstSyllableCodePoint &&
             first.code_point < kFirstSyllableCodePoint + kModernSyllableCount &&
             (first.code_point - kFirstSyllableCodePoint) % kFinalCount == 0) {
    offset = static_cast<int>(first.code_point - kFirstSyllableCodePoint);
  } else {
    return none;
  }
  Decoded final = decode_at(text + length, available - length);
  bool has_final = final.length > 0 && final.code_point >= kFirstFinalJamo &&
                   final.code_point < kFirstFinalJamo + kFinalCount - 1;
  if (has_final) {
    offset += static_cast<int>(final.code_point - kFirstFinalJamo) + 1;
    length += final.length;
  } else if (first.code_point >= kFirstSyllableCodePoint) {
    return none;  // a syllable alone is no composition
  }
  return {modern_syllable_index(offset), length};
}

constexpr std::array<int16_t, kJamoCombinations> SyllableOfJamoTable = [] {
  std::array<int16_t, kJamoCombinations> table{};
  table.fill(-1);
  for (int i = 0; i < kSyllableCount; ++i) {
    table[static_cast<size_t>(HangulSyllableTable[i] - 0xAC00)] = static_cast<int16_t>(i);
  }
  return table;
}();

int syllable_of_jamo(int initial, int vowel, int final) {
  if (initial < 0 || initial >= 19 || vowel < 0 || vowel >= kVowels || final < 0 ||
      final >= kFinals) {
    return -1;
  }
  const JamoRow& row = kJamoRowTable[static_cast<size_t>(initial * kVowels + vowel)];
  uint32_t bit = uint32_t{1} << final;
  if ((row.finals & bit) == 0) return -1;
  // The finals before this one, counted without a call into the runtime
  // library (a build for any x86-64 has no population count instruction).
  uint32_t x = row.finals & (bit - 1);
  x = x - (x >> 1 & 0x55555555u);
  x = (x & 0x33333333u) + (x >> 2 & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return row.first + static_cast<int>(x * 0x01010101u >> 24);
}

int syllable_of_code_point(uint32_t code_point) {
  if (code_point < HangulSyllableTable[0] || code_point > HangulSyllableTable[kSyllableCount - 1]) {
    return -1;
  }
  const uint16_t* end = HangulSyllableTable + kSyllableCount;
  const uint16_t* it = std::lower_bound(HangulSyllableTable, end, code_point);
  if (it == end || *it != code_point) return -1;
  return static_cast<int>(it - HangulSyllableTable);
}

int letter_of_code_point(uint32_t code_point) {
  if (code_point < kFirstLetter || code_point >= kFirstLetter + kLetterCount) return -1;
  return static_cast<int>(code_point - kFirstLetter);
}

int symbol_of_code_point(uint32_t code_point) {
  const SymbolChar* end = std::end(SymbolCharTable);
  const SymbolChar* it =
      std::lower_bound(std::begin(SymbolCharTable), end, code_point,
                       [](const SymbolChar& s, uint32_t cp) { return s.code_point < cp; });
  if (it == end || it->code_point != code_point) return -1;
  return it->glyph;
}

int symbol_of_ks_code(KsCode code) {
  const EucKrSymbol* end = std::end(EucKrSymbolTable);
  const EucKrSymbol* it =
      std::lower_bound(std::begin(EucKrSymbolTable), end, code,
                       [](const EucKrSymbol& s, KsCode c) { return s.ks_code < c; });
  if (it == end || it->ks_code != code) return -1;
  return it->glyph;
}

const char* letter_spelling(int index) {
  // The first spelling of each code, as a walk of the table meets them.
  static const std::array<const char*, kLetterCount> spellings = [] {
    std::array<const char*, kLetterCount> s{};
    for (const JamoCodeEntry* e = JamoCodeTable; e->spelling != nullptr; ++e) {
      int n = static_cast<unsigned char>(e->ks_code[1]) - 0xA1;
      if (n >= 0 && n < kLetterCount && s[static_cast<size_t>(n)] == nullptr) {
        s[static_cast<size_t>(n)] = e->spelling;
      }
    }
    return s;
  }();
  if (index < 0 || index >= kLetterCount) return nullptr;
  return spellings[static_cast<size_t>(index)];
}

std::span<const uint16_t> hangul_syllable_code_points() {
  return HangulSyllableTable;
}

std::span<const SymbolChar> symbol_chars() {
  return SymbolCharTable;
}

std::span<const EucKrSymbol> euc_kr_symbols() {
  return EucKrSymbolTable;
}

}  // namespace muntal
