// The quadrant form: the block elements of 2 by 2 dots (U+2596-U+259F with
// the half blocks, the full block and a blank), so a 12-dot glyph is 6
// columns by 6 rows.
#include "banner/cell_renderer.h"

namespace muntal {

namespace {

// By pattern: bit 0 upper left, 1 upper right, 2 lower left, 3 lower right.
constexpr CellCharacter kQuadrantCharacters[16] = {
    {" ", 1},
    {"\xE2\x96\x98", 3},  // ▘
    {"\xE2\x96\x9D", 3},  // ▝
    {"\xE2\x96\x80", 3},  // ▀
    {"\xE2\x96\x96", 3},  // ▖
    {"\xE2\x96\x8C", 3},  // ▌
    {"\xE2\x96\x9E", 3},  // ▞
    {"\xE2\x96\x9B", 3},  // ▛
    {"\xE2\x96\x97", 3},  // ▗
    {"\xE2\x96\x9A", 3},  // ▚
    {"\xE2\x96\x90", 3},  // ▐
    {"\xE2\x96\x9C", 3},  // ▜
    {"\xE2\x96\x84", 3},  // ▄
    {"\xE2\x96\x99", 3},  // ▙
    {"\xE2\x96\x9F", 3},  // ▟
    {"\xE2\x96\x88", 3},  // █
};

}  // namespace

std::unique_ptr<Renderer> make_quadrant_renderer(const OptionState& options) {
  return std::make_unique<CellRenderer>(options, 2, 2, kQuadrantCharacters);
}

}  // namespace muntal
