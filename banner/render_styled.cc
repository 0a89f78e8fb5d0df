// The coloured text forms: ANSI (SGR escapes around the ink) and HTML (the
// banner in a <pre>, ink in coloured spans, all text escaped). Every ink cell
// takes the colour of its column; an escape is written only where the colour
// changes, and the colour in force ends before plain text and at a row's end.
// Rows are written straight into the output buffer: the escapes are made once
// per colour, the colour of every column once per banner width, and a glyph
// row's cells four at a time from a table made once per block and ink; only
// the rainbow, whose colour changes from column to column, walks the cells of
// an inked glyph row one by one.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "banner/classic_typeface.h"
#include "banner/font.h"
#include "banner/output_form.h"
#include "banner/renderer.h"
#include "banner/styled_renderer.h"
#include "banner/terminal_text.h"

namespace muntal {

namespace {

// The block characters of half height, by (upper dot, lower dot), each
// padded for one 4-byte copy.
constexpr char kHalfCells[4][4] = {" ", "\xE2\x96\x84", "\xE2\x96\x80", "\xE2\x96\x88"};
constexpr size_t kHalfCellBytes[4] = {1, 3, 3, 3};

// Markup and cells are copied in fixed-size pieces of this many bytes, so a
// row is reserved with this much room past its end.
constexpr size_t kPieceBytes = 48;
// Blanks up to this many are one copy.
constexpr size_t kBlankBytes = 16;
constexpr char kBlanks[kBlankBytes + 1] = "                ";
// A whole glyph row of a one-byte ink, padded with blanks to one 16-byte copy.
constexpr size_t kRowStoreBytes = 16;
constexpr int kRowValues = 1 << kGlyphColumns;
// Cells of a glyph row written by one table look-up otherwise.
constexpr int kChunkCells = 4;

// A short piece of markup or a cell, copied whole.
struct Piece {
  char bytes[kPieceBytes] = {};
  size_t length = 0;

  void set(const std::string& text) {
    // Longer markup than this is never made (the longest is an escaped ink of
    // four bytes, 24 bytes, or an escape change, 32).
    length = std::min(text.size(), kPieceBytes);
    std::memcpy(bytes, text.data(), length);
  }
  bool fits(const std::string& text) const { return text.size() <= kPieceBytes; }
  char* put(char* p) const {
    std::memcpy(p, bytes, kPieceBytes);
    return p + length;
  }
};

// The bytes of every run of kChunkCells cells (the leftmost cell in the high
// bits): one bit per cell (ink or blank) at full height, two (upper and lower
// dot) at half height; and where each of its cells ends.
struct ChunkTable {
  std::vector<char> bytes;  // entry k at k * stride, padded for a kPieceBytes copy
  std::vector<std::array<uint8_t, kChunkCells>> ends;
  size_t stride = 0;

  // `cells[v]` is what a cell of value v is written as.
  void build(const std::string* cells, int bits_per_cell) {
    const int values = 1 << (bits_per_cell * kChunkCells);
    size_t widest = 0;
    for (int v = 0; v < 1 << bits_per_cell; ++v) widest = std::max(widest, cells[v].size());
    stride = widest * kChunkCells + kPieceBytes;
    bytes.assign(static_cast<size_t>(values) * stride, ' ');
    ends.assign(static_cast<size_t>(values), {});
    const int mask = (1 << bits_per_cell) - 1;
    for (int k = 0; k < values; ++k) {
      char* p = bytes.data() + static_cast<size_t>(k) * stride;
      size_t n = 0;
      for (int c = 0; c < kChunkCells; ++c) {
        const std::string& cell = cells[(k >> ((kChunkCells - 1 - c) * bits_per_cell)) & mask];
        std::memcpy(p + n, cell.data(), cell.size());
        n += cell.size();
        ends[static_cast<size_t>(k)][static_cast<size_t>(c)] = static_cast<uint8_t>(n);
      }
    }
  }
  // Writes `cells` cells (1..kChunkCells) of chunk k; the bytes past them up
  // to kPieceBytes are overwritten later or lie in the row's slack.
  char* put(uint32_t k, int cells, char* p) const {
    const char* from = bytes.data() + k * stride;
    const size_t n = ends[k][static_cast<size_t>(cells - 1)];
    if (n <= kPieceBytes) {
      std::memcpy(p, from, kPieceBytes);
    } else {
      std::memcpy(p, from, n);
    }
    return p + n;
  }
};

class StyledRenderer : public Renderer {
 public:
  explicit StyledRenderer(const OptionState& options) : options_(options) {}

