// Terminal columns of a Unicode character, for plain UTF-8 text on the banner:
// wide and full-width characters take 2, combining marks and other characters
// of no width 0, everything else 1. The ranges are generated from the Unicode
// character database by tools/make_char_width.py.
#pragma once

#include <cstdint>

namespace muntal {

// Columns (0, 1 or 2) of the code point `code`.
int char_columns(uint32_t code);

}  // namespace muntal
