/*
 * Checks the text helpers against tables of hand-written cases and, for UTF-8, against a second
 * encoder kept here. That encoder serves two tests: one walks the code points from U+0080 to
 * U+10FFFF through length and decode, the other compares the accepted byte strings with what the
 * encoder would produce. The checks of byte ranges loop over the values and restate the ranges, so
 * a deliberate change of a range must be made in both places. The formatted message of fatal_error
 * is checked here too. The tests share no state and can run in any order.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fatal.h"

namespace muntal {
namespace {

TEST(SkipBlanks, SkipsBlanksAndTabsOnly) {
  const char* text = " \t x";
  // On char pointers EXPECT_EQ compares addresses, so this checks the position in the text and not
  // just the character found.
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

// The tables give the matched length, which is the keyword's and not the text's: "notra" against
// "notrans" gives 5, "q" against "Quiet" gives 1. Leading blanks are not skipped, so " capon"
// gives 0.
TEST(MatchKeyword, Cases) {
  struct Case {
    const char* keyword;
    const char* text;
    int first_only;
    int expected;
  } cases[] = {
      {"capon", "capon", 0, 5},  {"capon", "CAPON", 0, 5},   {"capon", "Capon", 1, 5},
      {"capon", "CApon", 1, 0},  {"notra", "notrans", 0, 5}, {"q", "Quiet", 0, 1},
      {"capon", "capo", 0, 0},   {"", "anything", 0, 0},     {"kh", "Kh", 1, 2},
      {"kh", "KH", 1, 0},        {"kh", "KH", 0, 2},         {"@i", "@i", 1, 2},
      {"capon", " capon", 0, 0}, {"kk", "k", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(match_keyword(c.keyword, c.text, c.first_only), c.expected)
        << c.keyword << " / " << c.text << " / " << c.first_only;
  }
}

TEST(MatchKeyword, OnlyAsciiCapitalsFold) {
  // 0xC1 is not folded, and the keyword is never folded.
  EXPECT_EQ(match_keyword("a", "\xC1", 0), 0);
  // The text's 'a' stays as it is and differs from 'A'. In the next case the text's 'A' is folded
  // to 'a' first, so a keyword with a capital in a folded position cannot match even itself.
  EXPECT_EQ(match_keyword("A", "a", 0), 0);
  EXPECT_EQ(match_keyword("A", "A", 0), 0);
}

TEST(EscapeControls, ControlBytesBecomeOctal) {
  // Bytes from 0x80 up stay, even 0x82, and so does the backslash, so an escape in the result
  // cannot be told from the same characters typed in the text.
  EXPECT_EQ(escape_controls("plain text, \xE9\x82\xA0 and \\"), "plain text, \xE9\x82\xA0 and \\");
  EXPECT_EQ(escape_controls("a\tb"), "a\tb");  // tabs stay
  EXPECT_EQ(escape_controls("\x1b[2J\x01\x1f\x7f\n\r"), "\\033[2J\\001\\037\\177\\012\\015");
  EXPECT_EQ(escape_controls(""), "");
}

// Some literals are split after a hex escape because the escape would otherwise take the following
// digit: "\x9B" and "2J" written as one would read 9B2. In the overlong case C0 is no valid lead
// byte and is copied alone, then 9B is escaped as a lone C1 byte.
TEST(EscapeTerminalControls, EveryControlATerminalObeys) {
  struct Case {
    const char* name;
    std::string text;
    std::string escaped;
  } cases[] = {
      {"plain text and Hangul", "plain \xED\x95\x9C\xEA\xB8\x80 \\",
       "plain \xED\x95\x9C\xEA\xB8\x80 \\"},
      {"the tab stays", "a\tb", "a\tb"},
      {"C0 and DEL", "\x1b]0;x\x07\x7f", "\\033]0;x\\007\\177"},
      {"C1 in UTF-8",
       "\xC2\x9B"
       "2J\xC2\x85",
       "\\302\\2332J\\302\\205"},
      {"raw C1 bytes",
       "\x9B"
       "2J\x85",
       "\\2332J\\205"},
      {"overlong ESC", "\xC0\x9B\xE0\x80\x9B", "\xC0\\233\xE0\\200\\233"},
      {"bidirectional controls",
       "\xE2\x80\xAE\xE2\x80\xAA\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C",
       "\\342\\200\\256\\342\\200\\252\\342\\201\\246\\342\\201\\251\\342\\200\\216\\342\\200\\217"
       "\\330\\234"},
      // Characters whose UTF-8 holds bytes 0x80-0x9F stay whole; so do other
      // characters of no width, which steer nothing.
      {"continuation bytes of characters", "\xED\x95\x9C\xE2\x80\x8B\xCC\x81\xE2\x80\xA9",
       "\xED\x95\x9C\xE2\x80\x8B\xCC\x81\xE2\x80\xA9"},
      {"EUC-KR and lone bytes", "\xC7\xD1\xB1\xDB\xFF\xE2", "\xC7\xD1\xB1\xDB\xFF\xE2"},
      {"a truncated sequence", "\xE2\x80", "\xE2\\200"},
      {"NUL inside", std::string("a\0b", 3), "a\\000b"},
  };
  // The std::string fields keep their length on the way to string_view, which is what carries the
  // case with a NUL inside.
  for (const Case& c : cases) EXPECT_EQ(escape_terminal_controls(c.text), c.escaped) << c.name;
}

TEST(TerminalControlLength, ControlsAndTheirLengths) {
  EXPECT_EQ(terminal_control_length("\x1b", 1), 1u);
  EXPECT_EQ(terminal_control_length("\xC2\x9B", 2), 2u);
  EXPECT_EQ(terminal_control_length("\xC2\x9B", 1), 0u);  // only the lead byte is there
  EXPECT_EQ(terminal_control_length("\xE2\x80\xAE", 3), 3u);
  EXPECT_EQ(terminal_control_length("\x9B", 1), 1u);
  // U+00A0 is the first code point after the C1 range, so its two bytes are no control.
  EXPECT_EQ(terminal_control_length("\xC2\xA0", 2), 0u);
  EXPECT_EQ(terminal_control_length("\t", 1), 0u);
  // With nothing available the result is 0 whatever the pointer holds.
  EXPECT_EQ(terminal_control_length("x", 0), 0u);
  for (uint32_t c = 0; c < 0x3000; ++c) {
    const bool bidi = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                      (c >= 0x2066 && c <= 0x2069);
    EXPECT_EQ(is_bidi_control(c), bidi) << c;
  }
}

TEST(LeadByte, ShiftJisRanges) {
  // An int counter, since an unsigned char would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    bool expected = (b >= 0x80 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(is_lead_byte(static_cast<unsigned char>(b)), expected) << b;
  }
}

TEST(FatalError, CarriesFormattedMessageAndStatus) {
  try {
    fatal_error(1, "line #%d too long\n", 42);
    // Reached only if fatal_error returns; it is expected to leave by throwing.
    FAIL() << "fatal_error returned";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.message, "line #42 too long\n");
  }
}

// The canonical UTF-8 form of a code point.
std::string encode_utf8(uint32_t c) {
  // Written apart from put_utf8, so that a mistake there is not repeated in what the tests expect.
  // Surrogates are encoded like other values, which gives the round trip its sequences to reject.
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

bool is_surrogate(uint32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

TEST(Utf8, EveryCodePointRoundTrips) {
  // Starts at 0x80 because utf8_sequence_length gives 0 for ASCII. ASSERT stops at the first
  // failure instead of reporting up to a million.
  for (uint32_t c = 0x80; c <= 0x10FFFF; ++c) {
    std::string s = encode_utf8(c);
    int expected = is_surrogate(c) ? 0 : static_cast<int>(s.size());
    ASSERT_EQ(utf8_sequence_length(s.data(), static_cast<long>(s.size())), expected) << c;
    if (expected != 0) {
      ASSERT_EQ(utf8_decode(s.data(), expected), c);
    }
    // One byte short is never a character.
    ASSERT_EQ(utf8_sequence_length(s.data(), static_cast<long>(s.size()) - 1), 0) << c;
  }
}

// A sequence is accepted exactly when it is the canonical form of a code point
// that is no surrogate: this rejects overlong forms, stray continuation bytes
// and values past U+10FFFF.
TEST(Utf8, AcceptsOnlyCanonicalForms) {
  // Finds the expected length the slow way: decode the first n bytes without checking them, encode
  // the value again and compare. C0 80 decodes to 0, which encodes as the single byte 00, so it is
  // not canonical.
  auto check = [](const std::string& s) {
    int length = utf8_sequence_length(s.data(), static_cast<long>(s.size()));
    bool canonical = false;
    for (int n = 2; n <= static_cast<int>(s.size()) && !canonical; ++n) {
      int lead_bits = n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07;
      uint32_t c = static_cast<unsigned char>(s[0]) & lead_bits;
      for (int i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
      // The range test comes first: a lead byte such as 0xF7 can decode past U+10FFFF, which the
      // encoder has no form for.
      canonical = c <= 0x10FFFF && !is_surrogate(c) && encode_utf8(c) == s.substr(0, n);
      if (canonical) {
        EXPECT_EQ(length, n) << testing::PrintToString(s);
        return;
      }
    }
    EXPECT_EQ(length, 0) << testing::PrintToString(s);
  };
  for (int a = 0x80; a < 0x100; ++a) {
    for (int b = 0; b < 0x100; ++b) {
      // The third byte takes values on both sides of each end of the continuation range 0x80-0xBF,
      // the fourth an ASCII letter and both ends. Trying every value of all four bytes would take
      // far too long.
      for (int c : {0x00, 0x7F, 0x80, 0xBF, 0xC0}) {
        for (int d : {0x41, 0x80, 0xBF}) {
          check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                 static_cast<char>(d)});
        }
      }
    }
  }
  // The strings above hold four bytes and begin at 0x80 or higher, so an ASCII first byte and a
  // cut sequence are checked apart.
  EXPECT_EQ(utf8_sequence_length("A\x80", 2), 0);
  EXPECT_EQ(utf8_sequence_length("\xC3\xA9", 1), 0);
}

}  // namespace
}  // namespace muntal
