/*
 * Converts short byte strings with iconv, reads the UTF-32BE result as code points, and computes
 * the row and cell of a symbol glyph from its number.
 */
#include "banner/testing/iconv_check.h"

#include <iconv.h>

namespace muntal {

std::optional<std::string> iconv_convert(const std::string& bytes, const char* to,
                                         const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in = bytes;
  // A result over 64 bytes makes iconv fail, which reads as a refusal, so this suits single
  // characters and short strings.
  char out[64];
  char* in_ptr = in.data();
  size_t in_left = in.size();
  char* out_ptr = out;
  size_t out_left = sizeof out;
  size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1) || in_left != 0) return std::nullopt;
  return std::string(out, static_cast<size_t>(out_ptr - out));
}

std::vector<char32_t> iconv_decode(const std::string& bytes, const char* charset) {
  std::vector<char32_t> cps;
  std::optional<std::string> utf32 = iconv_convert(bytes, "UTF-32BE", charset);
  if (!utf32) return cps;
  for (size_t i = 0; i + 4 <= utf32->size(); i += 4) {
    char32_t cp = 0;
    for (size_t k = 0; k < 4; ++k) cp = cp << 8 | static_cast<unsigned char>((*utf32)[i + k]);
    cps.push_back(cp);
  }
  return cps;
}

// Glyphs run through the rows without their gaps: 91 is row 2 cell 1, 105 is row 3 cell 16, 115 is
// cell 33 and 141 is cell 65.
std::pair<int, int> symbol_row_cell(int glyph) {
  if (glyph <= 90) return {1, glyph + 4};
  if (glyph <= 104) return {2, glyph - 90};
  if (glyph <= 114) return {3, glyph - 89};
  if (glyph <= 140) return {3, glyph - 82};
  return {3, glyph - 76};
}

}  // namespace muntal
