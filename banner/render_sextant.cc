// The sextant form: the block sextants of Unicode 13 (U+1FB00-U+1FB3B), 2
// dots across and 3 down in a character, so a 12-dot glyph is 6 columns by 4
// rows. The four patterns the block leaves out are the half blocks, the full
// block and a blank, as in the quadrant form.
#include <array>

#include "banner/cell_renderer.h"

namespace muntal {

namespace {

// Dot n of a sextant's name (1 upper left, 2 upper right, ... 6 lower right)
// is bit n - 1 of its pattern, as a cell's pattern has it; the block lists
// the patterns in order, without 0, 21 (the left column), 42 (the right
// column) and 63.
constexpr CellCharacter utf8_of(unsigned cp) {
  if (cp < 0x80) return {{static_cast<char>(cp), 0, 0, 0}, 1};
  if (cp < 0x10000) {
    return {{static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
             static_cast<char>(0x80 | (cp & 0x3F)), 0},
            3};
  }
  return {{static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
           static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))},
          4};
}

constexpr std::array<CellCharacter, 64> make_characters() {
  std::array<CellCharacter, 64> characters{};
  for (unsigned pattern = 0; pattern < 64; ++pattern) {
    unsigned cp = 0x1FB00 + pattern - 1 - (pattern > 21) - (pattern > 42);
    if (pattern == 0) cp = ' ';
    if (pattern == 21) cp = 0x258C;  // ▌
    if (pattern == 42) cp = 0x2590;  // ▐
    if (pattern == 63) cp = 0x2588;  // █
    characters[pattern] = utf8_of(cp);
  }
  return characters;
}
constexpr std::array<CellCharacter, 64> kSextantCharacters = make_characters();

}  // namespace

std::unique_ptr<Renderer> make_sextant_renderer(const OptionState& options) {
  return std::make_unique<CellRenderer>(options, 2, 3, kSextantCharacters.data());
}

}  // namespace muntal
