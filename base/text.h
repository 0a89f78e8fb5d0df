// Small text helpers used by every layer: blank skipping, word length, the
// prefix keyword match with A-Z folding, the Shift JIS lead-byte test, UTF-8
// sequences, and user text made safe to echo in a message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace muntal {

// First character that is neither a blank nor a tab, or nullptr when only
// blanks and tabs (or nothing) remain.
const char* skip_blanks(const char* text);

// Number of characters before the first blank, tab or NUL.
int word_length(const char* text);

// Length of `keyword` when `text` begins with it, else 0. The first copied
// character of the text is folded from A-Z to a-z; with `first_only` 0 every
// copied character is. The keyword itself is never folded, and whatever follows
// its length in the text is not looked at.
int16_t match_keyword(const char* keyword, const char* text, int first_only);

// True for the bytes that begin a Shift JIS double-byte character.
constexpr bool is_lead_byte(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Length (2 to 4) of the well-formed UTF-8 sequence of several bytes at
// `text`, looking at no more than `available` bytes; 0 for anything else: an
// ASCII byte, a stray continuation byte, a truncated, overlong or surrogate
// sequence, or a value past U+10FFFF.
int utf8_sequence_length(const char* text, long available);

// The code point of a sequence that utf8_sequence_length() accepted.
uint32_t utf8_decode(const char* text, int length);

// Appends code point `code` (at most U+10FFFF) to `out` as UTF-8.
void put_utf8(std::string& out, uint32_t code);

// `text` for echoing in a message: every control byte (0x00-0x1F and 0x7F,
// except the tab) as a backslash and three octal digits, so that echoed text
// cannot drive the terminal; every other byte as it is. (The classic
// messages' echo; escape_terminal_controls is the whole set.)
std::string escape_controls(const char* text);

// True for the bidirectional formatting characters U+061C, U+200E, U+200F,
// U+202A-U+202E and U+2066-U+2069: a terminal that sets text both ways obeys
// them, turning round what follows on the line.
bool is_bidi_control(uint32_t code);

// The bytes of the character at `text` (no more than `available` looked at)
// that a terminal may obey, or 0 for any other: a C0 control but the tab,
// DEL, a C1 control (U+0080-U+009F) or a bidirectional formatting character
// in UTF-8, and a byte 0x80-0x9F outside a well-formed UTF-8 sequence, which
// a terminal of 8-bit bytes (or one reading EUC-KR) takes as a C1 control.
// That byte is also the last of every overlong form of a C0 or C1 control,
// so escaping it leaves no such form whole.
size_t terminal_control_length(const char* text, long available);

// `text` with every byte of each control terminal_control_length finds as a
// backslash and three octal digits, every other byte as it is: for text that
// muntal did not write itself (a font's name, a file name, a directory from
// the environment) wherever a message or a terminal shows it.
std::string escape_terminal_controls(std::string_view text);

}  // namespace muntal
