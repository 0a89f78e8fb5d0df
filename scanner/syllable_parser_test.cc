// Tests of the syllable parser: the jamo matcher, the boundary test, the worked
// cuts of the search, stand-alone letters, the debug5 trace, and a comparison
// with the plain recursive search on many generated inputs.
#include "scanner/syllable_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "scanner/testing/reference.h"

namespace muntal {
namespace {

struct Settings {
  int capitals = 1;
  int archaic = 0;
};

class ParserTest : public ::testing::Test {
 protected:
  void set(Settings s) {
    options_.capitals = static_cast<uint8_t>(s.capitals);
    options_.archaic_letters = static_cast<uint8_t>(s.archaic);
  }
  // The syllables the parser cuts off one after another, "-" for none.
  std::vector<std::string> cuts(const char* text) {
    std::vector<std::string> out;
    int length = static_cast<int>(std::strlen(text));
    for (int at = 0; at < length;) {
      int consumed = 0, whole = 0;
      const char* s = parser_.parse_syllable(text + at, length - at, 0, consumed, whole);
      if (s == nullptr) {
        out.push_back("-");
        break;
      }
      out.push_back(s);
      at += consumed;
    }
    return out;
  }

  OptionState options_;
  std::string trace_;
  Output err_{&trace_};
  SyllableParser parser_{options_, err_};
};

TEST(MatchJamo, FirstMatchingRowAndTypedLength) {
  struct Case {
    const char* text;
    JamoTable table;
    int capitals;
    const char* canonical;  // nullptr: no match
    int length;
  } cases[] = {
      {"kha", InitialTable, 1, "kh", 2},  // longer spelling first
      {"ka", InitialTable, 1, "k", 1},
      {"ga", InitialTable, 1, "k", 1},
      {"da", InitialTable, 1, "t", 1},
      {"la", InitialTable, 1, "r", 1},
      {"ba", InitialTable, 1, "p", 1},
      {"ra", FinalTable, 1, "l", 1},
      {"rk", ClusterFinalTable, 1, "lk", 2},
      {"lg", ClusterFinalTable, 1, "lk", 2},
      {"rg", ClusterFinalTable, 1, "lk", 2},
      {"rb", ClusterFinalTable, 1, "lp", 2},
      {"rtha", ClusterFinalTable, 1, "lth", 3},
      {"woe", VowelTable, 1, "oe", 3},
      {"weo", VowelTable, 1, "wo", 3},
      {"yi", VowelTable, 1, "wi", 2},
      {"euin", VowelTable, 1, "eui", 3},
      {"eun", VowelTable, 1, "eu", 2},
      {"yoi", VowelTable, 1, "yo", 2},
      {"yoi", ArchaicVowelTable, 1, "yoi", 3},
      {"ywi", ArchaicVowelTable, 1, "yui", 3},
      {"@i", ArchaicVowelTable, 1, "@i", 2},
      {"ngng", LetterTable, 1, "00", 4},
      {"qq", LetterTable, 1, "hh", 2},
      {"0", LetterTable, 1, "0", 1},
      {"lks", LetterTable, 1, "rks", 3},
      {"_ps", ArchaicLetterTable, 1, "_ps", 3},
      {"_ps", LetterTable, 1, nullptr, 0},
      {"Kha", InitialTable, 1, "kh", 2},  // only the first letter may be a capital
      {"KHa", InitialTable, 1, "k", 1},
      {"KHa", InitialTable, 0, "kh", 2},
      {"EUi", VowelTable, 1, "e", 1},
      {"EUI", VowelTable, 0, "eui", 3},
      {"x", InitialTable, 1, nullptr, 0},
      {"", VowelTable, 1, nullptr, 0},
      {"k", ClusterFinalTable, 1, nullptr, 0},  // a spelling is never cut short by the end
  };
  for (const Case& c : cases) {
    JamoMatch m = match_jamo(c.text, c.table, c.capitals);
    SCOPED_TRACE(std::string(c.text) + " capitals " + std::to_string(c.capitals));
    if (c.canonical == nullptr) {
      EXPECT_EQ(m.canonical, nullptr);
      EXPECT_EQ(m.length, 0);
    } else {
      ASSERT_NE(m.canonical, nullptr);
      EXPECT_STREQ(m.canonical, c.canonical);
      EXPECT_EQ(m.length, c.length);
    }
  }
}

TEST(IsBoundary, RulesInOrder) {
  OptionState o;
  struct Case {
    char c;
    int capitals_rule, at_continues, expected;
  } cases[] = {
      {'a', 1, 1, 0},    {'Z', 0, 0, 0},  {'Z', 1, 0, 1}, {'@', 0, 1, 0},
      {'@', 1, 0, 1},    {'-', 0, 0, 1},  {'*', 0, 1, 1}, {'0', 0, 0, 1},
      {' ', 0, 0, 1},    {'\0', 0, 1, 1}, {'_', 0, 0, 1}, {'\x82', 0, 1, 1},
      {'\xff', 0, 0, 1}, {'[', 0, 0, 1},  {'`', 0, 0, 1}, {'{', 0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_boundary(o, c.c, c.capitals_rule, c.at_continues), c.expected)
        << "char " << static_cast<int>(static_cast<unsigned char>(c.c));
  }
  o.delim_char = 'q';  // a letter as delimiter ends a syllable too
  EXPECT_EQ(is_boundary(o, 'q', 0, 0), 1);
  EXPECT_EQ(is_boundary(o, '-', 0, 0), 1);
  o.delim_char = '@';  // ...but '@' still continues after an initial or vowel
  EXPECT_EQ(is_boundary(o, '@', 0, 1), 0);
}

// One call at the start of the text: result and consumed.
TEST_F(ParserTest, WorkedCuts) {
  struct Case {
    const char* text;
    Settings settings;
    const char* syllable;  // nullptr: none
    int consumed;
  } cases[] = {
      {"hangeul", {}, "han", 3},
      {"geul", {}, "keul", 4},
      {"han-geul", {}, "han", 3},
      {"kheun", {}, "kheun", 5},
      {"ssi", {}, "ssi", 3},
      {"eui", {}, "eui", 3},
      {"sarang", {}, "sa", 2},
      {"rang", {}, "rang", 4},
      {"gangnam", {}, "kang", 4},
      {"kapsi", {}, "kap", 3},
      {"akha", {}, "a", 1},
      {"ak-ha", {}, "ak", 2},
      {"hangeulx", {}, nullptr, 0},
      {"HanGeul", {}, "han", 3},
      {"hAn", {}, nullptr, 0},
      {"hAn", {0, 0}, "han", 3},
      {"gwa", {}, "kwa", 3},
      {"dalk", {}, "talk", 4},
      {"talg", {}, "talk", 4},
      {"kaps", {}, "kaps", 4},
      {"hax", {}, nullptr, 0},
      {"Kha", {}, "kha", 3},
      {"KHa", {}, nullptr, 0},
      {"KHa", {0, 0}, "kha", 3},
      {"a", {}, "a", 1},
      {"woen", {}, "oen", 4},
      {"h@n", {1, 1}, "h@n", 3},
      {"h@n", {}, nullptr, 0},
      {"yoi", {1, 1}, "yoi", 3},
      {"yoi", {}, "yo", 2},
      {"gna", {1, 1}, "gna", 3},
      {"gna", {}, nullptr, 0},
      {"kyoi", {1, 1}, "kyoi", 4},  // an archaic vowel match is final
      {"kyoin", {1, 1}, "kyoin", 5},
      {"kyoia", {1, 1}, "kyoi", 4},
      {"kyoi", {}, "kyo", 3},
      {"kaz", {1, 1}, "kaz", 3},
      {"kaz", {}, nullptr, 0},
      // An archaic final rejected leads on to the modern ones: "ns" is followed
      // by "a", no initial; "n" is followed by "sa".
      {"kansa", {1, 1}, "kan", 3},
      {"kans", {1, 1}, "kans", 4},
      {"k", {}, nullptr, 0},
      {"", {}, nullptr, 0},
      {"-a", {}, nullptr, 0},
      {"ka1", {}, "ka", 2},
  };
  for (const Case& c : cases) {
    set(c.settings);
    int consumed = -1, whole = -1;
    const char* s =
        parser_.parse_syllable(c.text, static_cast<int>(std::strlen(c.text)), 0, consumed, whole);
    SCOPED_TRACE(std::string(c.text) + " capitals " + std::to_string(c.settings.capitals) +
                 " archaic " + std::to_string(c.settings.archaic));
    if (c.syllable == nullptr) {
      EXPECT_EQ(s, nullptr);
      continue;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, c.syllable);
    EXPECT_EQ(s, parser_.syllable_buffer());
    EXPECT_EQ(consumed, c.consumed);
    EXPECT_EQ(whole, 1);
  }
}

TEST_F(ParserTest, SuccessiveCuts) {
  using V = std::vector<std::string>;
  EXPECT_EQ(cuts("hangeul"), (V{"han", "keul"}));
  EXPECT_EQ(cuts("sarang"), (V{"sa", "rang"}));
  EXPECT_EQ(cuts("gangnam"), (V{"kang", "nam"}));
  EXPECT_EQ(cuts("kapsi"), (V{"kap", "si"}));
  EXPECT_EQ(cuts("ilgop"), (V{"il", "kop"}));
  EXPECT_EQ(cuts("seoul"), (V{"seo", "ul"}));
  EXPECT_EQ(cuts("HanGeul"), (V{"han", "keul"}));
  EXPECT_EQ(cuts("akkakka"), (V{"a", "kka", "kka"}));
  EXPECT_EQ(cuts("akkakkax"), (V{"-"}));
  set({1, 0});
  EXPECT_EQ(cuts("yoi"), (V{"yo", "i"}));
  set({1, 1});
  EXPECT_EQ(cuts("yoi"), (V{"yoi"}));
}

// With the remaining count short of the text's end, the count decides.
TEST_F(ParserTest, RemainingCountEndsTheLine) {
  int consumed = 0, whole = 0;
  const char* s = parser_.parse_syllable("hanx", 3, 0, consumed, whole);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "han");
  EXPECT_EQ(parser_.parse_syllable("kax", 1, 0, consumed, whole), nullptr);  // "k" alone
  s = parser_.parse_syllable("ax", 0, 0, consumed, whole);  // nothing follows the vowel
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "a");
  EXPECT_EQ(parser_.parse_syllable("ha", 2, 1, consumed, whole) != nullptr, true);
  EXPECT_EQ(parser_.parse_syllable("a", 1, 1, consumed, whole), nullptr);  // needs an initial
}