  void block(const BlockLayout& block, long pad, Output& out) override {
    begin(out);
    prepare(block, pad);
    const int rows = block.row_count;
    const bool half = block.half_height();
    const Typeface& typeface = *block.typeface;
    // The classic font's rows are read directly, with no call through the interface.
    const bool classic = is_classic(typeface);
    const bool background = background_start_.length > 0;
    if (classic && !half && !background && one_colour_block(block, pad, out)) return;
    // The most bytes any row can take: the rows are written side by side, an
    // item at a time, each into a stretch of this size, and then closed up.
    size_t bound = static_cast<size_t>(pad) + stop_.length + 1 + kPieceBytes +
                   background_start_.length + background_stop_.length;
    for (const LayoutItem& item : block.items) {
      switch (item.kind) {
        case LayoutKind::glyph: {
          const Cells& cells = half ? half_cells_ : cells_[item.ink];
          const long advance = classic ? kGlyphColumns : typeface.shape(item.glyph).advance;
          const size_t widest =
              block.has_shadow_ink ? std::max(cells.widest, shadow_cells_.widest) : cells.widest;
          bound += static_cast<size_t>(advance) * (widest + escape_bound_);
          break;
        }
        case LayoutKind::blank:
          bound += static_cast<size_t>(item.columns);
          break;
        case LayoutKind::text:
          bound += std::max(static_cast<size_t>(item.columns),
                            stop_.length + texts_[&item - block.items.data()].size());
          break;
      }
    }
    char* const start = out.reserve(bound * static_cast<size_t>(rows) + 1);
    char* at[kMaxGlyphHeight];
    for (int r = 0; r < rows; ++r) {
      at[r] = start + static_cast<size_t>(r) * bound;
      if (pad > 0) std::memset(at[r], ' ', static_cast<size_t>(pad));
      at[r] += pad;
      // The background stands behind the block's columns, from the first to the last.
      if (background) at[r] = background_start_.put(at[r]);
      current_[r] = -1;
    }
    unstarted_ = ~0u;
    // Blanks already standing after every row's last cell: the padding of a
    // glyph's whole-row stores, which covers a short gap after it.
    long blanks_ahead = 0;
    for (const LayoutItem& item : block.items) {
      const long ahead = blanks_ahead;
      blanks_ahead = 0;
      switch (item.kind) {
        case LayoutKind::glyph:
          if (!classic) {
            any_glyph(block, item, pad, rows, half, at);
          } else if (half) {
            half_glyph(item, pad, rows, at);
          } else {
            blanks_ahead = glyph(item, pad, at);
          }
          break;
        case LayoutKind::blank:
          if (item.columns <= ahead) {
            for (int r = 0; r < rows; ++r) at[r] += item.columns;
          } else {
            for (int r = 0; r < rows; ++r) at[r] = put_blanks(at[r], item.columns);
          }
          break;
        case LayoutKind::text: {
          const int text_row = block.text_row;
          for (int r = 0; r < rows; ++r) {
            if (r != text_row) at[r] = put_blanks(at[r], item.columns);
          }
          // Plain text keeps the default colour.
          char* p = end_colour(text_row, at[text_row]);
          // (only the classic font's rows, fewer than 32, are counted)
          if (text_row < 32) unstarted_ |= 1u << text_row;
          const std::string& text = texts_[&item - block.items.data()];
          std::memcpy(p, text.data(), text.size());
          at[text_row] = p + text.size();
          break;
        }
      }
    }
    // Each row ends its colour and its line; the rows are closed up.
    char* p = start;
    for (int r = 0; r < rows; ++r) {
      char* row = start + static_cast<size_t>(r) * bound;
      char* end = end_colour(r, at[r]);
      if (background) end = background_stop_.put(end);
      *end++ = '\n';
      const size_t n = static_cast<size_t>(end - row);
      if (p != row) std::memmove(p, row, n);
      p += n;
    }
    *p++ = '\n';  // the empty line under the block
    out.commit(static_cast<size_t>(p - start));
  }

  void text(const char* data, size_t size, Output& out) override {
    begin(out);
    row_.clear();
    plain(data, size);
    out.write(row_);
  }

 protected:
  // Writes what comes before the first block or text (a page header).
  virtual void begin(Output&) {}
  // Appends to row_ the markup that starts ink of `colour` and ends it.
  virtual void start_colour(const Rgb& colour) = 0;
  // The same for `colour` rather than the ink's (whose value is `rgb`).
  virtual void start_colour_of(const InkColor&, const Rgb& rgb) { start_colour(rgb); }
  virtual void stop_colour() = 0;
  // Appends to row_ the markup that puts `colour` behind the cells, and ends it.
  virtual void start_background(const InkColor& colour) = 0;
  virtual void stop_background() = 0;
  // Appends text as the form writes it.
  virtual void plain(const char* data, size_t size) = 0;

