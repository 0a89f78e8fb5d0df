// The hints' texts and the test for UTF-8 Hangul.
#include "driver/hints.h"

#include <cstdint>

#include "base/text.h"
#include "driver/translation.h"

namespace muntal {

// One malformed sequence anywhere makes the answer false, even after Hangul was found, so the loop
// runs to the end of the text. Empty or pure ASCII text also gives false.
bool is_utf8_hangul_text(const char* text, size_t length) {
  bool hangul = false;
  size_t i = 0;
  while (i < length) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    // Gets only the bytes that are left, so a character cut off at the end is not read past
    // `length`.
    int n = utf8_sequence_length(text + i, static_cast<long>(length - i));
    if (n == 0) return false;
    uint32_t code = utf8_decode(text + i, n);
    hangul = hangul || (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0x1100 && code <= 0x11FF) ||
             (code >= 0x3131 && code <= 0x318E);
    i += static_cast<size_t>(n);
  }
  return hangul;
}

const char* utf8_reading_hint() {
  return _(
      "muntal: this text looks like Hangul in UTF-8, which the classic Shift JIS\n"
      "reading of this locale does not read; --encoding=utf8 reads it, and so does\n"
      "a UTF-8 locale (LANG=C.UTF-8)\n");
}

const char* terminal_input_hint() {
  return _(
      "muntal: reading the text to draw from the terminal, line by line; end it\n"
      "with Ctrl-D (muntal --help lists the options)\n");
}

}  // namespace muntal
