// The YM-Roman spelling tables: for every kind of jamo (initial, vowel, final,
// stand-alone letter) the accepted spellings in the order the parser tries them.
// Only the syllable parser reads them, through match_jamo.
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

}  // namespace muntal
