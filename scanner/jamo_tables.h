// The YM-Roman spelling tables: for every kind of jamo (initial, vowel, final,
// stand-alone letter) the accepted spellings in the order the parser tries them,
// and the canonical spellings of the modern jamo in the order of the Unicode
// Hangul syllables. The data stand here, as constants, so that the parsers'
// indexes of them are built by the compiler and cost nothing at start-up.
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
// match is also the longest one in that table. Row order and, within a row, the
// order of the spellings decide which match wins: longer spellings stand before
// their prefixes.
using JamoTable = std::span<const JamoEntry>;

inline constexpr std::array<JamoEntry, 18> InitialTable = {{
    {"ch", {}},
    {"kh", {}},
    {"th", {}},
    {"ph", {}},
    {"kk", {}},
    {"tt", {}},
    {"pp", {}},
    {"ss", {}},
    {"jj", {}},
    {"k", {"g"}},
    {"n", {}},
    {"t", {"d"}},
    {"r", {"l"}},
    {"m", {}},
    {"p", {"b"}},
    {"s", {}},
    {"j", {}},
    {"h", {}},
}};

inline constexpr std::array<JamoEntry, 8> ArchaicInitialTable = {{
    {"gn", {}},
    {"pt", {}},
    {"ps", {}},
    {"sk", {}},
    {"st", {}},
    {"sp", {}},
    {"sj", {}},
    {"z", {}},
}};

inline constexpr std::array<JamoEntry, 21> VowelTable = {{
    {"ae", {}},      {"eui", {}},     {"eo", {}}, {"eu", {}},     {"wae", {}}, {"wa", {}},
    {"oe", {"woe"}}, {"wo", {"weo"}}, {"we", {}}, {"wi", {"yi"}}, {"yae", {}}, {"yeo", {}},
    {"ya", {}},      {"ye", {}},      {"yo", {}}, {"yu", {}},     {"a", {}},   {"o", {}},
    {"u", {}},       {"i", {}},       {"e", {}},
}};

inline constexpr std::array<JamoEntry, 4> ArchaicVowelTable = {{
    {"yoi", {"yoe"}},
    {"yui", {"ywi"}},
    {"@i", {}},
    {"@", {}},
}};

inline constexpr std::array<JamoEntry, 13> FinalTable = {{
    {"ch", {}},
    {"kh", {}},
    {"th", {}},
    {"ph", {}},
    {"k", {"g"}},
    {"n", {}},
    {"t", {"d"}},
    {"l", {"r"}},
    {"m", {}},
    {"p", {"b"}},
    {"s", {}},
    {"j", {}},
    {"h", {}},
}};

inline constexpr std::array<JamoEntry, 14> ClusterFinalTable = {{
    {"lth", {"rth"}},
    {"lph", {"rph"}},
    {"ks", {"gs"}},
    {"nj", {}},
    {"nh", {}},
    {"lk", {"lg", "rk", "rg"}},
    {"lm", {"rm"}},
    {"lp", {"lb", "rp", "rb"}},
    {"ls", {"rs"}},
    {"lh", {"rh"}},
    {"ps", {"bs"}},
    {"ng", {}},
    {"kk", {}},
    {"ss", {}},
}};

