// The compact forms' common renderer: every output character is one cell of
// several dots (braille 2 across by 4 down, quadrant 2 by 2), so a 12-dot
// glyph takes 6 columns. The layout counts a glyph's columns in these cells
// (Renderer::cell); blanks, the gap and plain text keep their columns. Ink
// cells take the colour of their column as the ANSI form colours them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "banner/output_form.h"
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
  ~CellRenderer() override;

  bool dots_are_characters() const override { return false; }
  Cell cell() const override { return {across_, down_}; }
  void block(const BlockLayout& block, long pad, Output& out) override;
  void text(const char* data, size_t size, Output& out) override { out.write(data, size); }

 private:
  // The pattern of cell `k` in the dot rows `rows` (as dot_rows gives
  // them), as an index of by_slices_.
  unsigned slices(const uint64_t* rows, long k) const {
    unsigned index = 0;
    const long first = across_ * k;  // the cell's first dot column
    const long w = first / kRowWordDots;
    const int offset = static_cast<int>(first % kRowWordDots);
    if (w >= kMaxRowWords) return 0;
    for (int d = 0; d < down_; ++d) {
      uint64_t dots = rows[w * kMaxDown + d] << offset;
      // A cell across two words takes its last dots from the next.
      if (offset + across_ > kRowWordDots && w + 1 < kMaxRowWords) {
        dots |= rows[(w + 1) * kMaxDown + d] >> (kRowWordDots - offset);
      }
      index |= static_cast<unsigned>((dots >> (64 - across_)) & across_mask_) << (d * across_);
    }
    return index;
  }
  // The most dot rows of one cell.
  static constexpr int kMaxDown = 8;
  // The cells of one word of a glyph row: 64 dots, 2 a cell.
  static constexpr long kCellsOfARow = 32;
  // The patterns of the first `cells` cells of dot rows `rows` (each
  // left-aligned in 64 bits, one after the other), as slices() gives them,
  // for 2 dots across and cells <= kCellsOfARow; written four at a time, so
  // `patterns` has room for 3 more.
  void row_patterns(const uint64_t* rows, long cells, uint8_t* patterns) const;
  // The dot rows of a glyph of `shape` in a font `height` rows high for
  // output row r, its first `words` words: word w of the row down_ * r + d,
  // left-aligned in 64 bits, at rows[w * kMaxDown + d].
  void dot_rows(const GlyphShape& shape, int height, int r, int words, uint64_t* rows) const;
  // The 6 cells' patterns (indexes of by_slices_) of classic glyph `glyph`'s
  // output row r; whether any has ink.
  bool classic_patterns(int glyph, int r, unsigned* patterns) const;
  // Writes the 6 cells of classic glyph `glyph`'s output row r at p, with
  // fixed-size stores that may reach 16 bytes past them; returns their end.
  char* put_classic_row(int glyph, int r, char* p) const;
  struct Triple;
  static char* put_triple_row(const Triple* triples, const uint8_t* bits, char* p);
  static char* put_pairs_row(const uint64_t* upper, const uint64_t* lower, const uint8_t* bits,
                             char* p);
  // Writes each output row r of classic glyph `glyph` at at[r] as
  // put_classic_row does, and moves at[r] to its end.
  void put_classic_glyph(int glyph, char** at) const;
  // The colour of every entry of the block's shade plan for the ink colour
  // now set, made again when it, the plan or the depth changes.
  void prepare_colours(const BlockLayout& block, long pad);
  // Writes the block, with the colour escapes or without.
  template <bool kColour>
  void draw(const BlockLayout& block, long pad, Output& out);

  const OptionState& options_;
  const int across_;
  const int down_;
  const uint64_t across_mask_;
  // The characters by the dots of each row read as a number, leftmost dot
  // highest, row d at bit d * across.
  CellCharacter by_slices_[256];

  // The classic font's tables (12 dots across, 2 cells of 2 dots per 4 dots).
  // 2 dots down: three cells of two rows of 6 dots, by the upper row's dots
  // << 6 | the lower row's, padded to 16 bytes with the length in the last.
  struct Triple {
    char bytes[15];
    uint8_t length;
  };
  std::unique_ptr<Triple[]> triples_;
  // 4 dots down, where every character is 3 bytes and each is the bitwise or
  // of the characters of its upper two rows and its lower two (braille): two
  // cells' 6 bytes by (4 dots of the first row << 4 | 4 of the second), for
  // the upper two rows and for the lower two.
  // 3 dots down (sextant): two cells by the 4 dots of each of the 3 rows
  // (row 0 << 8 | row 1 << 4 | row 2), padded to 16 bytes with the length in
  // the last.
  struct Sextets {
    char bytes[15];
    uint8_t length;
  };
  std::unique_ptr<Sextets[]> sextets_;
  static char* put_sextets_row(const Sextets* sextets, const uint32_t* rows, char* p);
  bool has_pairs_ = false;
  uint64_t upper_pairs_[256] = {};
  uint64_t lower_pairs_[256] = {};

  // The colour of each column: its key (the colour as 24 bits) and the
  // escape that starts it, with the escape that ends the colour before it.
  struct ColumnColour {
    uint32_t key;
    uint8_t length;  // of the starting escape, after kStopBytes bytes of stop
    char bytes[31];
  };
  std::vector<ColumnColour> colours_;
  // The colours of the effects' shadow and frame, by kind of dot, where the
  // settings give them.
  ColumnColour kind_colour_[4] = {};
  bool has_kind_colour_[4] = {};
  InkColor shadow_colour_{};
  InkColor border_colour_{};
  InkColor colours_of_{};  // what colours_ was made for
  ShadePlan plan_;
  std::string background_start_;  // the escape of the background colour, if any
  ColorDepth colours_depth_ = ColorDepth::automatic;
};

}  // namespace muntal
