// The classic font as a Typeface, and the characters that the banner's
// tokens stand for, by which a typeface is asked for their glyphs.
#include "banner/classic_typeface.h"

#include <algorithm>
#include <array>

#include "banner/modern_syllables.h"

namespace muntal {

namespace {

// The JIS X 0208 character of each symbol glyph, as glibc's iconv decodes its
// row and cell (EUC-JP).
// clang-format off
constexpr char32_t kSymbolCodePointTable[kSymbolCount] = {
    0xFF0C, 0xFF0E, 0x30FB, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF01, 0x309B, 0x309C, 0x00B4, 0xFF40, 0x00A8,
    0xFF3E, 0xFFE3, 0xFF3F, 0x30FD, 0x30FE, 0x309D, 0x309E, 0x3003, 0x4EDD, 0x3005, 0x3006, 0x3007,
    0x30FC, 0x2015, 0x2010, 0xFF0F, 0xFF3C, 0x301C, 0x2016, 0xFF5C, 0x2026, 0x2025, 0x2018, 0x2019,
    0x201C, 0x201D, 0xFF08, 0xFF09, 0x3014, 0x3015, 0xFF3B, 0xFF3D, 0xFF5B, 0xFF5D, 0x3008, 0x3009,
    0x300A, 0x300B, 0x300C, 0x300D, 0x300E, 0x300F, 0x3010, 0x3011, 0xFF0B, 0x2212, 0x00B1, 0x00D7,
    0x00F7, 0xFF1D, 0x2260, 0xFF1C, 0xFF1E, 0x2266, 0x2267, 0x221E, 0x2234, 0x2642, 0x2640, 0x00B0,
    0x2032, 0x2033, 0x2103, 0xFFE5, 0xFF04, 0x00A2, 0x00A3, 0xFF05, 0xFF03, 0xFF06, 0xFF0A, 0xFF20,
    0x00A7, 0x2606, 0x2605, 0x25CB, 0x25CF, 0x25CE, 0x25C7, 0x25C6, 0x25A1, 0x25A0, 0x25B3, 0x25B2,
    0x25BD, 0x25BC, 0x203B, 0x3012, 0x2192, 0x2190, 0x2191, 0x2193, 0x3013, 0xFF10, 0xFF11, 0xFF12,
    0xFF13, 0xFF14, 0xFF15, 0xFF16, 0xFF17, 0xFF18, 0xFF19, 0xFF21, 0xFF22, 0xFF23, 0xFF24, 0xFF25,
    0xFF26, 0xFF27, 0xFF28, 0xFF29, 0xFF2A, 0xFF2B, 0xFF2C, 0xFF2D, 0xFF2E, 0xFF2F, 0xFF30, 0xFF31,
    0xFF32, 0xFF33, 0xFF34, 0xFF35, 0xFF36, 0xFF37, 0xFF38, 0xFF39, 0xFF3A, 0xFF41, 0xFF42, 0xFF43,
    0xFF44, 0xFF45, 0xFF46, 0xFF47, 0xFF48, 0xFF49, 0xFF4A, 0xFF4B, 0xFF4C, 0xFF4D, 0xFF4E, 0xFF4F,
    0xFF50, 0xFF51, 0xFF52, 0xFF53, 0xFF54, 0xFF55, 0xFF56, 0xFF57, 0xFF58, 0xFF59, 0xFF5A,
};
// clang-format on

struct CodePointGlyph {
  char32_t code_point;
  // Position in kSymbolCodePointTable and SymbolKeyTable, not a glyph number; find() converts it
  // with symbol_glyph().
  int16_t symbol;
};

// The symbols by code point, both their JIS X 0208 characters and the ASCII
// characters of their keys, sorted; the first symbol wins, as the keys'
// lookup gives it.
struct SymbolsByCodePoint {
  // Each symbol adds at most two entries, its table character and its ASCII key, so the array
  // cannot overflow. Only the first `size` entries are meaningful; the rest stay zero and must be
  // kept out of the sort and the search.
  std::array<CodePointGlyph, 2 * kSymbolCount> entries{};
  int size = 0;
};

SymbolsByCodePoint make_symbols_by_code_point() {
  SymbolsByCodePoint t;
  auto add = [&t](char32_t cp, int symbol) {
    for (int i = 0; i < t.size; ++i) {
      // Keeps the earlier symbol when a code point comes up again. The scan is linear, but find()
      // builds the table only once.
      if (t.entries[static_cast<size_t>(i)].code_point == cp) return;
    }
    t.entries[static_cast<size_t>(t.size++)] = {cp, static_cast<int16_t>(symbol)};
  };
  for (int i = 0; i < kSymbolCount; ++i) add(kSymbolCodePointTable[i], i);
  // The table's characters all lie above 0x7F, so these ASCII keys can repeat only one another,
  // never an entry of the first loop.
  for (int i = 0; i < kSymbolCount; ++i) {
    // Unsigned, so that the lead byte of a multi-byte key compares as 0x80 or more and is skipped
    // even where char is signed.
    auto key = static_cast<unsigned char>(SymbolKeyTable[i][0]);
    if (key < 0x80 && SymbolKeyTable[i][1] == '\0') add(key, i);
  }
  // The binary search in find() relies on this order. Sorting the unused zero entries too would
  // move them to the front, inside the searched range.
  std::sort(
      t.entries.begin(), t.entries.begin() + t.size,
      [](const CodePointGlyph& a, const CodePointGlyph& b) { return a.code_point < b.code_point; });
  return t;
}

constexpr char32_t kFirstLetterCodePoint = 0x3131;

}  // namespace

const ClassicTypeface& classic_typeface() {
  static const ClassicTypeface typeface;
  return typeface;
}

// Syllables and letters are resolved by arithmetic on their ranges; any other character goes to a
// binary search of the symbols, which gives kNoGlyph when there is no match.
GlyphId ClassicTypeface::find(char32_t code_point) const {
  static const SymbolsByCodePoint kSymbols = make_symbols_by_code_point();
  if (code_point >= kFirstSyllableCodePoint &&
      code_point < kFirstSyllableCodePoint + kModernSyllableCount) {
    int index = modern_syllable_index(static_cast<int>(code_point - kFirstSyllableCodePoint));
    return glyph_number(syllable_glyph(index));
  }
  if (code_point >= kFirstLetterCodePoint && code_point < kFirstLetterCodePoint + kLetterCount) {
    // The letters' glyph numbers start at 0 and follow code point order: 0x3134 gives glyph 3.
    return static_cast<GlyphId>(code_point - kFirstLetterCodePoint);
  }
  const CodePointGlyph* begin = kSymbols.entries.data();
  const CodePointGlyph* end = begin + kSymbols.size;
  const CodePointGlyph* found =
      std::lower_bound(begin, end, code_point,
                       [](const CodePointGlyph& e, char32_t cp) { return e.code_point < cp; });
  // lower_bound stops at the first entry not below code_point, which may be a larger one or the
  // end.
  if (found == end || found->code_point != code_point) return kNoGlyph;
  return glyph_number(symbol_glyph(found->symbol));
}

char32_t syllable_code_point(int index) {
  return kFirstSyllableCodePoint + static_cast<char32_t>(modern_syllable_offset(index));
}

char32_t letter_code_point(KsCode code) {
  return kFirstLetterCodePoint + static_cast<char32_t>(letter_index_of(code));
}

// `symbol` is not checked and must be from 0 to kSymbolCount - 1.
char32_t symbol_glyph_code_point(int symbol) {
  return kSymbolCodePointTable[symbol];
}

// Prefers the ASCII key to the table's character: a symbol whose key is the single byte "A" gives
// 0x41 here, while symbol_glyph_code_point() still gives its table entry. find() maps both forms
// to a symbol.
char32_t symbol_code_point(int symbol) {
  auto key = static_cast<unsigned char>(SymbolKeyTable[symbol][0]);
  if (key < 0x80 && SymbolKeyTable[symbol][1] == '\0') return key;
  return kSymbolCodePointTable[symbol];
}

}  // namespace muntal
