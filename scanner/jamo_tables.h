// The YM-Roman spelling tables: for every kind of jamo (initial, vowel, final,
// stand-alone letter) the accepted spellings in the order the parser tries them,
// and the canonical spellings of the modern jamo in the order of the Unicode
// Hangul syllables. The parsers index them once, at first use, for their lookups.
#pragma once

#include <array>
#include <span>

namespace muntal {

// One letter: the spelling a match yields (`canonical`, also the first one tried)
// and up to three further accepted spellings, tried in order; absent ones are
// nullptr. Spellings are lower-case ASCII plus '@', '0' and '_', at most
// kMaxSpelling characters.
struct JamoEntry {
  const char* canonical;
  std::array<const char*, 3> alternates;
};

inline constexpr int kMaxSpelling = 5;

// A table is walked from its first row; the first row that matches wins. Within a
// table no row accepts a proper prefix of a later row's spelling, so the first
// match is also the longest one in that table.
using JamoTable = std::span<const JamoEntry>;

extern const std::array<JamoEntry, 18> InitialTable;
extern const std::array<JamoEntry, 8> ArchaicInitialTable;
extern const std::array<JamoEntry, 21> VowelTable;
extern const std::array<JamoEntry, 4> ArchaicVowelTable;
extern const std::array<JamoEntry, 13> FinalTable;
extern const std::array<JamoEntry, 14> ClusterFinalTable;
extern const std::array<JamoEntry, 4> ArchaicFinalTable;
// All 94 stand-alone letters, modern and archaic, consulted whatever the
// archaic setting; their canonical spellings name the letter codes.
extern const std::array<JamoEntry, 94> LetterTable;
// Seven stand-alone spellings with '_' that have no letter code; only with the
// archaic setting on.
extern const std::array<JamoEntry, 7> ArchaicLetterTable;

// The canonical spellings of the modern initials, vowels and finals, numbered as
// the Unicode Hangul syllables number them: the syllable of initial i, vowel v
// and final f is U+AC00 + (i * 21 + v) * 28 + f, and its YM-Roman spelling is
// the three spellings one after the other. The silent initial and the missing
// final are spelled "". Every canonical spelling of InitialTable, VowelTable,
// FinalTable and ClusterFinalTable stands here once; the syllable table's
// spellings are generated from these lists (tools/make_syllable_table.py).
inline constexpr int kSilentInitial = 11;  // ieung, silent before a vowel
inline constexpr std::array<const char*, 19> kSyllableInitials = {
    "k",  "kk", "n", "t",  "tt", "r",  "m",  "p",  "pp", "s",
    "ss", "",   "j", "jj", "ch", "kh", "th", "ph", "h",
};
inline constexpr std::array<const char*, 21> kSyllableVowels = {
    "a",  "ae", "ya", "yae", "eo", "e",  "yeo", "ye", "o",   "wa", "wae",
    "oe", "yo", "u",  "wo",  "we", "wi", "yu",  "eu", "eui", "i",
};
inline constexpr std::array<const char*, 28> kSyllableFinals = {
    "",    "k",  "kk", "ks", "n",  "nj", "nh", "t",  "l", "lk", "lm", "lp", "ls", "lth",
    "lph", "lh", "m",  "p",  "ps", "s",  "ss", "ng", "j", "ch", "kh", "th", "ph", "h",
};

}  // namespace muntal
