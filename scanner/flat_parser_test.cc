// Tests of the flat parser: the jamo numbering against the syllable table and
// the Unicode order, the worked cuts, and the syllable parser as its oracle,
// call by call on generated lines under every setting it covers, and token by
// token through the line scanner, whose calls the syllable parser answers when
// the parser trace is on.
#include "scanner/flat_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "banner/syllable_table.h"
#include "base/run_state.h"
#include "scanner/jamo_tables.h"
#include "scanner/line_scanner.h"
#include "scanner/syllable_parser.h"
#include "scanner/testing/reference.h"
#include "scanner/text_table.h"

namespace muntal {
namespace {

std::string spelled(const JamoSyllable& s) {
  char out[kMaxSyllable + 1];
  spell_syllable(s, out);
  return out;
}

// The numbering of the jamo is the Unicode one, and the syllable table's
// spellings are the numbered spellings put together.
TEST(JamoNumbering, SpellsEverySyllableOfTheTable) {
  std::span<const uint16_t> code_points = hangul_syllable_code_points();
  for (int k = 0; k < kSyllableCount; ++k) {
    int s = code_points[static_cast<size_t>(k)] - 0xAC00;
    JamoSyllable syllable{s / 588, s / 28 % 21, s % 28, 0};
    EXPECT_EQ(spelled(syllable), SyllableTable[k]) << k;
    EXPECT_EQ(syllable_index(syllable), k) << k;
  }
  int found = 0;
  for (int i = 0; i < 19; ++i) {
    for (int v = 0; v < 21; ++v) {
      for (int f = 0; f < 28; ++f) {
        int index = syllable_of_jamo(i, v, f);
        EXPECT_EQ(index,
                  syllable_of_code_point(0xAC00 + static_cast<uint32_t>((i * 21 + v) * 28 + f)));
        found += index >= 0;
      }
    }
  }
  EXPECT_EQ(found, kSyllableCount);
  EXPECT_EQ(syllable_of_jamo(19, 0, 0), -1);
  EXPECT_EQ(syllable_of_jamo(0, 21, 0), -1);
  EXPECT_EQ(syllable_of_jamo(0, 0, 28), -1);
  EXPECT_EQ(syllable_of_jamo(-1, 0, 0), -1);
}

// Every canonical spelling of the modern tables has exactly one number, and
// every number but the silent initial and the missing final one spelling.
TEST(JamoNumbering, NamesEachCanonicalSpellingOnce) {
  auto canonicals = [](std::initializer_list<JamoTable> tables) {
    std::multiset<std::string> out;
    for (JamoTable table : tables) {
      for (const JamoEntry& row : table) out.insert(row.canonical);
    }
    return out;
  };
  auto numbered = [](std::span<const char* const> names) {
    std::multiset<std::string> out;
    for (const char* name : names) {
      if (name[0] != '\0') out.insert(name);
    }
    return out;
  };
  EXPECT_EQ(canonicals({InitialTable}), numbered(kSyllableInitials));
  EXPECT_EQ(canonicals({VowelTable}), numbered(kSyllableVowels));
  EXPECT_EQ(canonicals({FinalTable, ClusterFinalTable}), numbered(kSyllableFinals));
  EXPECT_STREQ(kSyllableInitials[kSilentInitial], "");
  EXPECT_STREQ(kSyllableFinals[0], "");
}

TEST(FlatParser, CoversModernLettersWithoutTheTrace) {
  OptionState o;
  EXPECT_TRUE(FlatParser::covers(o));
  o.capitals = 0;
  o.delim_char = 'n';
  o.jamo_mark_char = 'k';
  EXPECT_TRUE(FlatParser::covers(o));
  o.archaic_letters = 1;
  EXPECT_FALSE(FlatParser::covers(o));
  o.archaic_letters = 0;
  o.debug5 = 1;
  EXPECT_FALSE(FlatParser::covers(o));
}

// The cuts one after another from the start of a line, "-" for none.
std::vector<std::string> cuts(const OptionState& o, const char* text) {
  FlatParser flat;
  int length = static_cast<int>(std::strlen(text));
  flat.begin_line(o, text, length);
  std::vector<std::string> out;
  for (int at = 0; at < length;) {
    JamoSyllable s;
    if (!flat.parse(at, 0, s)) {
      out.push_back("-");
      break;
    }
    out.push_back(spelled(s));
    at += s.consumed;
  }
  return out;
}

TEST(FlatParser, WorkedCuts) {
  using V = std::vector<std::string>;
  OptionState o;
  EXPECT_EQ(cuts(o, "hangeul"), (V{"han", "keul"}));
  EXPECT_EQ(cuts(o, "sarang"), (V{"sa", "rang"}));
  EXPECT_EQ(cuts(o, "gangnam"), (V{"kang", "nam"}));
  EXPECT_EQ(cuts(o, "kapsi"), (V{"kap", "si"}));
  EXPECT_EQ(cuts(o, "ilgop"), (V{"il", "kop"}));
  EXPECT_EQ(cuts(o, "seoul"), (V{"seo", "ul"}));
  EXPECT_EQ(cuts(o, "HanGeul"), (V{"han", "keul"}));
  EXPECT_EQ(cuts(o, "akkakka"), (V{"a", "kka", "kka"}));
  EXPECT_EQ(cuts(o, "akkakkax"), (V{"-"}));
  EXPECT_EQ(cuts(o, "kheun"), (V{"kheun"}));
  EXPECT_EQ(cuts(o, "eui"), (V{"eui"}));
  EXPECT_EQ(cuts(o, "dalk"), (V{"talk"}));
  EXPECT_EQ(cuts(o, "talg"), (V{"talk"}));
  EXPECT_EQ(cuts(o, "woen"), (V{"oen"}));
  EXPECT_EQ(cuts(o, "yoi"), (V{"yo", "i"}));
  EXPECT_EQ(cuts(o, "KHa"), (V{"-"}));
  EXPECT_EQ(cuts(o, "hAn"), (V{"-"}));
  EXPECT_EQ(cuts(o, "h@n"), (V{"-"}));
  o.capitals = 0;
  EXPECT_EQ(cuts(o, "KHa"), (V{"kha"}));
  EXPECT_EQ(cuts(o, "hAn"), (V{"han"}));
  o.delim_char = 'n';  // a letter as delimiter: "n" may still be an initial
  EXPECT_EQ(cuts(o, "hana"), (V{"ha", "na"}));
  EXPECT_EQ(cuts(o, "hanga"), (V{"ha", "-"}));
}

// Syllables of the table and their index; one outside KS X 1001 is spelled
// all the same.
TEST(FlatParser, GivesTheIndexAndTheSpelling) {
  OptionState o;
  FlatParser flat;
  const char* text = "han-geul-kkweolh";
  flat.begin_line(o, text, static_cast<int>(std::strlen(text)));
  JamoSyllable s;
  ASSERT_TRUE(flat.parse(0, 0, s));
  EXPECT_EQ(syllable_index(s), 2210);
  EXPECT_EQ(s.consumed, 3);
  ASSERT_TRUE(flat.parse(4, 0, s));
  EXPECT_EQ(syllable_index(s), 152);
  EXPECT_EQ(spelled(s), "keul");
  ASSERT_TRUE(flat.parse(9, 0, s));
  EXPECT_EQ(syllable_index(s), -1);
  EXPECT_EQ(spelled(s), "kkwolh");
  EXPECT_EQ(s.consumed, 7);
  EXPECT_EQ(lookup_syllable("kkwolh"), -1);
}

// A small alphabet of pieces that makes the parser's hard cases common:
// consonants that may end one syllable or begin the next, vowels of several
// letters, capitals, the delimiter, '@' and bytes that end a run.
const std::vector<std::string> kPieces = {
    "a", "e", "o", "u", "i", "w",  "y",  "k", "g", "n",    "l",    "r",   "s",   "h",  "p",
    "t", "c", "b", "j", "m", "d",  "z",  "A", "E", "K",    "N",    "G",   "H",   "S",  "O",
    "-", "@", "*", "0", " ", "ng", "kk", "x", "q", "\x82", "\xb0", "eui", "wae", "yeo"};

std::string generated_line(std::mt19937& random, int pieces) {
  std::uniform_int_distribution<size_t> piece(0, kPieces.size() - 1);
  std::uniform_int_distribution<int> syllable(0, kSyllableCount - 1);
  std::uniform_int_distribution<int> kind(0, 3);
  std::string line;
  for (int n = 0; n < pieces; ++n) {
    // Whole syllables half of the time, so that long runs parse far ahead.
    if (kind(random) < 2) {
      line += SyllableTable[syllable(random)];
    } else {
      line += kPieces[piece(random)];
    }
  }
  return line;
}

struct ParserSettings {
  int capitals;
  char delim;
  char jamo_mark;
};

// Every setting the flat parser covers that changes what a call reads: the
// capitals rule, and the delimiter as a non-letter, a letter that ends
// syllables, a vowel letter and '@'; the jamo mark, which no call reads.
std::vector<ParserSettings> covered_settings() {
  std::vector<ParserSettings> out;
  for (int capitals = 0; capitals <= 1; ++capitals) {
    for (char delim : {'-', 'n', 'g', 'a', 'E', '@', ' '}) {
      out.push_back({capitals, delim, delim == 'n' ? 'k' : '*'});
    }
  }
  return out;
}

// The flat parser against the syllable parser at every position, with either
// need_initial, for line ends at and before the text's NUL, forwards,
// backwards and in a shuffled order (answers are worked out when first asked
// for and kept, so each order meets known answers at other places).
void expect_agreement(const std::string& line, const ParserSettings& settings, int end) {
  OptionState o;
  o.capitals = static_cast<uint8_t>(settings.capitals);
  o.delim_char = settings.delim;
  o.jamo_mark_char = settings.jamo_mark;
  std::string trace;
  Output err(&trace);
  SyllableParser oracle(o, err);
  FlatParser flat;
  const char* text = line.c_str();
  const int size = static_cast<int>(line.size());
  oracle.begin_line(text);
  std::vector<int> shuffled(static_cast<size_t>(size) + 1);
  for (int i = 0; i <= size; ++i) shuffled[static_cast<size_t>(i)] = i;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(static_cast<unsigned>(size)));
  for (int order = 0; order < 3; ++order) {
    // Afresh for each order: backward, every call works out one more position.
    flat.begin_line(o, text, end);
    for (int i = 0; i <= size; ++i) {
      int at = order == 0 ? i : order == 1 ? size - i : shuffled[static_cast<size_t>(i)];
      for (int need_initial = 0; need_initial <= 1; ++need_initial) {
        int consumed = 0, whole = 0;
        const char* expected =
            oracle.parse_syllable(text + at, end - at, need_initial, consumed, whole);
        JamoSyllable s;
        bool parsed = flat.parse(at, need_initial, s);
        ASSERT_EQ(parsed, expected != nullptr)
            << "line \"" << line << "\" end " << end << " at " << at << " need_initial "
            << need_initial << " capitals " << settings.capitals << " delim " << settings.delim;
        if (!parsed) continue;
        ASSERT_EQ(spelled(s), expected) << "line \"" << line << "\" at " << at;
        ASSERT_EQ(s.consumed, consumed) << "line \"" << line << "\" at " << at;
        EXPECT_EQ(syllable_index(s), lookup_syllable(expected)) << expected;
      }
    }
  }
  oracle.end_line();
}

TEST(FlatParser, AgreesWithTheSyllableParserOnGeneratedLines) {
  std::mt19937 random(20261220);
  std::uniform_int_distribution<int> pieces(0, 24);
  const std::vector<ParserSettings> settings = covered_settings();
  for (int round = 0; round < 1500; ++round) {
    std::string line = generated_line(random, pieces(random));
    const int size = static_cast<int>(line.size());
    for (const ParserSettings& s : settings) {
      for (int end : {size, std::max(size - 1, 0), std::max(size - 3, 0)}) {
        expect_agreement(line, s, end);
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

TEST(FlatParser, AgreesWithTheSyllableParserOnLongLines) {
  auto repeat = [](const std::string& unit, size_t length) {
    std::string s;
    while (s.size() < length) s += unit;
    s.resize(length);
    return s;
  };
  std::mt19937 random(7997);
  std::vector<std::string> lines = {repeat("a", 7997),       repeat("akk", 7996) + "x",
                                    repeat("hangeul", 7997), repeat("A", 7997),
                                    repeat("kkang", 7997),   repeat("nggn", 7997)};
  for (int n = 0; n < 6; ++n) lines.push_back(generated_line(random, 2500).substr(0, 7997));
  for (const std::string& line : lines) {
    for (const ParserSettings& s : {ParserSettings{1, '-', '*'}, ParserSettings{0, 'n', '*'}}) {
      expect_agreement(line, s, static_cast<int>(line.size()));
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

class RecordingSink : public TokenSink {
 public:
  // The token's kind, text and index, so that both scanners must hand the
  // banner the same syllable index, not only the same spelling.
  void emit(const Token& token) override {
    tokens.push_back(reference::describe(token) + " #" +
                     std::to_string(static_cast<int>(token.kind)) + "/" +
                     std::to_string(token.index));
  }
  std::vector<std::string> tokens;
};

// The line scanner with the flat parser against the line scanner whose calls
// the syllable parser answers (with the trace on), on generated lines with
// markers, jamo marks and KS code markers, under every setting, archaic letters
// included (which the syllable parser answers either way), lines counted short,
// and lines carried over in a literal stretch.
TEST(FlatParser, ScannerTokensAgreeWithTheSyllableParsers) {
  std::mt19937 random(4096);
  std::uniform_int_distribution<int> pieces(0, 30);
  std::uniform_int_distribution<int> setting(0, 1 << 14);
  std::uniform_int_distribution<int> long_line(0, 99);
  const char* markers[][2] = {{"[", "]"}, {"", "]"}, {"[", ""}, {"((", "))"}, {"k", "a"}};
  const char delims[] = {'-', 'n', 'g', 'a', '@', '.'};
  const char jamo_marks[] = {'*', '#', 'k', 'a'};
  const char* extras[] = {"[", "]", "*k", "*ngng", "<ks:b0a1>", "#a", "AI", "USA", "KIMchi"};
  OptionState with_flat, with_oracle;
  RunState flat_run, oracle_run;
  RecordingSink flat_sink, oracle_sink;
  std::string trace;
  Output err(&trace);
  LineScanner flat_scanner(with_flat, flat_run, flat_sink, err);
  LineScanner oracle_scanner(with_oracle, oracle_run, oracle_sink, err);
  for (int round = 0; round < 3000; ++round) {
    std::string line = generated_line(random, long_line(random) == 0 ? 1200 : pieces(random));
    for (int n = pieces(random) / 6; n > 0; --n) {
      size_t at = std::uniform_int_distribution<size_t>(0, line.size())(random);
      line.insert(at, extras[std::uniform_int_distribution<size_t>(0, 8)(random)]);
    }
    int s = setting(random);
    with_flat.capitals = s & 1;
    with_flat.archaic_letters = (s >> 1) % 4 == 0;
    with_flat.delim_char = delims[(s >> 3) % 6];
    with_flat.jamo_mark_char = jamo_marks[(s >> 6) % 4];
    const char* const* m = markers[(s >> 8) % 5];
    std::strcpy(with_flat.ym_off_marker, m[0]);
    std::strcpy(with_flat.ym_on_marker, m[1]);
    if ((s >> 11) % 8 == 0) flat_run.in_romanized = 1;
    with_flat.debug5 = 0;
    with_oracle = with_flat;
    with_oracle.debug5 = 1;
    oracle_run.in_romanized = flat_run.in_romanized;
    int size = static_cast<int>(line.size());
    const int lengths[] = {size, size, size - 1, size + 2};
    int length = lengths[(s >> 12) % 4];
    flat_sink.tokens.clear();
    oracle_sink.tokens.clear();
    flat_scanner.scan_line(line.c_str(), length, 1);
    oracle_scanner.scan_line(line.c_str(), length, 1);
    trace.clear();
    err.flush();
    trace.clear();
    ASSERT_EQ(flat_sink.tokens, oracle_sink.tokens)
        << "line \"" << line << "\" length " << length << " settings " << s;
    ASSERT_EQ(flat_run.in_romanized, oracle_run.in_romanized);
  }
}

}  // namespace
}  // namespace muntal
