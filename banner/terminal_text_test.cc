// The terminal's view of drawn text under each encoding.
#include "banner/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace muntal {
namespace {

// Checks the "?" replacement, the extra column count and the escape introducer lengths against
// tables of byte strings. This helper runs append_for_terminal on an empty string, so a table row
// compares the complete output. The byte 9B recurs under the three encodings, because its meaning
// depends on the encoding and on its neighbours.
std::string shown(TextEncoding encoding, const std::string& text) {
  std::string out;
  append_for_terminal(out, encoding, text.data(), text.size());
  return out;
}

TEST(TerminalText, ControlsOfEachEncodingAreQuestionMarks) {
  using E = TextEncoding;
  // Some literals are split after a hex escape because the escape takes in every hex digit that
  // follows: "\x9B2J" would read 9B2 as one value. The strings are built from plain literals, so a
  // zero byte would end a case early.
  struct Case {
    const char* name;
    E encoding;
    std::string text;
    std::string shown;
  } cases[] = {
      {"C0 and DEL everywhere, the tab kept", E::sjis, "a\x1b[2J\x07\x7f\tb", "a?[2J??\tb"},
      {"C0 under UTF-8", E::utf8, "\x1b]0;x\x07", "?]0;x?"},
      {"C0 under EUC-KR", E::euc_kr, "\r\x01", "??"},
      // UTF-8: C1 characters, raw bytes, overlong forms, bidirectional controls.
      {"UTF-8 C1", E::utf8,
       "[\xC2\x9B"
       "2J\xC2\x85]",
       "[?2J?]"},
      {"UTF-8 raw C1 bytes", E::utf8,
       "[\x9B"
       "2J\x85]",
       "[?2J?]"},
      {"UTF-8 overlong ESC", E::utf8, "\xC0\x9B\xE0\x80\x9B\xF0\x80\x80\x9B", "?????????"},
      {"UTF-8 lone and truncated bytes", E::utf8, "\xFF\xE2\x80", "???"},
      {"UTF-8 bidirectional controls", E::utf8,
       "a\xE2\x80\xAE"
       "b\xE2\x80\xAA\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C",
       "a?b??????"},
      {"UTF-8 characters kept", E::utf8, "\xED\x95\x9C\xC2\xA0\xE2\x80\x8B\xE2\x96\x80",
       "\xED\x95\x9C\xC2\xA0\xE2\x80\x8B\xE2\x96\x80"},
      // EUC-KR: a byte 0x80-0x9F is never part of a pair.
      {"EUC-KR pairs kept", E::euc_kr, "\xC7\xD1\xB1\xDB", "\xC7\xD1\xB1\xDB"},
      {"EUC-KR raw C1 bytes", E::euc_kr,
       "\x9B"
       "2J\x85\xC7\x9B",
       "?2J?\xC7?"},
      {"EUC-KR: UTF-8 controls lose their C1 bytes", E::euc_kr, "\xC2\x9B\xE2\x80\xAE",
       "\xC2?\xE2?\xAE"},
      // Shift JIS: a lead byte with its trail is a character.
      {"Shift JIS pairs with C1 bytes kept", E::sjis, "\x81\x9B\x88\x9F\xE0\x85\x9B\x40",
       "\x81\x9B\x88\x9F\xE0\x85\x9B\x40"},
      {"Shift JIS lone C1 bytes", E::sjis,
       "\x9B"
       "2J\x85",
       "?2J?"},
      {"Shift JIS lead byte at the end", E::sjis, "a\x9B", "a?"},
      {"Shift JIS lead byte before ESC", E::sjis, "\x9B\x1b", "??"},
      {"Shift JIS half-width katakana kept", E::sjis, "\xB1\xDF\xA1", "\xB1\xDF\xA1"},
      {"Shift JIS lead byte 0xE0 alone kept", E::sjis, "\xE0", "\xE0"},
  };
  // EXPECT_EQ carries on after a mismatch, so one run reports every failing row, and the name
  // tells which row it was.
  for (const Case& c : cases) EXPECT_EQ(shown(c.encoding, c.text), c.shown) << c.name;
}

TEST(TerminalText, ExtraColumnsAreTheBidirectionalControlsUnderUtf8) {
  // Holds U+202E and U+2066, which count one each, then the C1 character C2 9B and the combining
  // accent CC 81, which add nothing. The other two encodings give 0 for the same bytes.
  const std::string text = "a\xE2\x80\xAE\xE2\x81\xA6\xC2\x9B\xCC\x81";
  EXPECT_EQ(extra_shown_columns(TextEncoding::utf8, text.data(), text.data() + text.size()), 2u);
  EXPECT_EQ(extra_shown_columns(TextEncoding::sjis, text.data(), text.data() + text.size()), 0u);
  EXPECT_EQ(extra_shown_columns(TextEncoding::euc_kr, text.data(), text.data() + text.size()), 0u);
}

TEST(TerminalText, EscapeIntroducers) {
  using E = TextEncoding;
  // The rows with length 0 include BEL, a bidirectional control and a lone E2, which
  // append_for_terminal does replace: being shown as "?" is not enough to count as an introducer.
  // Under Shift JIS, 9B alone gives 1 but 81 9B gives 0, since there it is a trail byte.
  struct Case {
    E encoding;
    std::string text;
    size_t length;
  } cases[] = {
      {E::sjis, "\x1b", 1},       {E::utf8, "\xC2\x9B", 2},     {E::utf8, "\x9B", 1},
      {E::euc_kr, "\x9B", 1},     {E::sjis, "\x9B", 1},         {E::sjis, "\x81\x9B", 0},
      {E::utf8, "\x07", 0},       {E::utf8, "\xE2\x80\xAE", 0}, {E::utf8, "\xE2", 0},
      {E::euc_kr, "\xC7\xD1", 0}, {E::utf8, "\xED\x95\x9C", 0}, {E::sjis, "a", 0},
  };
  for (const Case& c : cases) {
    // The end pointer is the end of the case's own string, so a lone lead byte is tested with
    // nothing after it.
    EXPECT_EQ(escape_introducer_length(c.encoding, c.text.data(), c.text.data() + c.text.size()),
              c.length)
        << static_cast<int>(c.encoding) << " " << c.text;
  }
}

}  // namespace
}  // namespace muntal
