/*
 * Checks the text helpers at their edges: empty text, text that ends early, letter case and the
 * bounds of byte ranges. The last test covers the exception through which fatal errors leave a
 * run.
 */
#include "driver/text.h"

#include <gtest/gtest.h>

#include "driver/fatal.h"

namespace muntal {
namespace {

TEST(SkipBlanks, SkipsBlanksAndTabsOnly) {
  const char* text = " \t x";
  // The result points into the text passed in, so addresses are compared: blank, tab and blank are
  // skipped, leaving offset 3.
  EXPECT_EQ(skip_blanks(text), text + 3);
  EXPECT_EQ(skip_blanks(""), nullptr);
  EXPECT_EQ(skip_blanks(" \t \t"), nullptr);
  const char* newline = " \nx";  // a line feed is not a blank
  EXPECT_EQ(skip_blanks(newline), newline + 1);
}

TEST(WordLength, StopsAtBlankTabOrEnd) {
  EXPECT_EQ(word_length("abc def"), 3);
  EXPECT_EQ(word_length("abc\tdef"), 3);
  EXPECT_EQ(word_length("abc"), 3);
  EXPECT_EQ(word_length(""), 0);
  EXPECT_EQ(word_length(" abc"), 0);
}

TEST(MatchKeyword, Cases) {
  // A match is a prefix match that returns the keyword's length, hence 5 for "notra" in "notrans".
  // With first_only set, only the first letter folds: "Capon" matches, "CApon" fails at its second
  // letter.
  struct Case {
    const char* keyword;
    const char* text;
    int first_only;
    int expected;
  } cases[] = {
      {"capon", "capon", 0, 5},     {"capon", "CAPON", 0, 5},    {"capon", "Capon", 1, 5},
      {"capon", "CApon", 1, 0},     {"notra", "notrans", 0, 5},  {"q", "Quiet", 0, 1},
      {"capon", "capo", 0, 0},      {"", "anything", 0, 0},      {"kh", "Kh", 1, 2},
      {"kh", "KH", 1, 0},           {"kh", "KH", 0, 2},          {"@i", "@i", 1, 2},
      {"capon", " capon", 0, 0},    {"kk", "k", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(match_keyword(c.keyword, c.text, c.first_only), c.expected)
        << c.keyword << " / " << c.text << " / " << c.first_only;
  }
}

TEST(MatchKeyword, OnlyAsciiCapitalsFold) {
  // 0xC1 is not folded, and the keyword is never folded.
  EXPECT_EQ(match_keyword("a", "\xC1", 0), 0);
  EXPECT_EQ(match_keyword("A", "a", 0), 0);
  // The text folds to "a" and then differs from "A", so a keyword with a capital cannot match even
  // itself.
  EXPECT_EQ(match_keyword("A", "A", 0), 0);
}

TEST(LeadByte, ShiftJisRanges) {
  for (int b = 0; b < 256; ++b) {
    bool expected = (b >= 0x80 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(is_lead_byte(static_cast<unsigned char>(b)), expected) << b;
  }
}

TEST(FatalError, CarriesFormattedMessageAndStatus) {
  try {
    fatal_error(1, "line #%d too long\n", 42);
    FAIL() << "fatal_error returned";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.message, "line #42 too long\n");
  }
}

}  // namespace
}  // namespace muntal