TEST_F(ParserTest, MarkedLetters) {
  struct Case {
    const char* text;
    Settings settings;
    const char* letter;
    int consumed;
  } cases[] = {
      {"*k", {}, "k", 2},         {"*kan", {}, "k", 2},     {"*ngng", {}, "00", 5},
      {"*qq", {}, "hh", 3},       {"*0", {}, "0", 2},       {"*z", {}, "z", 2},
      {"*@", {}, "@", 2},         {"*@i", {}, "@i", 3},     {"*yoyae", {}, "yoyae", 6},
      {"*K", {}, "k", 2},         {"*KK", {}, "k", 2},      {"*KK", {0, 0}, "kk", 3},
      {"*_ps", {1, 1}, "_ps", 4}, {"*_ps", {}, nullptr, 0}, {"*s_", {1, 1}, "s_", 3},
      {"*s_", {}, "s", 2},        {"*x", {}, nullptr, 0},   {"k", {}, nullptr, 0},
      {"*", {}, nullptr, 0},      {"", {}, nullptr, 0},     {"-k", {}, nullptr, 0},
  };
  for (const Case& c : cases) {
    set(c.settings);
    int consumed = -1, whole = -1;
    const char* s = parser_.match_marked_letter(c.text, consumed, whole);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(whole, 0);
    if (c.letter == nullptr) {
      EXPECT_EQ(s, nullptr);
      EXPECT_EQ(consumed, 0);
    } else {
      ASSERT_NE(s, nullptr);
      EXPECT_STREQ(s, c.letter);
      EXPECT_EQ(consumed, c.consumed);
    }
  }
  options_.jamo_mark_char = '#';
  int consumed = 0, whole = 0;
  EXPECT_EQ(parser_.match_marked_letter("*k", consumed, whole), nullptr);
  EXPECT_STREQ(parser_.match_marked_letter("#k", consumed, whole), "k");
}

