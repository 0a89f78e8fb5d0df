// Test support for checking the tables against a source this project did not
// write: glibc's iconv(3), and the JIS X 0208 place of each symbol glyph as the
// font was made (tools/make_font.py).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace muntal {

// `bytes` converted by iconv(3) from charset `from` to `to`; nothing when
// iconv does not know a charset or refuses any of the bytes.
std::optional<std::string> iconv_convert(const std::string& bytes, const char* to,
                                         const char* from);

// The code points iconv(3) decodes from `bytes` in `charset`; empty when it
// refuses them.
std::vector<char32_t> iconv_decode(const std::string& bytes, const char* charset);

// The JIS X 0208 row and cell of the character that symbol glyph `glyph` draws.
std::pair<int, int> symbol_row_cell(int glyph);

}  // namespace muntal
