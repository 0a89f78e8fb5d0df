// Tests of the spelling tables: their shape (sizes, spellings, the longest-first
// rule within each table) and the rows whose position decides a match.
#include "scanner/jamo_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "scanner/syllable_parser.h"

namespace muntal {
namespace {

struct NamedTable {
  const char* name;
  JamoTable table;
  int max_canonical;  // longest canonical spelling the parser may append
};

const NamedTable kTables[] = {
    {"InitialTable", InitialTable, 2},
    {"ArchaicInitialTable", ArchaicInitialTable, 2},
    {"VowelTable", VowelTable, 3},
    {"ArchaicVowelTable", ArchaicVowelTable, 3},
    {"FinalTable", FinalTable, 3},
    {"ClusterFinalTable", ClusterFinalTable, 3},
    {"ArchaicFinalTable", ArchaicFinalTable, 3},
    {"LetterTable", LetterTable, kMaxSpelling},
    {"ArchaicLetterTable", ArchaicLetterTable, kMaxSpelling},
};

std::vector<const char*> spellings(const JamoEntry& row) {
  std::vector<const char*> out{row.canonical};
  for (const char* a : row.alternates) {
    if (a != nullptr) out.push_back(a);
  }
  return out;
}

TEST(JamoTables, Sizes) {
  EXPECT_EQ(InitialTable.size(), 18u);
  EXPECT_EQ(ArchaicInitialTable.size(), 8u);
  EXPECT_EQ(VowelTable.size(), 21u);
  EXPECT_EQ(ArchaicVowelTable.size(), 4u);
  EXPECT_EQ(FinalTable.size(), 13u);
  EXPECT_EQ(ClusterFinalTable.size(), 14u);
  EXPECT_EQ(ArchaicFinalTable.size(), 4u);
  EXPECT_EQ(LetterTable.size(), 94u);
  EXPECT_EQ(ArchaicLetterTable.size(), 7u);
}

// Every row is filled (a short initializer list would leave empty rows), every
// spelling is 1-5 characters of a-z, '@', '0', '_', and parsed syllables fit
// their buffer.
TEST(JamoTables, SpellingsAreWellFormed) {
  for (const NamedTable& t : kTables) {
    for (size_t r = 0; r < t.table.size(); ++r) {
      const JamoEntry& row = t.table[r];
      SCOPED_TRACE(std::string(t.name) + " row " + std::to_string(r + 1));
      ASSERT_NE(row.canonical, nullptr);
      EXPECT_LE(static_cast<int>(std::strlen(row.canonical)), t.max_canonical);
      for (const char* s : spellings(row)) {
        size_t n = std::strlen(s);
        EXPECT_GE(n, 1u);
        EXPECT_LE(static_cast<int>(n), t.max_canonical) << s;
        for (const char* c = s; *c; ++c) {
          EXPECT_TRUE((*c >= 'a' && *c <= 'z') || *c == '@' || *c == '0' || *c == '_') << s;
        }
      }
    }
  }
}

// The first row that matches must be the longest match: no row accepts a proper
// prefix of a spelling of a later row.
TEST(JamoTables, LongerSpellingsComeFirst) {
  for (const NamedTable& t : kTables) {
    for (size_t i = 0; i < t.table.size(); ++i) {
      for (size_t j = i + 1; j < t.table.size(); ++j) {
        for (const char* early : spellings(t.table[i])) {
          for (const char* late : spellings(t.table[j])) {
            size_t n = std::strlen(early);
            EXPECT_FALSE(n < std::strlen(late) && std::strncmp(early, late, n) == 0)
                << t.name << ": \"" << early << "\" (row " << i + 1 << ") shadows \"" << late
                << "\" (row " << j + 1 << ")";
          }
        }
      }
    }
  }
}

TEST(JamoTables, LetterSpellingsAreDistinct) {
  std::set<std::string> seen;
  for (const JamoEntry& row : LetterTable) {
    EXPECT_TRUE(seen.insert(row.canonical).second) << row.canonical;
  }
  for (const JamoEntry& row : ArchaicLetterTable) {
    EXPECT_TRUE(seen.insert(row.canonical).second) << row.canonical;
  }
}

// Rows whose place or alternates decide what a spelling yields.
TEST(JamoTables, RowsInPlace) {
  struct Case {
    JamoTable table;
    size_t row;  // 1-based
    std::vector<std::string> spellings;
  } cases[] = {
      {InitialTable, 1, {"ch"}},
      {InitialTable, 10, {"k", "g"}},
      {InitialTable, 13, {"r", "l"}},
      {InitialTable, 18, {"h"}},
      {ArchaicInitialTable, 1, {"gn"}},
      {ArchaicInitialTable, 8, {"z"}},
      {VowelTable, 2, {"eui"}},
      {VowelTable, 7, {"oe", "woe"}},
      {VowelTable, 8, {"wo", "weo"}},
      {VowelTable, 10, {"wi", "yi"}},
      {VowelTable, 21, {"e"}},
      {ArchaicVowelTable, 1, {"yoi", "yoe"}},
      {ArchaicVowelTable, 4, {"@"}},
      {FinalTable, 8, {"l", "r"}},
      {FinalTable, 13, {"h"}},
      {ClusterFinalTable, 6, {"lk", "lg", "rk", "rg"}},
      {ClusterFinalTable, 8, {"lp", "lb", "rp", "rb"}},
      {ClusterFinalTable, 12, {"ng"}},
      {ClusterFinalTable, 14, {"ss"}},
      {ArchaicFinalTable, 4, {"ngs"}},
      {LetterTable, 1, {"yoyae"}},
      {LetterTable, 4, {"00", "ngng"}},
      {LetterTable, 14, {"rks", "lks", "rgs", "lgs"}},
      {LetterTable, 30, {"rk", "lk", "lg", "rg"}},
      {LetterTable, 43, {"ng"}},
      {LetterTable, 75, {"hh", "qq"}},
      {LetterTable, 83, {"0"}},
      {LetterTable, 94, {"@"}},
      {ArchaicLetterTable, 1, {"_ps"}},
      {ArchaicLetterTable, 7, {"s_"}},
  };
  for (const Case& c : cases) {
    ASSERT_LE(c.row, c.table.size());
    std::vector<std::string> got;
    for (const char* s : spellings(c.table[c.row - 1])) got.push_back(s);
    EXPECT_EQ(got, c.spellings) << "row " << c.row;
  }
}

}  // namespace
}  // namespace muntal