TEST_F(ParserTest, TraceShowsEveryCallWithTheRestOfTheLine) {
  options_.debug5 = 1;
  int consumed = 0, whole = 0;
  parser_.parse_syllable("hangeul", 7, 0, consumed, whole);
  err_.flush();
  EXPECT_EQ(trace_,
            "ymsyllable(\"hangeul\")ymsyllable(\"ngeul\")ymsyllable(\"geul\")ymsyllable(\"l\")");

  // Within a declared line answers are kept, by position and need_initial, and
  // a call answered from them is traced all the same. "geul" was first asked
  // for with an initial required; its "l" is then remembered.
  trace_.clear();
  const char* line = "hangeul";
  parser_.begin_line(line);
  parser_.parse_syllable(line, 7, 0, consumed, whole);
  parser_.parse_syllable(line + 3, 4, 0, consumed, whole);
  const char* s = parser_.parse_syllable(line + 3, 4, 0, consumed, whole);
  parser_.end_line();
  err_.flush();
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "keul");
  EXPECT_EQ(consumed, 4);
  EXPECT_EQ(trace_,
            "ymsyllable(\"hangeul\")ymsyllable(\"ngeul\")ymsyllable(\"geul\")ymsyllable(\"l\")"
            "ymsyllable(\"geul\")ymsyllable(\"l\")"
            "ymsyllable(\"geul\")");
}

