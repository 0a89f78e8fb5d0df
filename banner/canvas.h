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
#include "base/option_state.h"
#include "base/output.h"

namespace muntal {

inline constexpr int kCanvasRows = kGlyphRows;
inline constexpr int kGlyphColumns = 12;
inline constexpr int kBlankColumns = 5;  // a space; a tab is two of them
inline constexpr int kGapColumns = 1;    // between two syllables drawn one after the other
// Room reserved in each row at start: the widest banner (254 columns), a
// syllable gap past it and the line feed, and the slack below. Longer plain
// text or a wider ink makes the rows grow.
inline constexpr size_t kRowReserve = 256 + 64;
// Bytes always kept free past the end of every row: drawing copies dot runs
// and blanks as whole pieces of fixed size, and the flush appends a line feed.
inline constexpr size_t kRowSlack = 64;
// At half height one output row shows two dot rows.
inline constexpr int kHalfHeightRows = kCanvasRows / 2;

// One row of the canvas: the bytes drawn since the last flush, in storage that
// is kept from block to block and grows only for wider plain text. All rows
// have the same capacity, and kRowSlack bytes of it beyond the widest row are
// always free.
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
  // Rows in use in this block: 12, or 6 at half height (chosen when the
  // block's first item is drawn); the last of them takes plain text.
  int row_count = kCanvasRows;
  size_t widest = 0;  // no row of the block holds more bytes than this
};

// Receives the tokens of the scanner and writes the banner to `out`; the token
// trace (debug2) goes to `err`. Settings are read from `options` at every call,
// since inline option lines change them part-way through the input.
//
// The text encoding decides what plain text keeps together and how wide it is:
// under Shift JIS one column per byte; under UTF-8 a well-formed sequence is one
// character of 0, 1 or 2 columns (char_columns), and the ink is banner_ink,
// whose dots and the blanks between them take as many columns as that
// character (so a wide ink makes a glyph 24 columns, and the fit rule counts
// them); under EUC-KR a pair of bytes 0xA1-0xFE is one character of 2 columns.
// At half height a block has 6 rows of the block characters U+2580, U+2584
// and U+2588 (UTF-8 in every encoding), the ink unused.
class Banner : public TokenSink {
 public:
  Banner(const OptionState& options, Output& out, Output& err);
  Banner(const Banner&) = delete;
  Banner& operator=(const Banner&) = delete;

  void emit_token(const char* text, int romanized, int whole_syllable, int banner_mode) override;
  void emit_nul(int banner_mode) override;

  // Draws one token; `syllable_index` is 0..2349 or -1. Called by emit_token.
  void draw_token(int romanized, const char* text, int syllable_index, int whole_syllable,
                  int banner_mode);
  // Prints the block, if anything was drawn, and empties the canvas.
  void flush_banner();

  // The canvas primitives: each draws at `cursor` in every row of the block
  // (12, or 6 at half height), moves `cursor` past what it drew and marks the
  // canvas as having content.
  void blank_columns(int count);
  // `length` bytes of `text` on the bottom row, blanks above them over
  // `columns` terminal columns (by default one per byte).
  void put_plain_text(const char* text, size_t length, size_t columns);
  void put_plain_text(const char* text, size_t length) { put_plain_text(text, length, length); }
  void draw_glyph(const Glyph& glyph);

  // Terminal columns a glyph takes with the current settings: 12, or 24 for
  // a wide ink character.
  long glyph_width();

  const BannerCanvas& canvas() const { return canvas_; }

 private:
  // Flushes first when an item `width` columns wide would end past the fit
  // limit. An item wider than the limit is then drawn alone, running past it.
  void fit(long width);
  // Chooses the rows of a block when its first item is drawn.
  void begin_item() {
    if (!canvas_.has_content) {
      canvas_.row_count = options_.half_height != 0 ? kHalfHeightRows : kCanvasRows;
    }
  }
  // Makes room for `bytes` more bytes in every row.
  void reserve(size_t bytes) {
    if (canvas_.rows[0].capacity - canvas_.widest < bytes + kRowSlack) grow(bytes);
  }
  void grow(size_t bytes);
  // Brings the dot runs up to date with the ink of the current settings.
  void refresh_ink();
  void build_dot_runs(const char* ink, int length, int columns);
  // Two dot rows per output row, in block characters.
  void draw_half_height_glyph(const Glyph& glyph);
  // The plain-text walk of a token from `p` to `end`.
  void draw_plain(const char* p, const char* end);
  void trace(const char* prefix, const char* text, const char* suffix);

  const OptionState& options_;
  Output& out_;
  Output& err_;
  BannerCanvas canvas_;
  // The cells of six dots for every 6-bit value (half a glyph row, leftmost
  // dot in the high bit) in the current ink, so that a glyph row is two
  // copies. Rebuilt when the ink changes.
  struct DotRun {
    char bytes[32];  // up to 6 cells of 4 bytes, padded
    size_t length;
  };
  DotRun dot_runs_[64];
  // With a one-byte ink, every 12-bit row value as a whole row, 16 bytes
  // apart, so that a glyph row is one copy.
  std::unique_ptr<char[]> row_patterns_;
  uint64_t ink_key_ = ~uint64_t{0};  // the ink setting the runs were built for
  size_t dot_run_bytes_ = 0;         // the longest run
  int dot_columns_ = 1;              // terminal columns of one dot cell
  // Bytes past the end of every row of the block that are already blanks
  // (the padding of the last fixed-size copy), so that a gap that fits in
  // them costs no copy.
  size_t blank_tail_ = 0;
};

}  // namespace muntal