  const OptionState& options_;
  std::string row_;

 private:
  // What a glyph row's cells are written as, for one ink.
  struct Cells {
    InkCell ink;
    bool made = false;
    Piece ink_bytes;    // the ink as the form writes it
    Piece blank;        // a blank dot: as many spaces as the ink has columns
    size_t widest = 0;  // the longer of the two
    int columns = 1;    // of a cell
    ChunkTable chunks;
    // A one-byte ink of one column: every glyph row as one 16-byte copy.
    std::unique_ptr<char[][kRowStoreBytes]> rows;
  };

  // The markup of the block's inks and text, and of the colours, made before
  // its rows are written.
  void prepare(const BlockLayout& block, long pad) {
    if (block.half_height()) {
      if (!half_cells_.made) {
        std::string cells[4];
        for (int v = 0; v < 4; ++v) cells[v].assign(kHalfCells[v], kHalfCellBytes[v]);
        half_cells_.chunks.build(cells, 2);
        half_cells_.widest = 3;
        half_cells_.made = true;
      }
    } else {
      const size_t inks = block.inks.empty() ? 1 : block.inks.size();
      if (cells_.size() < inks) cells_.resize(inks);
      for (size_t i = 0; i < inks; ++i) {
        const InkCell& ink = block.inks.empty() ? kDefaultInk : block.inks[i];
        Cells& cells = cells_[i];
        if (cells.made && cells.ink == ink) continue;
        make_cells(ink, cells);
      }
    }
    if (block.has_shadow_ink && !block.half_height() &&
        !(shadow_cells_.made && shadow_cells_.ink == block.shadow_ink)) {
      make_cells(block.shadow_ink, shadow_cells_);
    }
    // Kept from block to block: only the text items' entries are used.
    if (texts_.size() < block.items.size()) texts_.resize(block.items.size());
    for (size_t i = 0; i < block.items.size(); ++i) {
      const LayoutItem& item = block.items[i];
      if (item.kind != LayoutKind::text) continue;
      row_.clear();
      plain(block.text.data() + item.text_offset, item.text_length);
      texts_[i] = row_;
    }
    prepare_colours(block, pad);
  }

  void make_cells(const InkCell& ink, Cells& cells) {
    cells.ink = ink;
    row_.clear();
    plain(ink.bytes, ink.length);
    const std::string both[2] = {std::string(ink.columns, ' '), row_};
    cells.blank.set(both[0]);
    cells.ink_bytes.set(both[1]);
    cells.columns = ink.columns;
    cells.widest = std::max(both[0].size(), both[1].size());
    cells.chunks.build(both, 1);
    cells.rows.reset();
    if (both[1].size() == 1 && ink.columns == 1) {
      cells.rows = std::make_unique<char[][kRowStoreBytes]>(kRowValues);
      for (int value = 0; value < kRowValues; ++value) {
        char* row = cells.rows[value];
        std::memset(row, ' ', kRowStoreBytes);
        for (int c = 0; c < kGlyphColumns; ++c) {
          if ((value >> (kGlyphColumns - 1 - c)) & 1) row[c] = both[1][0];
        }
      }
    }
    cells.made = true;
  }

  // The escapes of the colour in force, or of every entry of the plan of a
  // rainbow or a gradient.
  void prepare_colours(const BlockLayout& block, long pad) {
    const InkColor& colour = options_.ink_color;
    const ShadePlan plan =
        shade_plan(options_, options_.banner_width, block.cursor, block.row_count, pad);
    if (colours_made_ && colour == colour_ && plan == plan_ &&
        options_.color_depth == colour_depth_ && options_.background == background_ &&
        options_.shadow_color == shadow_colour_ && options_.border_color == border_colour_) {
      return;
    }
    shadow_colour_ = options_.shadow_color;
    border_colour_ = options_.border_color;
    background_ = options_.background;
    colours_made_ = true;
    colour_depth_ = options_.color_depth;
    colour_ = colour;
    plan_ = plan;
    coloured_ = colour.kind != ColorKind::none;
    row_.clear();
    stop_colour();
    stop_.set(row_);
    const std::string stop = row_;
    row_.clear();
    if (options_.background.kind != ColorKind::none) start_background(options_.background);
    background_start_.set(row_);
    row_.clear();
    if (options_.background.kind != ColorKind::none) stop_background();
    background_stop_.set(row_);
    escapes_.clear();
    column_key_.clear();
    escape_bound_ = 0;
    // Entries next to each other of the same escape share it.
    std::string last;
    for (long i = 0; coloured_ && i < plan.count; ++i) {
      row_.clear();
      start_colour(shade_colour(colour, plan, i));
      if (escapes_.empty() || row_ != last) {
        last = row_;
        Escape& e = escapes_.emplace_back();
        e.start.set(row_);
        std::string change;
        change.reserve(stop.size() + row_.size());
        change.append(stop).append(row_);
        e.stop_start.set(change);
        escape_bound_ = std::max(escape_bound_, change.size());
      }
      column_key_.push_back(static_cast<int>(escapes_.size() - 1));
    }
    several_colours_ = escapes_.size() > 1;
    // The shadow's and the frame's own colours, after the plan's.
    for (uint8_t kind : {kShadowDot, kFrameDot}) {
      const InkColor& own = kind == kShadowDot ? shadow_colour_ : border_colour_;
      kind_key_[kind] = -1;
      if (own.kind == ColorKind::none) continue;
      row_.clear();
      start_colour_of(own, rgb_of(own));
      Escape& e = escapes_.emplace_back();
      e.start.set(row_);
      const std::string change = stop + row_;
      e.stop_start.set(change);
      escape_bound_ = std::max(escape_bound_, change.size());
      kind_key_[kind] = static_cast<int>(escapes_.size() - 1);
    }
  }

