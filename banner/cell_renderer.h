// The compact forms' common renderer: every output character is one cell of
// several dots (braille 2 across by 4 down, quadrant 2 by 2), so a 12-dot
// glyph takes 6 columns. The layout counts a glyph's columns in these cells
// (Renderer::cell); blanks, the gap and plain text keep their columns. Ink
// cells take the colour of their column as the ANSI form colours them.
#pragma once

#include <cstddef>
#include <string>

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
  // `characters` has 1 << (across * down) entries and outlives the renderer.
  CellRenderer(const OptionState& options, int across, int down, const CellCharacter* characters);

  bool dots_are_characters() const override { return false; }
  Cell cell() const override { return {across_, down_}; }
  void block(const BlockLayout& block, long pad, Output& out) override;
  void text(const char* data, size_t size, Output& out) override { out.write(data, size); }

 private:
  void colour_at(long column);
  void end_colour();

  const OptionState& options_;
  const int across_;
  const int down_;
  const CellCharacter* const characters_;
  std::string row_;
  long current_ = -1;  // the colour in force, or -1
};

}  // namespace muntal
