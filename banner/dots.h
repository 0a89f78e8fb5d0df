// A block's dots as the effects and vertical setting work on them: a raster
// of one byte a dot, and how the layout's columns and the dots correspond.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace muntal {

// Dots as bytes, one a dot: 0 blank, anything else ink (kept apart so that
// a shadow or a frame could be told from the letters).
inline constexpr uint8_t kInkDot = 1;
inline constexpr uint8_t kShadowDot = 2;
inline constexpr uint8_t kFrameDot = 3;

struct DotRaster {
  int rows = 0;
  int cols = 0;
  std::vector<uint8_t> dots;  // rows * cols, row by row

  void reset(int r, int c) {
    rows = r;
    cols = c;
    dots.assign(static_cast<size_t>(r) * static_cast<size_t>(c), 0);
  }
  uint8_t at(int r, int c) const {
    return dots[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)];
  }
  uint8_t* row(int r) { return dots.data() + static_cast<size_t>(r) * static_cast<size_t>(cols); }
  const uint8_t* row(int r) const {
    return dots.data() + static_cast<size_t>(r) * static_cast<size_t>(cols);
  }
  uint8_t& at(int r, int c) {
    return dots[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)];
  }
  bool ink(int r, int c) const { return r >= 0 && c >= 0 && r < rows && c < cols && at(r, c) != 0; }
};

// How layout columns and dots of a block correspond for the renderer at hand:
// a dot takes `ink_columns` columns in the text forms at full height (a wide
// ink), a column holds `across` dots in the compact forms; an output row
// holds `down` dot rows (two at half height).
struct DotScale {
  int across = 1;
  int down = 1;
  int ink_columns = 1;
  long dots_of(long columns) const { return columns * across / ink_columns; }
  long columns_of(long dots) const { return (dots * ink_columns + across - 1) / across; }
};

}  // namespace muntal
