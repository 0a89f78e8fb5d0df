// Hints for a person at a terminal who may be lost: written once each on
// standard error, and only when standard error is a terminal, so that no pipe
// or file ever sees them.
#pragma once

#include <cstddef>

namespace muntal {

// True when `text` (`length` bytes) is well-formed UTF-8 that holds Hangul
// (syllables, conjoining jamo or compatibility letters): what a UTF-8
// terminal types, and what the classic Shift JIS reading draws as nonsense.
bool is_utf8_hangul_text(const char* text, size_t length);

// The hint for such text under the Shift JIS reading, translated.
const char* utf8_reading_hint();

// The hint for standard input read from a terminal: how to end it and where
// help is, translated.
const char* terminal_input_hint();

}  // namespace muntal
