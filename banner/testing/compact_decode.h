// Test support: reads the compact forms (braille, quadrant, sextant) back into the
// text form. Each cell run that holds a glyph of GlyphFont becomes that
// glyph's 12 columns of "@" and blanks; blanks and plain text keep their
// columns. A banner without wrapped or aligned blocks thus reads back as the
// text form of the same tokens byte for byte; otherwise the glyphs and texts
// come in the same order, in blocks of the compact form's own width.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace muntal {

std::string braille_to_text(std::string_view braille);
std::string quadrant_to_text(std::string_view quadrant);
std::string sextant_to_text(std::string_view sextant);

// The dots of compact output as a picture: a row of dots a string, an ink
// dot as `ink`, a blank as a space, trailing blanks and empty rows at the end
// dropped. Every line of the output is a row of cells; a character that is
// none of the form's dots (plain text) counts as blank cells.
std::vector<std::string> braille_picture(std::string_view braille, char ink);
std::vector<std::string> quadrant_picture(std::string_view quadrant, char ink);
// The same for half-height output (U+2580, U+2584, U+2588: two rows a line).
std::vector<std::string> sextant_picture(std::string_view sextant, char ink);
std::vector<std::string> half_picture(std::string_view half, char ink);

}  // namespace muntal