inline constexpr std::array<JamoEntry, 4> ArchaicFinalTable = {{
    {"ns", {}},
    {"ms", {}},
    {"z", {}},
    {"ngs", {}},
}};
// All 94 stand-alone letters, modern and archaic, consulted whatever the
// archaic setting; their canonical spellings name the letter codes.
inline constexpr std::array<JamoEntry, 94> LetterTable = {{
    {"yoyae", {}},                   // 1
    {"yuyeo", {}},                   // 2
    {"ppng", {}},                    // 3
    {"00", {"ngng"}},                // 4
    {"phng", {}},                    // 5
    {"yoya", {}},                    // 6
    {"yuye", {}},                    // 7
    {"yae", {}},                     // 8
    {"yeo", {}},                     // 9
    {"wae", {}},                     // 10
    {"eui", {}},                     // 11
    {"rth", {"lth"}},                // 12
    {"rph", {"lph"}},                // 13
    {"rks", {"lks", "rgs", "lgs"}},  // 14
    {"rps", {"lps", "lbs", "rbs"}},  // 15
    {"mng", {}},                     // 16
    {"psk", {"bsk", "psg", "bsg"}},  // 17
    {"pst", {"bst", "psd", "bsd"}},  // 18
    {"pth", {"bth"}},                // 19
    {"png", {"bng"}},                // 20
    {"ngs", {}},                     // 21
    {"ngz", {}},                     // 22
    {"yoi", {"yoe"}},                // 23
    {"yui", {"ywi"}},                // 24
    {"kk", {}},                      // 25
    {"ks", {"gs"}},                  // 26
    {"nj", {}},                      // 27
    {"nh", {}},                      // 28
    {"tt", {}},                      // 29
    {"rk", {"lk", "lg", "rg"}},      // 30
    {"rm", {"lm"}},                  // 31
    {"rp", {"lp", "lb", "rb"}},      // 32
    {"rs", {"ls"}},                  // 33
    {"rh", {"lh"}},                  // 34
    {"pp", {}},                      // 35
    {"ps", {"bs"}},                  // 36
    {"ss", {}},                      // 37
    {"jj", {}},                      // 38
    {"ch", {}},                      // 39
    {"kh", {}},                      // 40
    {"th", {}},                      // 41
    {"ph", {}},                      // 42
    {"ng", {}},                      // 43
    {"ae", {}},                      // 44
    {"ya", {}},                      // 45
    {"eo", {}},                      // 46
    {"ye", {}},                      // 47
    {"wa", {}},                      // 48
    {"oe", {"woe"}},                 // 49
    {"yo", {}},                      // 50
    {"wo", {"weo"}},                 // 51
    {"we", {}},                      // 52
    {"wi", {"yi"}},                  // 53
    {"yu", {}},                      // 54
    {"eu", {}},                      // 55
    {"nn", {}},                      // 56
    {"nt", {"nd"}},                  // 57
    {"ns", {}},                      // 58
    {"nz", {}},                      // 59
    {"rt", {"lt", "ld", "rd"}},      // 60
    {"rz", {"lz"}},                  // 61
    {"rq", {"lq"}},                  // 62
    {"mp", {"mb"}},                  // 63
    {"ms", {}},                      // 64
    {"mz", {}},                      // 65
    {"pk", {"pg", "bk", "bg"}},      // 66
    {"pt", {"pd", "bt", "bd"}},      // 67
    {"pj", {"bj"}},                  // 68
    {"sk", {"sg"}},                  // 69
    {"sn", {}},                      // 70
    {"st", {"sd"}},                  // 71
    {"sp", {"sb"}},                  // 72
    {"sj", {}},                      // 73
    {"gn", {}},                      // 74
    {"hh", {"qq"}},                  // 75
    {"k", {"g"}},                    // 76
    {"n", {}},                       // 77
    {"t", {"d"}},                    // 78
    {"r", {"l"}},                    // 79
    {"m", {}},                       // 80
    {"p", {"b"}},                    // 81
    {"s", {}},                       // 82
    {"0", {}},                       // 83
    {"j", {}},                       // 84
    {"h", {}},                       // 85
    {"z", {}},                       // 86
    {"q", {}},                       // 87
    {"a", {}},                       // 88
    {"e", {}},                       // 89
    {"o", {}},                       // 90
    {"u", {}},                       // 91
    {"i", {}},                       // 92
    {"@i", {}},                      // 93
    {"@", {}},                       // 94
}};
// Seven stand-alone spellings with '_' that have no letter code; only with the
// archaic setting on.
inline constexpr std::array<JamoEntry, 7> ArchaicLetterTable = {{
    {"_ps", {}},
    {"_sp", {}},
    {"_p", {}},
    {"_s", {}},
    {"k_", {}},
    {"p_", {}},
    {"s_", {}},
}};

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