  // Writes in row r what turns on the colour of escape `key`, where it is
  // not in force.
  char* put_colour(int r, int key, char* p) {
    if (key == current_[r]) return p;
    const Escape& e = escapes_[static_cast<size_t>(key)];
    p = (current_[r] < 0 ? e.start : e.stop_start).put(p);
    current_[r] = key;
    return p;
  }

  // Writes in row r what turns ink of the colour at `column` on, where it is
  // not in force.
  char* colour_at(int r, long column, char* p) {
    return put_colour(r, column_key_[static_cast<size_t>(plan_.index(r, column))], p);
  }

  char* end_colour(int r, char* p) {
    if (current_[r] < 0) return p;
    current_[r] = -1;
    return stop_.put(p);
  }

  static char* put_blanks(char* p, long n) {
    if (n <= static_cast<long>(kBlankBytes)) {
      std::memcpy(p, kBlanks, kBlankBytes);
    } else {
      std::memset(p, ' ', static_cast<size_t>(n));
    }
    return p + n;
  }

  // `n` bytes (at most kPieceBytes) from `from`, exactly: overlapping
  // fixed-size stores, none past the last byte.
  static void put_exact(char* p, const char* from, size_t n) {
    static_assert(kPieceBytes <= 48, "three stores of 16 bytes");
    if (n >= 16) {
      std::memcpy(p, from, 16);
      if (n > 32) std::memcpy(p + 16, from + 16, 16);
      std::memcpy(p + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
      std::memcpy(p, from, 8);
      std::memcpy(p + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(p, from, 4);
      std::memcpy(p + n - 4, from + n - 4, 4);
    } else {
      for (size_t i = 0; i < n; ++i) p[i] = from[i];
    }
  }

  // The classic font at full height, in one colour or none, with an ink of
  // one byte and one column and no plain text: every row is the block's
  // columns, a byte each, with the colour's start before its first ink cell
  // and its stop at its end when it has ink. Each row's length is known
  // before anything is drawn, so the rows stand in place from the start: the
  // block is filled with blanks, each glyph is written into all the rows in
  // turn (a blank item is then already there), and the rows' ends last.
  // A glyph with fewer bytes than its rows' padding after it in its row is
  // written exactly, since past the row's end stand the next row's bytes;
  // the escapes too. False for any other block, with nothing written.
  bool one_colour_block(const BlockLayout& block, long pad, Output& out) {
    if (several_colours_ || block.inks.size() > 1) return false;
    const Cells& cells = cells_[0];
    const auto* rows = cells.rows.get();
    if (rows == nullptr) return false;
    const uint16_t* const inked_of = inked_rows();
    size_t width = 0;  // the block's columns, a byte each
    uint32_t ink = 0;  // the rows with ink
    for (const LayoutItem& item : block.items) {
      if (item.kind == LayoutKind::glyph) {
        width += kGlyphColumns;
        ink |= inked_of[item.glyph];
      } else if (item.kind == LayoutKind::blank) {
        width += static_cast<size_t>(item.columns);
      } else {
        return false;
      }
    }
    const Piece* const start = coloured_ ? &escapes_[0].start : nullptr;
    if (start == nullptr) ink = 0;
    const size_t start_bytes = start != nullptr ? start->length : 0;
    const size_t stop_bytes = start != nullptr ? stop_.length : 0;
    const size_t plain_row = static_cast<size_t>(pad) + width + 1;
    char* base[kGlyphRows];  // per row: where column 0 of the items stands
    size_t total = 1;
    for (int r = 0; r < kGlyphRows; ++r) total += plain_row;
    for (uint32_t rest = ink; rest != 0; rest &= rest - 1) total += start_bytes + stop_bytes;
    char* const begin = out.reserve(total + kRowStoreBytes);
    std::memset(begin, ' ', total);
    char* row_start = begin;
    for (int r = 0; r < kGlyphRows; ++r) {
      base[r] = row_start + pad;
      row_start += plain_row + ((ink >> r & 1) != 0 ? start_bytes + stop_bytes : 0);
    }
    constexpr size_t kPadding = kRowStoreBytes - kGlyphColumns;
    uint32_t unstarted = ink;
    size_t x = 0;  // the item's first column
    for (const LayoutItem& item : block.items) {
      if (item.kind != LayoutKind::glyph) {
        x += static_cast<size_t>(item.columns);
        continue;
      }
      uint32_t v[kGlyphRows];
      glyph_rows(GlyphFont[item.glyph], v);
      // The bytes after the glyph in every row: its columns, the line feed.
      const bool sloppy = width - (x + kGlyphColumns) + 1 >= kPadding;
      const uint32_t starting = inked_of[item.glyph] & unstarted;
      if (starting == 0 && sloppy) {
        for (int r = 0; r < kGlyphRows; ++r) std::memcpy(base[r] + x, rows[v[r]], kRowStoreBytes);
      } else {
        unstarted &= ~starting;
        for (int r = 0; r < kGlyphRows; ++r) {
          if ((starting >> r & 1) != 0) {
            // The cells move on by the start, which goes before the first ink cell.
            const int c = std::countl_zero(v[r] << (32 - kGlyphColumns));
            base[r] += start_bytes;
            put_glyph_row(base[r] + x, rows[v[r]], sloppy);
            put_exact(base[r] - start_bytes + x + static_cast<size_t>(c), start->bytes,
                      start_bytes);
          } else {
            put_glyph_row(base[r] + x, rows[v[r]], sloppy);
          }
        }
      }
      x += kGlyphColumns;
    }
    for (int r = 0; r < kGlyphRows; ++r) {
      char* end = base[r] + width;
      if ((ink >> r & 1) != 0) {
        put_exact(end, stop_.bytes, stop_bytes);
        end += stop_bytes;
      }
      *end = '\n';
    }
    begin[total - 1] = '\n';  // the empty line under the block
    out.commit(total);
    return true;
  }

  // A glyph row of the rows table: one 16-byte store, or its 12 cells exactly.
  static void put_glyph_row(char* p, const char* row, bool sloppy) {
    static_assert(kGlyphColumns == 12, "the exact stores below write 12 cells");
    if (sloppy) {
      std::memcpy(p, row, kRowStoreBytes);
    } else {
      std::memcpy(p, row, 8);
      std::memcpy(p + 8, row + 8, 4);
    }
  }

  // A glyph of any typeface, a cell at a time.
  void any_glyph(const BlockLayout& block, const LayoutItem& item, long pad, int rows, bool half,
                 char** at) {
    const Typeface& typeface = *block.typeface;
    const GlyphShape shape = typeface.shape(item.glyph);
    const Cells& cells = half ? half_cells_ : cells_[item.ink];
    const int cell_columns = half ? 1 : cells.columns;
    const long column = pad + item.column;
    // The effects' shadow and frame in their own colour or character: the
    // glyph's first dot within the block.
    const bool kinds = block.kinds != nullptr;
    const long first_dot = item.column / cell_columns;
    const Cells& shadow_cells = block.has_shadow_ink && !half ? shadow_cells_ : cells;
    // A row's words; the last one's dots end at bit 0.
    const int words = shape.words();
    auto dots = [&](int row, uint64_t* out) {
      for (int k = 0; k < words; ++k) out[k] = row >= typeface.height() ? 0 : shape.word(row, k);
    };
    const int last_word_dots = words == 0 ? 0 : shape.word_width(words - 1);
    uint64_t upper[kMaxRowWords] = {};
    uint64_t lower[kMaxRowWords] = {};
    for (int r = 0; r < rows; ++r) {
      dots(half ? 2 * r : r, upper);
      if (half) dots(2 * r + 1, lower);
      char* p = at[r];
      for (int c = 0; c < shape.advance; ++c) {
        const int k = c / kRowWordDots;
        const int bit = (k == words - 1 ? last_word_dots : kRowWordDots) - 1 - c % kRowWordDots;
        const int cell =
            c >= shape.width ? 0
            : half ? static_cast<int>(((upper[k] >> bit) & 1) << 1 | ((lower[k] >> bit) & 1))
                   : static_cast<int>((upper[k] >> bit) & 1);
        if (cell == 0) {
          p = put_blanks(p, cell_columns);
          continue;
        }
        uint8_t kind = kInkDot;
        if (kinds && !half) {
          kind = block.kind_at(r, first_dot + c);
        } else if (kinds) {
          // Two dots a cell: the ink's colour if either is ink, else the
          // frame's, else the shadow's, as the compact forms choose.
          const uint8_t upper = (cell & 2) != 0 ? block.kind_at(2 * r, first_dot + c) : 0;
          const uint8_t lower = (cell & 1) != 0 ? block.kind_at(2 * r + 1, first_dot + c) : 0;
          kind = upper == kInkDot || lower == kInkDot       ? kInkDot
                 : upper == kFrameDot || lower == kFrameDot ? kFrameDot
                                                            : kShadowDot;
        }
        if (kinds && kind_key_[kind] >= 0) {
          p = put_colour(r, kind_key_[kind], p);
        } else if (coloured_) {
          p = colour_at(r, column + static_cast<long>(c) * cell_columns, p);
        } else if (kinds) {
          p = end_colour(r, p);
        }
        if (half) {
          std::memcpy(p, kHalfCells[cell], 4);
          p += kHalfCellBytes[cell];
        } else {
          p = (kind == kShadowDot ? shadow_cells : cells).ink_bytes.put(p);
        }
      }
      at[r] = p;
    }
  }

  // A glyph at full height, one dot row per output row; how many blanks stand
  // after every row's cells. The settings are read into locals first: every
  // byte written could, for the compiler, have changed them.
  long glyph(const LayoutItem& item, long pad, char** at) {
    const Cells& cells = cells_[item.ink];
    uint32_t v[kGlyphRows];
    glyph_rows(GlyphFont[item.glyph], v);
    const int cell_columns = cells.columns;
    const long column = pad + item.column;
    const bool coloured = coloured_;
    if (coloured && several_colours_) {
      // The rainbow: the colour may change at every ink cell.
      for (int r = 0; r < kGlyphRows; ++r) {
        const uint32_t value = v[r];
        char* p = at[r];
        if (value == 0) {
          at[r] = put_blanks(p, kGlyphColumns * cell_columns);
          continue;
        }
        for (int c = 0; c < kGlyphColumns; ++c) {
          if (((value >> (kGlyphColumns - 1 - c)) & 1) == 0) {
            p = cells.blank.put(p);
            continue;
          }
          p = colour_at(r, column + static_cast<long>(c) * cell_columns, p);
          p = cells.ink_bytes.put(p);
        }
        at[r] = p;
      }
      return 0;
    }
    // No colour, or one: where it is not yet in force in a row, blanks up to
    // the first ink cell, then the colour, then the rest of the row.
    const Piece* const start = coloured ? &escapes_[0].start : nullptr;
    if (const auto* rows = cells.rows.get()) {
      // A blank row is the first of the table. Most glyphs have ink only in
      // rows where the colour is already in force: then each row is one copy.
      const uint32_t starting = start != nullptr ? inked_rows()[item.glyph] & unstarted_ : 0;
      if (starting == 0) {
        for (int r = 0; r < kGlyphRows; ++r) {
          std::memcpy(at[r], rows[v[r]], kRowStoreBytes);
          at[r] += kGlyphColumns;
        }
        return kRowStoreBytes - kGlyphColumns;
      }
      unstarted_ &= ~starting;
      for (int r = 0; r < kGlyphRows; ++r) {
        const uint32_t value = v[r];
        char* p = at[r];
        if ((starting >> r & 1) != 0) {
          const int c = std::countl_zero(value << (32 - kGlyphColumns));
          p = start->put(put_blanks(p, c));
          current_[r] = 0;
          std::memcpy(p, rows[value] + c, kRowStoreBytes);
          at[r] = p + (kGlyphColumns - c);
          continue;
        }
        std::memcpy(p, rows[value], kRowStoreBytes);
        at[r] = p + kGlyphColumns;
      }
      // The table's rows are padded with blanks, and so is every store above.
      return kRowStoreBytes - kGlyphColumns;
    }
    for (int r = 0; r < kGlyphRows; ++r) {
      const uint32_t value = v[r];
      char* p = at[r];
      if (value == 0) {
        at[r] = put_blanks(p, kGlyphColumns * cell_columns);
        continue;
      }
      int c = 0;  // the first cell not yet written
      if (start != nullptr && current_[r] < 0) {
        c = std::countl_zero(value << (32 - kGlyphColumns));
        p = start->put(put_blanks(p, c * cell_columns));
        current_[r] = 0;
      }
      // A chunk of cells at a time.
      for (; c < kGlyphColumns; c += kChunkCells) {
        const int n = std::min(kChunkCells, kGlyphColumns - c);
        const uint32_t k =
            (value << c >> (kGlyphColumns - kChunkCells)) & ((1u << kChunkCells) - 1);
        p = cells.chunks.put(k, n, p);
      }
      at[r] = p;
    }
    return 0;
  }

  // A glyph at half height: two dot rows per output row.
  void half_glyph(const LayoutItem& item, long pad, int rows, char** at) {
    uint32_t v[kGlyphRows];
    glyph_rows(GlyphFont[item.glyph], v);
    const long column = pad + item.column;
    constexpr int kBits = 2 * kGlyphColumns;
    const bool coloured = coloured_;
    const bool several = several_colours_;
    const Piece* const start = coloured ? &escapes_[0].start : nullptr;
    const ChunkTable& chunks = half_cells_.chunks;
    for (int r = 0; r < rows; ++r) {
      const uint32_t upper = v[2 * r];
      const uint32_t lower = v[2 * r + 1];
      char* p = at[r];
      if ((upper | lower) == 0) {
        at[r] = put_blanks(p, kGlyphColumns);
        continue;
      }
      // Two bits per cell, the upper dot the higher, the leftmost cell highest.
      const uint32_t value = spread_bits(upper) << 1 | spread_bits(lower);
      int c = 0;
      if (coloured && several) {
        for (; c < kGlyphColumns; ++c) {
          const uint32_t cell = (value >> (kBits - 2 * (c + 1))) & 3;
          if (cell != 0) p = colour_at(r, column + c, p);
          std::memcpy(p, kHalfCells[cell], 4);
          p += kHalfCellBytes[cell];
        }
        at[r] = p;
        continue;
      }
      if (start != nullptr && current_[r] < 0) {
        c = std::countl_zero(value << (32 - kBits)) / 2;
        p = start->put(put_blanks(p, c));
        current_[r] = 0;
      }
      for (; c < kGlyphColumns; c += kChunkCells) {
        const int n = std::min(kChunkCells, kGlyphColumns - c);
        const uint32_t k = (value << (2 * c) >> (kBits - 2 * kChunkCells)) & 0xFF;
        p = chunks.put(k, n, p);
      }
      at[r] = p;
    }
  }

  // For every glyph of the classic font, its rows with ink (row r in bit r).
  static const uint16_t* inked_rows() {
    static const std::unique_ptr<uint16_t[]> table = [] {
      auto masks = std::make_unique<uint16_t[]>(kFontGlyphCount);
      for (int g = 0; g < kFontGlyphCount; ++g) {
        uint32_t v[kGlyphRows];
        glyph_rows(GlyphFont[g], v);
        uint16_t mask = 0;
        for (int r = 0; r < kGlyphRows; ++r) mask |= static_cast<uint16_t>((v[r] != 0) << r);
        masks[static_cast<size_t>(g)] = mask;
      }
      return masks;
    }();
    return table.get();
  }

  // The 12 bits of a dot row, each moved to an even place: bit i to bit 2i.
  static uint32_t spread_bits(uint32_t x) {
    x = (x | x << 8) & 0x00FF00FFu;
    x = (x | x << 4) & 0x0F0F0F0Fu;
    x = (x | x << 2) & 0x33333333u;
    x = (x | x << 1) & 0x55555555u;
    return x;
  }

  // A colour's markup: what starts it, and what ends the colour before and
  // starts it.
  struct Escape {
    Piece start;
    Piece stop_start;
  };

  static constexpr InkCell kDefaultInk{};
  std::vector<Cells> cells_;  // per ink of the block
  Cells half_cells_;
  std::vector<std::string> texts_;  // per item of the block: its text as written
  // The colours.
  bool colours_made_ = false;
  InkColor colour_{};
  ShadePlan plan_;
  InkColor background_;
  Piece background_start_;  // empty without a background
  Piece background_stop_;
  ColorDepth colour_depth_ = ColorDepth::automatic;
  bool coloured_ = false;
  bool several_colours_ = false;
  Piece stop_;
  std::vector<Escape> escapes_;
  std::vector<int> column_key_;  // escape of every entry of the plan
  // The escapes of the shadow's and the frame's own colours, by kind of
  // dot; -1 for the ink's.
  int kind_key_[4] = {-1, -1, -1, -1};
  InkColor shadow_colour_{};
  InkColor border_colour_{};
  Cells shadow_cells_;                 // the shadow's character, when it is not the ink
  size_t escape_bound_ = 0;            // the longest change of colour
  int current_[kMaxGlyphHeight] = {};  // per row: the escape in force, or -1
  // The classic font at full height in one colour: the rows (bit r) where
  // the colour is not in force, as current_ says.
  uint32_t unstarted_ = 0;
};

class AnsiRenderer : public StyledRenderer {
 public:
  using StyledRenderer::StyledRenderer;

 protected:
  void start_colour(const Rgb& rgb) override {
    row_ += ansi_colour_escape(options_.ink_color, rgb, options_.color_depth);
  }
  void start_colour_of(const InkColor& colour, const Rgb& rgb) override {
    row_ += ansi_colour_escape(colour, rgb, options_.color_depth);
  }
  void stop_colour() override { row_ += "\x1b[39m"; }
  void start_background(const InkColor& colour) override {
    row_ += ansi_background_escape(colour, options_.color_depth);
  }
  void stop_background() override { row_ += kAnsiBackgroundStop; }
  // The only escape sequences are the form's own: an ESC or a C1 control of
  // text passed through (a UTF-8 C1 character, a byte 0x80-0x9F that no
  // character of the encoding holds) is written as "?" (drawn text and the
  // ink have none left, banner/canvas.h).
  void plain(const char* data, size_t size) override {
    const char* end = data + size;
    const char* run = data;
    const TextEncoding encoding = options_.text_encoding;
    for (const char* p = data; p < end;) {
      const auto b = static_cast<unsigned char>(*p);
      if (b != 0x1B && b < 0x80) {
        ++p;
        continue;
      }
      size_t n = escape_introducer_length(encoding, p, end);
      if (n == 0) {
        // A whole character, so that no byte inside it is taken alone.
        p += terminal_piece(encoding, p, end).bytes;
        continue;
      }
      row_.append(run, static_cast<size_t>(p - run));
      row_ += '?';
      p += n;
      run = p;
    }
    row_.append(run, static_cast<size_t>(end - run));
  }
};

class HtmlRenderer : public StyledRenderer {
 public:
  using StyledRenderer::StyledRenderer;

  void finish(Output& out) override {
    begin(out);
    out.write(options_.html_fragment ? "</pre>\n" : "</pre>\n</body>\n</html>\n");
  }
  void start_document(Output& out) override { begin(out); }
  void body_only() override { begun_ = true; }

 protected:
  void begin(Output& out) override {
    if (begun_) return;
    begun_ = true;
    if (!options_.html_fragment) {
      out.write(
          "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
          "<title>muntal banner</title>\n</head>\n<body>\n");
    }
    // A line feed right after <pre> is not part of its text: the banner's
    // first line, even an empty one, is kept.
    out.write("<pre class=\"muntal\">\n");
  }
  void start_colour(const Rgb& rgb) override {
    char span[40];
    std::snprintf(span, sizeof span, "<span style=\"color:#%02x%02x%02x\">", rgb.red, rgb.green,
                  rgb.blue);
    row_ += span;
  }
  void stop_colour() override { row_ += "</span>"; }
  void start_background(const InkColor& colour) override {
    const Rgb rgb = rgb_of(colour);
    char span[48];
    std::snprintf(span, sizeof span, "<span style=\"background-color:#%02x%02x%02x\">", rgb.red,
                  rgb.green, rgb.blue);
    row_ += span;
  }
  void stop_background() override { row_ += "</span>"; }
  void plain(const char* data, size_t size) override {
    append_escaped(row_, options_.text_encoding, data, size);
  }

 private:
  bool begun_ = false;
};

// A form given by its markup alone.
class MarkupRenderer : public StyledRenderer {
 public:
  MarkupRenderer(const OptionState& options, const StyledMarkup& markup)
      : StyledRenderer(options), markup_(markup) {}

  void finish(Output& out) override {
    begin(out);
    out.write(markup_.tail);
  }

 protected:
  void begin(Output& out) override {
    if (begun_) return;
    begun_ = true;
    out.write(markup_.head);
  }
  void start_colour(const Rgb& rgb) override {
    markup_.start_colour(options_.ink_color, rgb, row_);
  }
  void stop_colour() override { row_ += markup_.stop_colour; }
  void start_background(const InkColor& colour) override { markup_.start_background(colour, row_); }
  void stop_background() override { row_ += markup_.stop_background; }
  void plain(const char* data, size_t size) override { markup_.plain(options_, data, size, row_); }

 private:
  const StyledMarkup& markup_;
  bool begun_ = false;
};

}  // namespace

std::unique_ptr<Renderer> make_styled_renderer(const OptionState& options,
                                               const StyledMarkup& markup) {
  return std::make_unique<MarkupRenderer>(options, markup);
}

std::unique_ptr<Renderer> make_ansi_renderer(const OptionState& options) {
  return std::make_unique<AnsiRenderer>(options);
}

std::unique_ptr<Renderer> make_html_renderer(const OptionState& options) {
  return std::make_unique<HtmlRenderer>(options);
}

}  // namespace muntal