// Answers kept for one text must never answer for another at the same address.
TEST_F(ParserTest, UndeclaredCallsStartAfresh) {
  char text[16] = "hangeul";
  int consumed = 0, whole = 0;
  ASSERT_NE(parser_.parse_syllable(text, 7, 0, consumed, whole), nullptr);
  std::strcpy(text, "hangeulx");
  EXPECT_EQ(parser_.parse_syllable(text, 8, 0, consumed, whole), nullptr);
  options_.capitals = 0;
  std::strcpy(text, "hAn");
  EXPECT_STREQ(parser_.parse_syllable(text, 3, 0, consumed, whole), "han");
  // A declared line changes its settings between lines only.
  parser_.begin_line(text);
  options_.capitals = 1;
  parser_.end_line();
  parser_.begin_line(text);
  EXPECT_EQ(parser_.parse_syllable(text, 3, 0, consumed, whole), nullptr);
  parser_.end_line();
}

// Every modern syllable, typed in canonical spelling, reads back as itself.
TEST_F(ParserTest, CanonicalSpellingsReadBackWhole) {
  std::vector<const char*> initials{""}, finals{""};
  for (const JamoEntry& e : InitialTable) initials.push_back(e.canonical);
  for (const JamoEntry& e : FinalTable) finals.push_back(e.canonical);
  for (const JamoEntry& e : ClusterFinalTable) finals.push_back(e.canonical);
  for (int archaic = 0; archaic <= 1; ++archaic) {
    set({1, archaic});
    for (const char* i : initials) {
      for (const JamoEntry& v : VowelTable) {
        for (const char* f : finals) {
          std::string text = std::string(i) + v.canonical + f;
          int consumed = 0, whole = 0;
          const char* s = parser_.parse_syllable(text.c_str(), static_cast<int>(text.size()), 0,
                                                 consumed, whole);
          ASSERT_NE(s, nullptr) << text << " archaic " << archaic;
          EXPECT_EQ(s, text);
          EXPECT_EQ(consumed, static_cast<int>(text.size()));
        }
      }
    }
  }
}

