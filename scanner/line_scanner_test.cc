// Tests of the line scanner: the tokens of each kind of text, stretches carried
// from line to line, markers (empty ones included), lines cut short, the longest
// lines, and a comparison with a plain reading of the rules on generated lines.
#include "scanner/line_scanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "banner/modern_syllables.h"
#include "banner/syllable_table.h"
#include "scanner/testing/reference.h"
#include "scanner/text_table.h"

namespace muntal {
namespace {

using Tokens = std::vector<std::string>;

class RecordingSink : public TokenSink {
 public:
  void emit(const Token& token) override {
    // A NUL of the line is a token of one NUL byte, drawn or passed through.
    if (token.text != nullptr && token.length == 1 && token.text[0] == '\0') {
      tokens.push_back(token.kind == TokenKind::pass_through ? "t:nul" : "nul");
      return;
    }
    tokens.push_back(reference::describe(token));
    // A syllable outside KS X 1001 shows its index too.
    if (token.kind == TokenKind::syllable && token.index >= kSyllableCount) {
      tokens.back() += "=" + std::to_string(token.index);
    }
  }
  Tokens tokens;
};

// The token of a syllable outside KS X 1001, whichever way it was written:
// its spelling and its index.
std::string other_syllable(uint32_t cp) {
  int index = modern_syllable_of_code_point(cp);
  EXPECT_GE(index, kSyllableCount);
  char spelling[16];
  EXPECT_TRUE(modern_syllable_spelling(index, spelling));
  std::string token = "s:";
  token += spelling;
  token += '=';
  token += std::to_string(index);
  return token;
}

class ScannerTest : public ::testing::Test {
 protected:
  Tokens scan(const std::string& line, int banner_mode = 1) {
    return scan(line, static_cast<int>(line.size()), banner_mode);
  }
  Tokens scan(const std::string& line, int length, int banner_mode) {
    sink_.tokens.clear();
    scanner_.scan_line(line.c_str(), length, banner_mode);
    return sink_.tokens;
  }

