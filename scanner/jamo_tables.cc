// The spelling tables' data. Row order and, within a row, the order of the
// spellings decide which match wins: longer spellings stand before their prefixes.
#include "scanner/jamo_tables.h"

namespace muntal {

// Holds, as constant arrays, the romanized spellings accepted for each part of a syllable and for
// letters standing alone, and what each one turns into. A match on any spelling of a row yields
// the row's first string, so variants collapse: an initial "g" comes out as "k" and an initial "l"
// as "r". Doubled and aspirated rows stand before the plain ones, so "kka" gives "kk" and leaves
// "a". The array sizes are written out: a missing row still compiles and leaves a null canonical
// at the end, while a surplus one does not compile.
const std::array<JamoEntry, 18> InitialTable = {{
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

// No spelling here begins another, so order within this table does not change a match. Across
// tables it is different: InitialTable's "p" also matches the start of "pt" and "ps", and its "g"
// the start of "gn", so the longest-first rule holds for one table at a time.
const std::array<JamoEntry, 8> ArchaicInitialTable = {{
    {"gn", {}},
    {"pt", {}},
    {"ps", {}},
    {"sk", {}},
    {"st", {}},
    {"sp", {}},
    {"sj", {}},
    {"z", {}},
}};

// Alternates count in the ordering too. "woe" belongs to the "oe" row, which must precede "wo", or
// "woe" would match as "wo" and leave an "e"; likewise "weo" yields "wo" only because that row
// precedes "we". The single letters come last, since "a", "o" and "e" begin earlier spellings.
const std::array<JamoEntry, 21> VowelTable = {{
    {"ae", {}},      {"eui", {}},     {"eo", {}}, {"eu", {}},     {"wae", {}}, {"wa", {}},
    {"oe", {"woe"}}, {"wo", {"weo"}}, {"we", {}}, {"wi", {"yi"}}, {"yae", {}}, {"yeo", {}},
    {"ya", {}},      {"ye", {}},      {"yo", {}}, {"yu", {}},     {"a", {}},   {"o", {}},
    {"u", {}},       {"i", {}},       {"e", {}},
}};

// "@i" must precede "@", or the "i" would be left unread. "yoi" and "yui" extend VowelTable's "yo"
// and "yu", which no order within this table can settle.
const std::array<JamoEntry, 4> ArchaicVowelTable = {{
    {"yoi", {"yoe"}},
    {"yui", {"ywi"}},
    {"@i", {}},
    {"@", {}},
}};

// The liquid is canonical as "l" here but as "r" in InitialTable, so the same typed letter yields
// a different spelling by position. The 13 rows here and the 14 of ClusterFinalTable together make
// up the 27 non-empty entries of kSyllableFinals.
const std::array<JamoEntry, 13> FinalTable = {{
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

// "lph" and "rph" must come before the "lp" row: with the two swapped, "lph" would match as "lp"
// and leave the "h".
const std::array<JamoEntry, 14> ClusterFinalTable = {{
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

// "ngs" begins with "ng", a row of ClusterFinalTable, so the order inside this table does not
// decide between those two.
const std::array<JamoEntry, 4> ArchaicFinalTable = {{
    {"ns", {}},
    {"ms", {}},
    {"z", {}},
    {"ngs", {}},
}};

// Clusters with a liquid are canonical with "r" here, unlike the finals: a lone "lg" yields "rk",
// a final one "lk". LineScanner::emit_letter looks up the code by the spelling it is given, so
// changing a canonical string affects that lookup as well as the output. "lgs" reads as "rks"
// because row 14 precedes row 30, whose "lg" would leave the "s".
const std::array<JamoEntry, 94> LetterTable = {{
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

// "_ps" must precede "_p", and "_sp" must precede "_s". There are no alternates, so "g_" and "b_"
// match no row here even though "k_" and "p_" do.
const std::array<JamoEntry, 7> ArchaicLetterTable = {{
    {"_ps", {}},
    {"_sp", {}},
    {"_p", {}},
    {"_s", {}},
    {"k_", {}},
    {"p_", {}},
    {"s_", {}},
}};

}  // namespace muntal
