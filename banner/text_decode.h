// Plain text of the input's encoding read as Unicode characters, for the forms
// written in UTF-8 (the page and the image): UTF-8 as it is, EUC-KR (with the
// syllables CP949 adds) and Shift JIS through tables made from glibc's iconv
// (tools/make_decode_tables.py).
#pragma once

#include <cstdint>

#include "base/option_state.h"

namespace muntal {

// One character of the text: its code point and the bytes it takes. A byte, or
// a pair of bytes in a double-byte range, that is no character of the encoding
// has `valid` false.
struct DecodedChar {
  uint32_t code_point = 0;
  int length = 1;
  bool valid = false;
};

// The character at `p`, of the text that ends at `end` (p < end). A byte below
// 0x80 is always itself, so ASCII reads the same in every encoding.
DecodedChar decode_char(TextEncoding encoding, const char* p, const char* end);

}  // namespace muntal