// Random short lines from a small alphabet, all four settings of capitals and
// archaic letters, with "-" or a letter as delimiter: every call, at
// every position, with either need_initial and various remaining counts, gives
// what the plain recursion gives, and the trace of a memo-keeping recursion.
TEST_F(ParserTest, AgreesWithPlainRecursion) {
  const std::vector<std::string> alphabet = {"a", "e", "o", "u", "i", "w", "y", "k", "g", "n", "l",
                                             "r", "s", "h", "p", "t", "c", "b", "j", "m", "z", "A",
                                             "E", "K", "N", "G", "H", "S", "-", "@", "*", "0", "1"};
  std::mt19937 random(20240611);
  std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 14);
  std::uniform_int_distribution<int> delimiter(0, 1);
  for (int round = 0; round < 600; ++round) {
    std::string line;
    for (int n = length(random); n > 0; --n) line += alphabet[letter(random)];
    const int size = static_cast<int>(line.size());
    const char* text = line.c_str();
    options_.delim_char = delimiter(random) ? 'n' : '-';  // a letter as delimiter, or not
    for (int settings = 0; settings < 4; ++settings) {
      options_.capitals = settings & 1;
      options_.archaic_letters = (settings >> 1) & 1;
      options_.debug5 = 1;
      SCOPED_TRACE("line \"" + line + "\" settings " + std::to_string(settings));

      // Direct calls: each on its own.
      for (int at = 0; at <= size; ++at) {
        for (int need_initial = 0; need_initial <= 1; ++need_initial) {
          for (int cut : {0, 1, 3}) {
            int remaining = size - at - cut;
            reference::Parser plain(options_, text + at);
            options_.debug5 = 0;
            std::optional<reference::Syllable> expected =
                plain.parse(text + at, remaining, need_initial);
            options_.debug5 = 1;
            reference::Parser traced(options_, text + at);
            traced.use_memo = true;
            traced.parse(text + at, remaining, need_initial);

            trace_.clear();
            int consumed = 0, whole = 0;
            const char* s =
                parser_.parse_syllable(text + at, remaining, need_initial, consumed, whole);
            err_.flush();
            SCOPED_TRACE("at " + std::to_string(at) + " need_initial " +
                         std::to_string(need_initial) + " remaining " + std::to_string(remaining));
            ASSERT_EQ(s != nullptr, expected.has_value());
            if (s != nullptr) {
              EXPECT_EQ(s, expected->text);
              EXPECT_EQ(consumed, expected->consumed);
              EXPECT_EQ(whole, 1);
            }
            EXPECT_EQ(trace_, traced.trace);
          }
        }
      }

      // Calls within one declared line, as the scanner makes them.
      reference::Parser traced(options_, text);
      traced.use_memo = true;
      trace_.clear();
      parser_.begin_line(text);
      for (int at = size; at >= 0; at -= 2) {
        int consumed = 0, whole = 0;
        const char* s = parser_.parse_syllable(text + at, size - at, 0, consumed, whole);
        std::optional<reference::Syllable> expected = traced.parse(text + at, size - at, 0);
        ASSERT_EQ(s != nullptr, expected.has_value()) << "at " << at;
        if (s != nullptr) {
          EXPECT_EQ(s, expected->text);
        }
      }
      parser_.end_line();
      err_.flush();
      EXPECT_EQ(trace_, traced.trace);
    }
  }
}

