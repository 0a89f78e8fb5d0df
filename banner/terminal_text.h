// What a terminal is shown of the text the banner draws (and of its ink): each
// character that the terminal would obey instead of showing becomes "?", as
// ls shows file names, by the rules of the text's encoding; and which bytes
// of the ANSI form's passed-through text could begin an escape sequence.
#pragma once

#include <cstddef>
#include <string>

#include "base/option_state.h"

namespace muntal {

// One character of drawn text at a terminal: its bytes, and whether it is a
// control that is shown as "?".
struct TerminalPiece {
  size_t bytes = 1;
  bool control = false;
};

// The character at `p` (before `end`) as a terminal reading `encoding` takes
// it. Every encoding: a C0 control but the tab, and DEL. UTF-8: a C1 control
// (U+0080-U+009F), a bidirectional formatting character (is_bidi_control),
// and each byte of no well-formed sequence (a lone byte, a stray continuation,
// a truncated or overlong form, which a lenient reader could take for ESC).
// EUC-KR: a byte 0x80-0x9F, which is never part of a pair there and is a C1
// control to a terminal. Shift JIS: a byte 0x80-0x9F that does not begin a
// pair with a trail byte (0x40-0x7E, 0x80-0xFC); a lead byte with its trail
// is one character, even when the trail is 0x80-0x9F.
TerminalPiece terminal_piece(TextEncoding encoding, const char* p, const char* end);

// Appends `length` bytes of `text` to `out` as a terminal is shown them: each
// control of terminal_piece as "?" -- one for a UTF-8 character, one per byte
// under the other encodings, so that the "?"s take the columns that
// text_columns gave the control (shown_columns says where they differ).
void append_for_terminal(std::string& out, TextEncoding encoding, const char* text, size_t length);

// Columns that append_for_terminal's "?"s add to text_columns() of the same
// text: one for each bidirectional formatting character under UTF-8, which
// takes no column as it is.
size_t extra_shown_columns(TextEncoding encoding, const char* p, const char* end);

// The bytes at `p` that could begin an escape sequence in the ANSI form's
// passed-through text, which keeps its other bytes: ESC, and a C1 control as
// terminal_piece finds one under `encoding` (a UTF-8 C1 character, a byte
// 0x80-0x9F standing alone); 0 for anything else.
size_t escape_introducer_length(TextEncoding encoding, const char* p, const char* end);

}  // namespace muntal