  OptionState options_;
  RecordingSink sink_;
  std::string trace_;
  Output err_{&trace_};
  RunState run_;
  LineScanner scanner_{options_, run_, sink_, err_};
};

TEST(RunLength, StopsAtNonLettersAndTheDelimiter) {
  OptionState o;
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"hangeul", 7}, {"KIMchi x", 6}, {"ab-cd", 2},  {"ab@c", 2},  {"a1", 1},
      {"", 0},        {"-a", 0},       {"ab\x82", 2}, {"Ab Cd", 2}, {"ab*k", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(run_length(o, c.text), c.expected) << c.text;
  o.delim_char = 'n';
  EXPECT_EQ(run_length(o, "hangeul"), 2);
}

TEST(CountLeadingCapitals, CountsOnlyAtTheStart) {
  EXPECT_EQ(count_leading_capitals("USA"), 3);
  EXPECT_EQ(count_leading_capitals("KIMchi"), 3);
  EXPECT_EQ(count_leading_capitals("Hangeul"), 1);
  EXPECT_EQ(count_leading_capitals("hAn"), 0);
  EXPECT_EQ(count_leading_capitals("AB1C"), 2);
  EXPECT_EQ(count_leading_capitals(""), 0);
}

TEST_F(ScannerTest, TokensOfOneLine) {
  struct Case {
    std::string line;
    int capitals;
    Tokens expected;  // "p:\n" at the end is implied
  } cases[] = {
      {"", 1, {}},
      {"hangeul", 1, {"s:han", "s:keul"}},
      {"han-geul", 1, {"s:han", "s:keul"}},
      {"han--geul", 1, {"s:han", "p:-", "s:keul"}},
      {"x-ha", 1, {"p:x", "p:-", "s:ha"}},  // no unit before the delimiter
      {"HanGeul", 1, {"s:han", "s:keul"}},
      {"Seoul", 1, {"s:seo", "s:ul"}},
      {"AI", 1, {"s:a", "s:i"}},
      {"AI-ha", 1, {"s:a", "s:i", "s:ha"}},
      {"AIx", 1, {"p:AIx"}},
      {"USA", 1, {"p:USA"}},
      {"KIMchi", 1, {"p:KIMchi"}},
      {"USA", 0, {"s:u", "s:sa"}},
      {"*k", 1, {"l:k"}},
      {"*kan", 1, {"l:k", "s:an"}},
      {"*k-a", 1, {"l:k", "s:a"}},
      {"*x", 1, {"p:*", "p:x"}},
      {"hax", 1, {"p:hax"}},
      {"2024", 1, {"p:2", "p:0", "p:2", "p:4"}},
      {"a b", 1, {"s:a", "p: ", "p:b"}},
      {"a\tb", 1, {"s:a", "p:\t", "p:b"}},
      {"<ks:b0a1>han", 1, {"p:<ks:b0a1>", "s:han"}},
      {"<ks:1 2>", 1, {"p:<ks:1 2>"}},                      // both fields converted
      {"<ks:b>", 1, {"p:<", "p:ks", "p::", "p:b", "p:>"}},  // only one
      {"<ks:0xb0a1>", 1, {"p:<ks:0xb0a", "p:1", "p:>"}},    // as sscanf reads it
      {"<KS:b0a1>", 1, {"p:<", "p:KS", "p::", "p:b", "p:0", "s:a", "p:1", "p:>"}},
      {"\x82\xa0ha", 1, {"p:\x82\xa0", "s:ha"}},
      {"\xb0\xa1", 1, {"p:\xb0", "p:\xa1"}},
      {"[USA] hangeul-eun *k",
       1,
       {"p:U", "p:S", "p:A", "p: ", "s:han", "s:keul", "s:eun", "p: ", "l:k"}},
  };
  for (Case& c : cases) {
    options_.capitals = static_cast<uint8_t>(c.capitals);
    run_.in_romanized = 1;
    c.expected.push_back("p:\n");
    EXPECT_EQ(scan(c.line), c.expected) << c.line;
    EXPECT_EQ(run_.in_romanized, 1) << c.line;
  }
}

// A double-byte character or a KS code marker at the very end gives what the line
// holds, and the line ends there.
TEST_F(ScannerTest, TokensCutShortByTheLineEnd) {
  EXPECT_EQ(scan("ha\x82"), (Tokens{"s:ha", "p:\x82", "p:\n"}));
  EXPECT_EQ(scan("x<ks:b0a1"), (Tokens{"p:x", "p:<ks:b0a1", "p:\n"}));
  EXPECT_EQ(scan("<ks:1 2"), (Tokens{"p:<ks:1 2", "p:\n"}));
  // A count short of the text ends the line where it says...
  EXPECT_EQ(scan("hangeul", 3, 1), (Tokens{"s:han", "p:\n"}));
  EXPECT_EQ(scan("\x82\xa0", 1, 1), (Tokens{"p:\x82", "p:\n"}));
  // ...and one past the NUL stops at the NUL.
  EXPECT_EQ(scan("ha", 40, 1), (Tokens{"s:ha", "p:\n"}));
  EXPECT_EQ(scan("a\x82", 40, 1), (Tokens{"s:a", "p:\x82", "p:\n"}));
}

// A NUL is a character of its own: nothing reads across it, and the text on
// either side is scanned as it would be alone.
TEST_F(ScannerTest, NulsInACountedLine) {
  auto counted = [this](const std::string& line, int banner_mode) {
    sink_.tokens.clear();
    scanner_.scan_counted_line(line.c_str(), static_cast<int>(line.size()), banner_mode);
    return sink_.tokens;
  };
  using namespace std::string_literals;
  EXPECT_EQ(counted("ga\0na"s, 1), (Tokens{"s:ka", "nul", "s:na", "p:\n"}));
  EXPECT_EQ(counted("\0han"s, 1), (Tokens{"nul", "s:han", "p:\n"}));
  EXPECT_EQ(counted("h\0a"s, 1), (Tokens{"p:h", "nul", "s:a", "p:\n"}));
  EXPECT_EQ(counted("\0\0"s, 1), (Tokens{"nul", "nul", "p:\n"}));
  // A lead byte or a KS code marker before a NUL stands as at the line end.
  EXPECT_EQ(counted("\x82\0a"s, 1), (Tokens{"p:\x82", "nul", "s:a", "p:\n"}));
  EXPECT_EQ(counted("<ks:b0a1\0a"s, 1), (Tokens{"p:<ks:b0a1", "nul", "s:a", "p:\n"}));
  // Passed through, in pieces.
  EXPECT_EQ(counted("ab\0\0cd\0"s, 0), (Tokens{"t:ab", "t:nul", "t:nul", "t:cd", "t:nul", "t:\n"}));
  // Without a NUL, exactly scan_line.
  EXPECT_EQ(counted("hangeul", 1), scan("hangeul"));
  EXPECT_EQ(counted("hangeul", 0), scan("hangeul", 0));
}

// sscanf skips any amount of white space before each field.
TEST_F(ScannerTest, KsMarkerAfterLongWhiteSpace) {
  Tokens tokens = scan("<ks:" + std::string(100, ' ') + "b0\n\t a1>");
  ASSERT_FALSE(tokens.empty());
  EXPECT_EQ(tokens[0], "p:<ks:     ");
  tokens = scan("<ks:" + std::string(100, ' ') + "x");
  ASSERT_FALSE(tokens.empty());
  EXPECT_EQ(tokens[0], "p:<");
}

TEST_F(ScannerTest, LiteralStretchCarriesToTheNextLine) {
  EXPECT_EQ(scan("[abc"), (Tokens{"p:a", "p:b", "p:c", "p:\n"}));
  EXPECT_EQ(run_.in_romanized, 0);
  EXPECT_EQ(scan("def]ghi"), (Tokens{"p:d", "p:e", "p:f", "p:ghi", "p:\n"}));
  EXPECT_EQ(run_.in_romanized, 1);
  // Double-byte characters and KS markers are read in a literal stretch too.
  EXPECT_EQ(scan("[\x82\xa0<ks:b0a1>ha]ha"),
            (Tokens{"p:\x82\xa0", "p:<ks:b0a1>", "p:h", "p:a", "s:ha", "p:\n"}));
}

TEST_F(ScannerTest, LongerMarkersAndALetterDelimiter) {
  std::strcpy(options_.ym_off_marker, "((");
  std::strcpy(options_.ym_on_marker, "))");
  EXPECT_EQ(scan("ha((ha)ha))ha"),
            (Tokens{"s:ha", "p:h", "p:a", "p:)", "p:h", "p:a", "s:ha", "p:\n"}));
  options_.delim_char = 'q';
  EXPECT_EQ(scan("haqhaq"), (Tokens{"s:ha", "s:ha", "p:\n"}));
}

// "@" continues a syllable but ends a run of letters: an acronym whose last
// syllable runs past its run stays Latin.
TEST_F(ScannerTest, AcronymSyllablesPastTheRun) {
  options_.archaic_letters = 1;
  EXPECT_EQ(scan("AH@"), (Tokens{"p:AH", "s:@", "p:\n"}));
  EXPECT_EQ(scan("Ah@"), (Tokens{"s:a", "s:h@", "p:\n"}));
}

TEST_F(ScannerTest, PassThroughAndEndOfInput) {
  run_.in_romanized = 0;
  EXPECT_EQ(scan("[ha] <ks:b0a1> \x82", 0), (Tokens{"t:[ha] <ks:b0a1> \x82", "t:\n"}));
  EXPECT_EQ(run_.in_romanized, 0);
  sink_.tokens.clear();
  scanner_.scan_line(nullptr, 0, 1);
  EXPECT_EQ(sink_.tokens, (Tokens{"end"}));
}

TEST_F(ScannerTest, EmptyMarkers) {
  // An empty off-marker ends every romanized stretch at once: all is literal,
  // and the on-marker is swallowed.
  options_.ym_off_marker[0] = '\0';
  EXPECT_EQ(scan("ha]ha"), (Tokens{"p:h", "p:a", "p:h", "p:a", "p:\n"}));
  EXPECT_EQ(run_.in_romanized, 0);

  // An empty on-marker ends every literal stretch at once: the off-marker is
  // swallowed.
  std::strcpy(options_.ym_off_marker, "[");
  options_.ym_on_marker[0] = '\0';
  EXPECT_EQ(scan("ha[ha"), (Tokens{"s:ha", "s:ha", "p:\n"}));
  EXPECT_EQ(run_.in_romanized, 1);

  // Both empty: neither matches, and a line stays in the stretch it began in.
  options_.ym_off_marker[0] = '\0';
  EXPECT_EQ(scan("[ha]"), (Tokens{"p:[", "s:ha", "p:]", "p:\n"}));
  EXPECT_EQ(run_.in_romanized, 1);
  run_.in_romanized = 0;
  EXPECT_EQ(scan("h]a"), (Tokens{"p:h", "p:]", "p:a", "p:\n"}));
  EXPECT_EQ(run_.in_romanized, 0);
}

// The answer the line workers rely on: a line said to keep the stretch leaves
// it as it was, from either stretch, whatever the encoding.
TEST_F(ScannerTest, LinesThatKeepTheStretch) {
  struct Case {
    const char* on;
    const char* off;
    std::string line;
    bool keeps;
  } cases[] = {
      {"]", "[", "han-geul <ks:b0a1> 123", true},
      {"]", "[", "", true},
      {"]", "[", "[abc", false},
      {"]", "[", "abc]", false},
      {"]", "[", std::string("a\0[b", 4), false},  // past a NUL too
      {"]", "[", "\x82[", false},                  // a marker byte in a double-byte character
      {"))", "((", "a(b", false},                  // a first byte is enough
      {"))", "((", "[abc]", true},
      {"", "[", "han", false},  // an empty marker matches anywhere
      {"]", "", "han", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::strcpy(options_.ym_on_marker, c.on);
    std::strcpy(options_.ym_off_marker, c.off);
    int length = static_cast<int>(c.line.size());
    EXPECT_EQ(line_keeps_stretch(options_, c.line.c_str(), length), c.keeps);
    EXPECT_EQ(stretch_moves_only_at_markers(options_), c.on[0] != '\0' && c.off[0] != '\0');
    if (!c.keeps) continue;
    for (TextEncoding encoding : {TextEncoding::sjis, TextEncoding::utf8, TextEncoding::euc_kr}) {
      options_.text_encoding = encoding;
      for (uint8_t stretch : {0, 1}) {
        run_.in_romanized = stretch;
        scanner_.scan_counted_line(c.line.c_str(), length, 1);
        EXPECT_EQ(run_.in_romanized, stretch);
      }
    }
  }
}

TEST_F(ScannerTest, ParserTraceGoesToTheErrorOutput) {
  options_.debug5 = 1;
  EXPECT_EQ(scan("ha"), (Tokens{"s:ha", "p:\n"}));
  err_.flush();
  EXPECT_EQ(trace_, "ymsyllable(\"ha\")");
}

// Generated lines from pieces of every kind, in many settings, on one scanner
// (so answers kept for one line must not leak into the next, which may sit at
// the same address): tokens, the stretch left open and the parser trace equal
// those of the plain reading.
TEST_F(ScannerTest, AgreesWithThePlainReading) {
  const std::vector<std::string> pieces = {
      "a",    "e",    "o",   "u", "i",  "w", "y", "k", "g", "n",    "l",    "r",    "s",  "h",
      "p",    "c",    "A",   "K", "S",  "I", "E", "-", "@", "*",    "[",    "]",    "(",  ")",
      "<ks:", "b0a1", "1 2", " ", "\t", "1", "0", ">", "x", "\x82", "\xb0", "\xff", "H@", "@i"};
  std::mt19937 random(7997);
  std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(0, 12);
  std::uniform_int_distribution<int> setting(0, 1 << 12);
  const char* markers[][2] = {{"[", "]"}, {"", "]"}, {"[", ""}, {"", ""}, {"((", "))"}};
  for (int round = 0; round < 4000; ++round) {
    std::string line;
    for (int n = count(random); n > 0; --n) line += pieces[piece(random)];
    int s = setting(random);
    options_.capitals = s & 1;
    options_.archaic_letters = (s >> 1) & 1;
    options_.delim_char = s & 4 ? 'n' : '-';
    options_.debug5 = (s >> 3) & 1;
    run_.in_romanized = (s >> 4) & 1;
    const char* const* m = markers[(s >> 5) % 5];
    std::strcpy(options_.ym_off_marker, m[0]);
    std::strcpy(options_.ym_on_marker, m[1]);
    int size = static_cast<int>(line.size());
    const int lengths[] = {size, size, size - 1, size - 3, size + 2};
    int length = lengths[(s >> 8) % 5];

    OptionState expected_options = options_;
    RunState expected_run = run_;
    std::string expected_trace;
    Tokens expected =
        reference::scan(expected_options, expected_run, line.c_str(), length, &expected_trace);
    trace_.clear();
    Tokens got = scan(line, length, 1);
    err_.flush();
    SCOPED_TRACE("line \"" + line + "\" length " + std::to_string(length) + " settings " +
                 std::to_string(s));
    ASSERT_EQ(got, expected);
    EXPECT_EQ(run_.in_romanized, expected_run.in_romanized);
    EXPECT_EQ(trace_, expected_trace);
  }
}

// The longest lines the driver accepts (7997 characters). They are run again
// with a 256 KiB stack.
class LongLines : public ScannerTest {
 protected:
  static constexpr int kLongest = 7997;
  static std::string repeat(const std::string& unit, size_t length) {
    std::string s;
    while (s.size() < length) s += unit;
    s.resize(length);
    return s;
  }
};

TEST_F(LongLines, SingleVowels) {
  Tokens expected(kLongest, "s:a");
  expected.push_back("p:\n");
  EXPECT_EQ(scan(repeat("a", kLongest)), expected);
}

TEST_F(LongLines, RunThatFailsOnlyAtItsEnd) {
  std::string line = repeat("akk", kLongest - 1) + "x";
  EXPECT_EQ(scan(line), (Tokens{"p:" + line, "p:\n"}));
}

TEST_F(LongLines, RepeatedWord) {
  Tokens expected;
  for (int i = 0; i < kLongest / 7; ++i) {
    expected.push_back("s:han");
    expected.push_back("s:keul");
  }
  expected.push_back("s:han");  // 7997 = 7 * 1142 + 3
  expected.push_back("p:\n");
  EXPECT_EQ(scan(repeat("hangeul", kLongest)), expected);
}

TEST_F(LongLines, Capitals) {
  Tokens expected(kLongest, "s:a");
  expected.push_back("p:\n");
  EXPECT_EQ(scan(repeat("A", kLongest)), expected);
  std::string latin = repeat("A", kLongest - 1) + "K";
  EXPECT_EQ(scan(latin), (Tokens{"p:" + latin, "p:\n"}));
}

TEST_F(LongLines, DirectParserCall) {
  std::string line = repeat("a", kLongest);
  SyllableParser parser(options_, err_);
  int consumed = 0, whole = 0;
  const char* s = parser.parse_syllable(line.c_str(), kLongest, 0, consumed, whole);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "a");
  EXPECT_EQ(consumed, 1);
  line.back() = 'x';
  EXPECT_EQ(parser.parse_syllable(line.c_str(), kLongest, 0, consumed, whole), nullptr);
}

// Tokens under UTF-8 and EUC-KR text: Hangul as the romanized units it spells,
// symbols as the keys of their glyphs, other characters whole, and every byte
// that begins no character alone, as in Shift JIS text.
TEST_F(ScannerTest, TokensOfUtf8Text) {
  options_.text_encoding = TextEncoding::utf8;
  struct Case {
    std::string line;
    Tokens expected;  // "p:\n" at the end is implied
  } cases[] = {
      {"한글", {"s:han", "s:keul"}},
      {"한글 hangeul ＡＢＣ ABC ㄱ",
       {"s:han", "s:keul", "p: ", "s:han", "s:keul", "p: ", "p:A", "p:B", "p:C", "p: ", "p:ABC",
        "p: ", "l:k"}},
      {"가힝", {"s:ka", "s:hing"}},                   // the first and the last of the 2350
      {"ㅇㆀㆍㆎ", {"l:ng", "l:00", "l:@", "l:@i"}},  // canonical letter spellings
      {"\xE3\x85\xA4", {"p:\xE3\x85\xA4"}},           // the filler has no spelling
      {"똠", {other_syllable(0xB620)}},               // a syllable outside KS X 1001
      {"한-글", {"s:han", "p:-", "s:keul"}},          // a real hyphen stays
      {"han한geul", {"s:han", "s:han", "s:keul"}},
      {"[한a]", {"s:han", "p:a"}},  // literal stretches too
      {"，．￥¥‾～〜【】",
       {"p:,", "p:.", "p:\\", "p:\\", "p:~", "p:\x81\x60", "p:\x81\x60", "p:\x81\x79",
        "p:\x81\x7A"}},
      {"ｰﾞﾟ･｢｣", {"p:\xB0", "p:\xDE", "p:\xDF", "p:\xA5", "p:\xA2", "p:\xA3"}},
      {"日é😀", {"p:日", "p:é", "p:😀"}},
      {"<ks:b0a1>ＡB", {"p:<ks:b0a1>", "p:A", "p:B"}},
      {"hax ~\\", {"p:hax", "p: ", "p:~", "p:\\"}},
  };
  for (Case& c : cases) {
    run_.in_romanized = 1;
    c.expected.push_back("p:\n");
    EXPECT_EQ(scan(c.line), c.expected) << c.line;
  }
}

TEST_F(ScannerTest, InvalidUtf8IsSingleBytes) {
  options_.text_encoding = TextEncoding::utf8;
  struct Case {
    std::string line;
    Tokens expected;
  } cases[] = {
      {"\x80", {"p:\x80"}},  // lone continuation
      {std::string("\xBF") + "a", {"p:\xBF", "s:a"}},
      {"\xED\x95", {"p:\xED", "p:\x95"}},  // truncated
      {std::string("\xED\x95") + "a", {"p:\xED", "p:\x95", "s:a"}},
      {"\xF0\x9F\x98", {"p:\xF0", "p:\x9F", "p:\x98"}},
      {"\xC0\xAF", {"p:\xC0", "p:\xAF"}},  // overlong "/"
      {"\xE0\x80\xAF", {"p:\xE0", "p:\x80", "p:\xAF"}},
      {"\xED\xA0\x80", {"p:\xED", "p:\xA0", "p:\x80"}},                // surrogate
      {"\xF4\x90\x80\x80", {"p:\xF4", "p:\x90", "p:\x80", "p:\x80"}},  // past U+10FFFF
      {"\xFF\xFE", {"p:\xFF", "p:\xFE"}},
      {"\x82\xA0ha", {"p:\x82", "p:\xA0", "s:ha"}},  // no Shift JIS pairs
      {"\xB0\xA1", {"p:\xB0", "p:\xA1"}},
  };
  for (Case& c : cases) {
    c.expected.push_back("p:\n");
    EXPECT_EQ(scan(c.line), c.expected) << testing::PrintToString(c.line);
  }
  // A character cut by the line's count is bytes of its own.
  EXPECT_EQ(scan("한글", 4, 1), (Tokens{"s:han", "p:\xEA", "p:\n"}));
  EXPECT_EQ(scan("한", 2, 1), (Tokens{"p:\xED", "p:\x95", "p:\n"}));
}

TEST_F(ScannerTest, TokensOfEucKrText) {
  options_.text_encoding = TextEncoding::euc_kr;
  struct Case {
    std::string line;
    Tokens expected;
  } cases[] = {
      {"\xC7\xD1\xB1\xDB", {"s:han", "s:keul"}},  // 한글
      {"\xC7\xD1\xB1\xDB hangeul \xA3\xC1\xA3\xC2 ABC \xA4\xA1",
       {"s:han", "s:keul", "p: ", "s:han", "s:keul", "p: ", "p:A", "p:B", "p: ", "p:ABC",
        "p: ", "l:k"}},
      {"\xB0\xA1\xC8\xFE", {"s:ka", "s:hing"}},
      {"\xA4\xB7\xA4\xFE", {"l:ng", "l:@i"}},
      {"\xA4\xD4", {"p:\xA4\xD4"}},                                 // the filler
      {"\xA1\xBC\xA1\xCD\xA3\xAC", {"p:\x81\x79", "p:\\", "p:,"}},  // 【 ￥ ，
      {"\xA1\xA1\xCA\xA1", {"p:\xA1\xA1", "p:\xCA\xA1"}},           // ideographic space, a hanja
      {"\xB0\xA1\xA1", {"s:ka", "p:\xA1"}},                         // a lone byte at the end
      {std::string("\xC7") + "a", {"p:\xC7", "s:a"}},               // past CP949's leads
      {"\x82"
       "0",
       {"p:\x82", "p:0"}},  // no Shift JIS pairs
      {"\xFF\xA1\xA1", {"p:\xFF", "p:\xA1\xA1"}},
      {std::string("[\xC7\xD1") + "a]", {"s:han", "p:a"}},
  };
  for (Case& c : cases) {
    run_.in_romanized = 1;
    c.expected.push_back("p:\n");
    EXPECT_EQ(scan(c.line), c.expected) << testing::PrintToString(c.line);
  }
  EXPECT_EQ(scan("\xC7\xD1", 1, 1), (Tokens{"p:\xC7", "p:\n"}));
}

std::string utf8_of(std::initializer_list<uint32_t> cps) {
  std::string s;
  for (uint32_t cp : cps) {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

TEST_F(ScannerTest, ConjoiningJamo) {
  options_.text_encoding = TextEncoding::utf8;
  const std::string han = utf8_of({0x1112, 0x1161, 0x11AB});   // 한, decomposed
  const std::string geul = utf8_of({0x1100, 0x1173, 0x11AF});  // 글
  const std::string ttom = utf8_of({0x1104, 0x1169, 0x11B7});  // 똠
  struct Case {
    std::string line;
    Tokens expected;
  } cases[] = {
      {han + geul, {"s:han", "s:keul"}},
      {utf8_of({0x1112, 0x1161}), {"s:ha"}},
      {utf8_of({0xD558, 0x11AB}), {"s:han"}},           // 하 and a final
      {utf8_of({0xD55C, 0x11AB}), {"s:han", "l:n"}},    // 한 and one more
      {utf8_of({0x1112}) + "a", {"l:h", "s:a"}},        // an initial alone
      {utf8_of({0x1161, 0x11AB}), {"l:a", "l:n"}},      // a vowel, a final
      {utf8_of({0x11AF, 0x11B0}), {"l:r", "l:rk"}},     // finals: letters ㄹ ㄺ
      {utf8_of({0x1140, 0x119E}), {"l:z", "l:@"}},      // old letters with their own
      {utf8_of({0x1113}), {"p:" + utf8_of({0x1113})}},  // an old one without
      {utf8_of({0x115F, 0x1160}), {"p:" + utf8_of({0x115F}), "p:" + utf8_of({0x1160})}},
      {utf8_of({0x1112, 0x1161, 0x11C3}), {"s:ha", "p:" + utf8_of({0x11C3})}},
      {ttom, {other_syllable(0xB620)}},
      {utf8_of({0xB620}), {other_syllable(0xB620)}},
  };
  for (Case& c : cases) {
    c.expected.push_back("p:\n");
    EXPECT_EQ(scan(c.line), c.expected) << testing::PrintToString(c.line);
  }
  // A composition cut by the line's count takes what is left.
  EXPECT_EQ(scan(han, 8, 1), (Tokens{"s:ha", "p:\xE1", "p:\x86", "p:\n"}));
}

TEST_F(ScannerTest, Cp949Syllables) {
  options_.text_encoding = TextEncoding::euc_kr;
  struct Case {
    std::string line;
    Tokens expected;
  } cases[] = {
      {"\x81\x41", {other_syllable(0xAC02)}},
      {"\xC6\x52", {other_syllable(0xD7A3)}},
      {std::string("\xB0") + "a", {other_syllable(0xCEBB)}},
      {"\x8C\x63\xC7\xD1", {other_syllable(0xB620), "s:han"}},  // 똠한
      {"\xC6\x53", {"p:\xC6", "p:S"}},                          // past the last syllable
      {"\xA1\x7B", {"p:\xA1", "p:{"}},                          // between the trail ranges
      {"\x81\x30", {"p:\x81", "p:0"}},                          // and below them
      {"\xA1\x9F", {other_syllable(0xC90B)}},                   // the last trail of a short lead
      {"\x81", {"p:\x81"}},
  };
  for (Case& c : cases) {
    run_.in_romanized = 1;
    c.expected.push_back("p:\n");
    EXPECT_EQ(scan(c.line), c.expected) << testing::PrintToString(c.line);
  }
  EXPECT_EQ(scan("\x81\x41", 1, 1), (Tokens{"p:\x81", "p:\n"}));
}

TEST_F(ScannerTest, RomanizedSyllablesBeyondKsX1001) {
  struct Case {
    std::string line;
    Tokens classic;  // "p:\n" at the end is implied
    Tokens all;      // with all_syllables
  } cases[] = {
      {"ttom", {"s:ttom"}, {other_syllable(0xB620)}},
      {"haeh", {"s:haeh"}, {other_syllable(0xD58F)}},
      {"ttombang-gak-ha",
       {"s:ttom", "s:pang", "s:kak", "s:ha"},
       {other_syllable(0xB620), "s:pang", "s:kak", "s:ha"}},
      {"hangeul", {"s:han", "s:keul"}, {"s:han", "s:keul"}},
      {"*kk ttom", {"l:kk", "p: ", "s:ttom"}, {"l:kk", "p: ", other_syllable(0xB620)}},
      {"Ttom", {"s:ttom"}, {other_syllable(0xB620)}},
      {"TTOM", {"p:TTOM"}, {"p:TTOM"}},  // capitals: the acronym rule as ever
      {"hax", {"p:hax"}, {"p:hax"}},
  };
  for (Case& c : cases) {
    c.classic.push_back("p:\n");
    c.all.push_back("p:\n");
    options_.all_syllables = 0;
    EXPECT_EQ(scan(c.line), c.classic) << c.line;
    options_.all_syllables = 1;
    EXPECT_EQ(scan(c.line), c.all) << c.line;
  }
  // Archaic letters make no modern syllable; with them on, the syllable
  // parser reads the line, and finds the same modern ones.
  options_.archaic_letters = 1;
  EXPECT_EQ(scan("zam"), (Tokens{"s:zam", "p:\n"}));
  EXPECT_EQ(scan("ttom-haeh"), (Tokens{other_syllable(0xB620), other_syllable(0xD58F), "p:\n"}));
  options_.archaic_letters = 0;
  options_.debug5 = 1;
  EXPECT_EQ(scan("ttom-haeh"), (Tokens{other_syllable(0xB620), other_syllable(0xD58F), "p:\n"}));
}

// Every modern syllable, typed as UTF-8, as conjoining jamo, as CP949 or in
// YM-Roman (with all_syllables), is one syllable with its index.
TEST_F(ScannerTest, EveryModernSyllableInEveryForm) {
  options_.all_syllables = 1;
  char spelling[16];
  for (int offset = 0; offset < kModernSyllableCount; ++offset) {
    uint32_t cp = 0xAC00 + static_cast<uint32_t>(offset);
    int index = modern_syllable_of_code_point(cp);
    ASSERT_TRUE(modern_syllable_spelling(index, spelling));
    // Appended piece by piece: GCC 12 reports a false -Wrestrict on chains
    // of operator+.
    std::string token = "s:";
    token += spelling;
    if (index >= kSyllableCount) {
      token += '=';
      token += std::to_string(index);
    }
    Tokens expected = {token, "p:\n"};
    SyllableParts p = syllable_parts_of(offset);
    std::string jamo = utf8_of({0x1100u + p.initial, 0x1161u + p.vowel});
    if (p.final != 0) jamo += utf8_of({0x11A7u + p.final});
    uint16_t code =
        index < kSyllableCount ? syllable_ks_code(index) : cp949_code_of_syllable(index);
    std::string cp949 = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    options_.text_encoding = TextEncoding::utf8;
    ASSERT_EQ(scan(utf8_of({cp})), expected) << offset;
    ASSERT_EQ(scan(jamo), expected) << offset;
    options_.text_encoding = TextEncoding::euc_kr;
    ASSERT_EQ(scan(cp949), expected) << offset;
    options_.text_encoding = TextEncoding::sjis;
    ASSERT_EQ(scan(spelling), expected) << offset;
  }
}

// Every syllable of KS X 1001, typed as UTF-8 or as EUC-KR, is the unit its
// romanized spelling gives.
TEST_F(ScannerTest, EverySyllableInBothEncodings) {
  std::span<const uint16_t> cps = hangul_syllable_code_points();
  ASSERT_EQ(cps.size(), static_cast<size_t>(kSyllableCount));
  for (int i = 0; i < kSyllableCount; ++i) {
    uint32_t cp = cps[static_cast<size_t>(i)];
    std::string utf8 = {static_cast<char>(0xE0 | cp >> 12),
                        static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                        static_cast<char>(0x80 | (cp & 0x3F))};
    KsCode code = syllable_ks_code(i);
    std::string euc = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    Tokens expected = {std::string("s:") + SyllableTable[i], "p:\n"};
    options_.text_encoding = TextEncoding::utf8;
    ASSERT_EQ(scan(utf8), expected) << i;
    options_.text_encoding = TextEncoding::euc_kr;
    ASSERT_EQ(scan(euc), expected) << i;
    options_.text_encoding = TextEncoding::sjis;
    ASSERT_EQ(scan(SyllableTable[i]), expected) << i;
  }
}

}  // namespace
}  // namespace muntal