// Without the trace the parser settles most calls by a single step of
// look-ahead and skips texts that no syllable can begin: on longer random
// lines, in both directions and with every setting, the answers are still
// those of the plain recursion, called alone or in the order of a scan.
TEST_F(ParserTest, ShortcutsWithoutTheTraceAgreeWithPlainRecursion) {
  const std::vector<std::string> alphabet = {
      "a", "e", "o", "u", "i", "w", "y", "k", "g", "n", "l", "r", "s", "h", "p", "t", "c",
      "b", "j", "m", "z", "A", "E", "K", "N", "G", "H", "S", "-", "@", "*", "0", " ", "ng"};
  std::mt19937 random(20261220);
  std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 40);
  options_.debug5 = 0;
  for (int round = 0; round < 400; ++round) {
    std::string line;
    for (int n = length(random); n > 0; --n) line += alphabet[letter(random)];
    const int size = static_cast<int>(line.size());
    const char* text = line.c_str();
    options_.delim_char = round % 3 == 0 ? 'n' : '-';
    for (int settings = 0; settings < 4; ++settings) {
      options_.capitals = settings & 1;
      options_.archaic_letters = (settings >> 1) & 1;
      SCOPED_TRACE("line \"" + line + "\" settings " + std::to_string(settings));
      auto check = [&](int at, int remaining, int need_initial,
                       const std::optional<reference::Syllable>& expected) {
        int consumed = 0, whole = 0;
        const char* s = parser_.parse_syllable(text + at, remaining, need_initial, consumed, whole);
        ASSERT_EQ(s != nullptr, expected.has_value())
            << "at " << at << " remaining " << remaining << " need_initial " << need_initial;
        if (s != nullptr) {
          EXPECT_EQ(s, expected->text) << "at " << at;
          EXPECT_EQ(consumed, expected->consumed) << "at " << at;
        }
      };
      for (int at = 0; at <= size; ++at) {
        for (int need_initial = 0; need_initial <= 1; ++need_initial) {
          reference::Parser plain(options_, text + at);
          check(at, size - at, need_initial, plain.parse(text + at, size - at, need_initial));
        }
      }
      // Forward and backward over one declared line, so that the answers the
      // shortcuts find remembered come from either side.
      for (int backward = 0; backward <= 1; ++backward) {
        reference::Parser plain(options_, text);
        parser_.begin_line(text);
        for (int i = 0; i <= size; ++i) {
          int at = backward ? size - i : i;
          check(at, size - at, i % 2, plain.parse(text + at, size - at, i % 2));
        }
        parser_.end_line();
      }
    }
  }
  EXPECT_EQ(trace_, "");
}

// The indexed matcher against the walk over the table, for every table, on
// every text of up to three characters from the spellings' alphabet and
// capitals, followed by a character that ends no spelling.
TEST(MatchJamo, AgreesWithTheWalkOnEveryShortText) {
  const JamoTable tables[] = {InitialTable,      ArchaicInitialTable, VowelTable,
                              ArchaicVowelTable, FinalTable,          ClusterFinalTable,
                              ArchaicFinalTable, LetterTable,         ArchaicLetterTable};
  const std::string alphabet = "abcdegijklmnopqrstuwyzhBGKLNEOU@0_x";
  std::vector<std::string> texts = {""};
  for (size_t n = 0, begin = 0; n < 3; ++n) {
    size_t end = texts.size();
    for (size_t i = begin; i < end; ++i) {
      for (char c : alphabet) texts.push_back(texts[i] + c);
    }
    begin = end;
  }
  for (JamoTable table : tables) {
    for (const std::string& t : texts) {
      for (int capitals = 0; capitals <= 1; ++capitals) {
        std::string text = t + "-";
        JamoMatch m = match_jamo(text.c_str(), table, capitals);
        reference::Match expected = reference::match(text.c_str(), table, capitals);
        ASSERT_EQ(m.canonical == nullptr, expected.canonical == nullptr) << text;
        if (m.canonical == nullptr) continue;
        EXPECT_STREQ(m.canonical, expected.canonical) << text;
        EXPECT_EQ(m.length, expected.length) << text;
      }
    }
  }
}

}  // namespace
}  // namespace muntal
