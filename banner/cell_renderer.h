// The compact forms' common renderer: every output character is one cell of
// several dots (braille 2 across by 4 down, quadrant 2 by 2), so a 12-dot
// glyph takes 6 columns. The layout counts a glyph's columns in these cells
// (Renderer::cell); blanks, the gap and plain text keep their columns. Ink
// cells take the colour of their column as the ANSI form colours them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "banner/renderer.h"

namespace muntal {

// The character of each pattern of dots in a cell: bit r * across + c is the
// dot c from the left in row r from the top.
struct CellCharacter {
  char bytes[4];
  uint8_t length;
};

class CellRenderer : public Renderer {
 public:
  // `characters` has 1 << (across * down) entries; across * down is at most 8.
  CellRenderer(const OptionState& options, int across, int down, const CellCharacter* characters);

  bool dots_are_characters() const override { return false; }
  Cell cell() const override { return {across_, down_}; }
  void block(const BlockLayout& block, long pad, Output& out) override;
  void text(const char* data, size_t size, Output& out) override { out.write(data, size); }

 private:
  // The pattern of `item`'s cell `k` in its dot rows `rows` (each
  // left-aligned in 64 bits), as an index of by_slices_.
  unsigned slices(const uint64_t* rows, long k) const {
    unsigned index = 0;
    const int shift = 64 - across_ * static_cast<int>(k + 1);
    if (shift < 0) return 0;
    for (int d = 0; d < down_; ++d) {
      index |= static_cast<unsigned>((rows[d] >> shift) & across_mask_) << (d * across_);
    }
    return index;
  }
  // A classic glyph's output rows, made the first time the glyph is drawn:
  // its 6 cells each, padded so that a row is one fixed-size copy.
  struct GlyphRow {
    char bytes[24];
    uint8_t length;
  };
  const GlyphRow* classic_rows(const BlockLayout& block, const LayoutItem& item);
  // The dot rows of a glyph item for output row r.
  void dot_rows(const BlockLayout& block, const LayoutItem& item, int r, uint64_t* rows) const;
  void colour_at(long column);
  void end_colour();

  const OptionState& options_;
  const int across_;
  const int down_;
  const uint64_t across_mask_;
  // The characters by the dots of each row read as a number, leftmost dot
  // highest, row d at bit d * across.
  CellCharacter by_slices_[256];
  std::string row_;
  std::vector<std::unique_ptr<GlyphRow[]>> classic_rows_;  // by glyph number
  long current_ = -1;                                      // the colour in force, or -1
};

}  // namespace muntal
