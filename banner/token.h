// The typed token that the line scanner hands to the banner: what the scanner
// found (a syllable with its index, a stand-alone letter with its code, a
// symbol with its glyph, plain text, a blank, a tab, a line end, pass-through
// text, the end of the input) and its text, so that nothing is looked up twice.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/ks_code.h"

namespace muntal {

enum class TokenKind : uint8_t {
  syllable,      // index: 0..2349, or -1 for a spelling outside the 2350
  letter,        // a stand-alone letter: code is its KS code, or 0 without a glyph
  symbol,        // one character with a symbol glyph: index 0..166
  plain,         // text walked character by character (symbols, then the rest as text)
  blank,         // a space
  tab,           // a tab
  line_end,      // the end of a scanned line
  pass_through,  // text written unchanged, not drawn
  end_of_input,  // no text: the banner prints what is left
};

struct Token {
  TokenKind kind = TokenKind::end_of_input;
  // The token's bytes (for a syllable or letter its canonical spelling), NUL
  // terminated; null only at the end of the input.
  const char* text = nullptr;
  size_t length = 0;
  int16_t index = -1;              // syllable: syllable index; symbol: symbol index
  KsCode code = 0;                 // letter: its KS code, or 0
  bool spells_a_syllable = false;  // letter: its spelling is also a syllable's
};

}  // namespace muntal
