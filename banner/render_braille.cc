// The braille form: Unicode Braille Patterns (U+2800-U+28FF), 2 dots across
// and 4 down in a character, so a 12-dot glyph is 6 columns by 3 rows. A cell
// of a glyph without ink is U+2800, the blank pattern, so that the glyph keeps
// its shape where blanks would be squeezed (a chat message).
#include <array>

#include "banner/cell_renderer.h"

namespace muntal {

namespace {

// Unicode's dot numbers by place: dots 1-3 and 7 down the left, 4-6 and 8
// down the right; dot n is bit n - 1 of the character's offset from U+2800.
constexpr int kDotBit[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};

constexpr std::array<CellCharacter, 256> make_characters() {
  std::array<CellCharacter, 256> characters{};
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    unsigned offset = 0;
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 2; ++c) {
        if ((pattern >> (r * 2 + c)) & 1) offset |= 1u << kDotBit[r][c];
      }
    }
    const unsigned cp = 0x2800 + offset;
    characters[pattern] = {
        {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
         static_cast<char>(0x80 | (cp & 0x3F)), 0},
        3};
  }
  return characters;
}
constexpr std::array<CellCharacter, 256> kBrailleCharacters = make_characters();

}  // namespace

std::unique_ptr<Renderer> make_braille_renderer(const OptionState& options) {
  return std::make_unique<CellRenderer>(options, 2, 4, kBrailleCharacters.data());
}

}  // namespace muntal
