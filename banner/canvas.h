// The banner canvas and the token output: every token of the line scanner is
// drawn here into 12 text rows that grow from left to right, and printed as a
// block of lines when the next item does not fit, at a line end, before
// pass-through text and at the end of the input. All of standard output is
// written here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "banner/font.h"
#include "banner/token_sink.h"
#include "driver/option_state.h"
#include "driver/output.h"

namespace muntal {

inline constexpr int kCanvasRows = kGlyphRows;
inline constexpr int kGlyphColumns = 12;
inline constexpr int kBlankColumns = 5;  // a space; a tab is two of them
inline constexpr int kGapColumns = 1;    // between two syllables drawn one after the other
// Room reserved in each row at start: the widest banner (254 columns), a
// syllable gap past it and the line feed. Longer plain text makes a row grow.
inline constexpr size_t kRowReserve = 256;

// One row of the canvas: the bytes drawn since the last flush, in storage that
// is kept from block to block and grows only for wider plain text. One byte of
// room beyond `size` is always kept for the line feed that flush appends.
struct CanvasRow {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
  size_t capacity = 0;
  std::string_view text() const { return {bytes.get(), size}; }
};

// The block under construction. Every drawing step writes at `cursor` in all
// 12 rows, so between flushes the rows only ever grow at their ends. `cursor`
// counts terminal columns; each row is a byte string of its own, so that a
// column need not be one byte (wide plain text, an ink mark of several bytes).
struct BannerCanvas {
  CanvasRow rows[kCanvasRows];     // row 0 is the top, row 11 the bottom
  long cursor = 0;                 // next free column; 0 for an empty canvas
  bool has_content = false;        // drawn since the last flush: a flush prints
  bool last_was_syllable = false;  // decides the gap between two syllables
};

// Receives the tokens of the scanner and writes the banner to `out`; the token
// trace (debug2) goes to `err`. Settings are read from `options` at every call,
// since inline option lines change them part-way through the input.
class Banner : public TokenSink {
 public:
  Banner(const OptionState& options, Output& out, Output& err);
  Banner(const Banner&) = delete;
  Banner& operator=(const Banner&) = delete;

  void emit_token(const char* text, int romanized, int whole_syllable, int banner_mode) override;

  // Draws one token; `syllable_index` is 0..2349 or -1. Called by emit_token.
  void draw_token(int romanized, const char* text, int syllable_index, int whole_syllable,
                  int banner_mode);
  // Prints the block, if anything was drawn, and empties the canvas.
  void flush_banner();

  // The canvas primitives: each draws at `cursor` in all 12 rows, moves
  // `cursor` past what it drew and marks the canvas as having content.
  void blank_columns(int count);
  // `length` bytes of `text` on the bottom row, blanks above them; one column per byte.
  void put_plain_text(const char* text, size_t length);
  void draw_glyph(const Glyph& glyph);

  const BannerCanvas& canvas() const { return canvas_; }

 private:
  // Flushes first when an item `width` columns wide would end past the fit
  // limit. An item wider than the limit is then drawn alone, running past it.
  void fit(long width);
  // Makes room for `bytes` more bytes in every row.
  void reserve(size_t bytes);
  // Row `row` of a glyph: 12 cells, ink where the bits of `bits` are set. The
  // room must have been reserved.
  void draw_glyph_row(uint16_t bits, int row);
  // The 12 characters for a 12-bit row value, in the current ink character.
  const char* row_pattern(uint16_t bits);
  void build_row_patterns(char ink);
  void trace(const char* prefix, const char* text, const char* suffix);

  const OptionState& options_;
  Output& out_;
  Output& err_;
  BannerCanvas canvas_;
  // Every 12-bit row value drawn with `pattern_ink_`, 12 bytes each, so that
  // drawing a glyph row is one copy. Rebuilt when the ink character changes.
  std::unique_ptr<char[]> row_patterns_;
  char pattern_ink_ = 0;
};

}  // namespace muntal
