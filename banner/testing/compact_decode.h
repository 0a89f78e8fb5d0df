// Test support: reads the compact forms (braille, quadrant, sextant) back into the
// text form. Each cell run that holds a glyph of GlyphFont becomes that
// glyph's 12 columns of "@" and blanks; blanks and plain text keep their
// columns. A banner without wrapped or aligned blocks thus reads back as the
// text form of the same tokens byte for byte; otherwise the glyphs and texts
// come in the same order, in blocks of the compact form's own width.
#pragma once

#include <string>
#include <string_view>

namespace muntal {

std::string braille_to_text(std::string_view braille);
std::string quadrant_to_text(std::string_view quadrant);
std::string sextant_to_text(std::string_view sextant);

}  // namespace muntal
