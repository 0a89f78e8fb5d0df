// The text renderer, the classic form: every row of a block is written
// straight into the output buffer, glyph rows from tables of dot cells made
// once per ink (64 half rows of 6 dots), blanks and plain text as they are.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "banner/classic_typeface.h"
#include "banner/font.h"
#include "banner/renderer.h"

namespace muntal {

namespace {

constexpr int kHalfRowDots = kGlyphColumns / 2;
constexpr int kHalfRowValues = 1 << kHalfRowDots;

// The block characters of half height, by (upper dot, lower dot).
// Each is padded with NULs to 4 bytes, so that every cell is one fixed-size copy.
constexpr char kHalfCells[4][4] = {" ", "\xE2\x96\x84", "\xE2\x96\x80", "\xE2\x96\x88"};
constexpr size_t kHalfCellBytes[4] = {1, 3, 3, 3};
constexpr size_t kHalfCellMaxBytes = 3;

// Four cells of half height, by the four upper dots (high nibble) and the
// four lower dots (low nibble), the leftmost in the high bit of each: at most
// 12 bytes, padded to one 16-byte store, their number in the last byte (the
// bytes past them are written over by what follows).
struct HalfQuad {
  char bytes[16];
  size_t length() const { return static_cast<uint8_t>(bytes[15]); }
};
constexpr auto kHalfQuads = [] {
  std::array<HalfQuad, 256> quads{};
  for (int k = 0; k < 256; ++k) {
    HalfQuad& quad = quads[static_cast<size_t>(k)];
    for (char& b : quad.bytes) b = ' ';
    size_t n = 0;
    for (int c = 3; c >= 0; --c) {
      const int cell = ((k >> (4 + c)) & 1) << 1 | ((k >> c) & 1);
      for (size_t i = 0; i < kHalfCellBytes[cell]; ++i) quad.bytes[n++] = kHalfCells[cell][i];
    }
    quad.bytes[15] = static_cast<char>(n);
  }
  return quads;
}();
static_assert(sizeof(HalfQuad) == 16 && 4 * kHalfCellMaxBytes < 15);
static_assert(kGlyphColumns % 4 == 0, "a classic glyph row is whole groups of four cells");

// Bytes a row may be written past its end by the fixed-size copies below.
constexpr size_t kCopySlack = 32;
// The one-byte path's fixed-size stores reach at most this far from where
// they start, and blanks up to this many are one store.
constexpr size_t kSloppyBytes = 16;
constexpr char kBlankPiece[kSloppyBytes + 1] = "                ";
// A glyph row written as one 16-byte store ends this far past its cells.
constexpr size_t kRowStoreBytes = 16;
constexpr long kGlyphSpill = kRowStoreBytes - kGlyphColumns;
constexpr int kRowValues = 1 << kGlyphColumns;

// The dot cells of one ink for every half row of 6 dots (leftmost dot in the
// high bit). For a one-byte ink each is 8 bytes, and every whole row of 12
// dots has its 12 cells padded with blanks to 16 bytes, so that a glyph row is
// one 16-byte copy (the table, 64 KiB, stays in the second-level cache);
// otherwise up to 6 cells of 4 bytes.
struct InkTable {
  InkCell ink;
  bool one_byte = false;
  uint64_t narrow[kHalfRowValues];
  struct Row {
    char cells[kRowStoreBytes];
  };
  std::unique_ptr<Row[]> rows;  // one-byte inks only
  struct Run {
    char bytes[kCopySlack];
    size_t length;
  } wide[kHalfRowValues];
  size_t longest = 0;  // the longest half row in bytes

  // `whole_rows`: also the 16-byte rows, for a one-byte ink.
  void build(const InkCell& cell, bool whole_rows) {
    ink = cell;
    one_byte = cell.length == 1 && cell.columns == 1;
    longest = 0;
    for (int bits = 0; bits < kHalfRowValues; ++bits) {
      Run& run = wide[bits];
      std::memset(run.bytes, ' ', sizeof run.bytes);
      size_t at = 0;
      for (int c = kHalfRowDots - 1; c >= 0; --c) {
        if ((bits >> c) & 1) {
          std::memcpy(run.bytes + at, cell.bytes, cell.length);
          at += cell.length;
        } else {
          at += cell.columns;  // a blank dot is as wide as an ink dot
        }
      }
      run.length = at;
      longest = std::max(longest, at);
      std::memcpy(&narrow[bits], run.bytes, sizeof narrow[bits]);
    }
    if (!one_byte || !whole_rows) return;
    if (!rows) rows = std::make_unique<Row[]>(kRowValues);
    for (int value = 0; value < kRowValues; ++value) {
      char* cells = rows[static_cast<size_t>(value)].cells;
      std::memcpy(cells, &narrow[value >> kHalfRowDots], sizeof(uint64_t));
      std::memcpy(cells + kHalfRowDots, &narrow[value & (kHalfRowValues - 1)], sizeof(uint64_t));
      std::memset(cells + kGlyphColumns, ' ', kRowStoreBytes - kGlyphColumns);
    }
  }
};

constexpr size_t kKeptTables = 4;

class TextRenderer : public Renderer {
 public:
  void block(const BlockLayout& block, long pad, Output& out) override {
    // Nearly always one ink; more only when a test changes it between glyphs.
    const InkTable* tables[kMaxInks];
    std::vector<InkTable> many;
    if (block.inks.size() == 1) {
      tables[0] = &table_for(block.inks[0]);
    } else {
      many.resize(block.inks.size());
      for (size_t i = 0; i < block.inks.size(); ++i) {
        many[i].build(block.inks[i], false);
        tables[i] = &many[i];
      }
    }
    // The classic font at full height has fast paths of its own.
    if (is_classic(*block.typeface) && !block.half_height()) {
      if (block.inks.empty() || (block.inks.size() == 1 && tables[0]->one_byte)) {
        one_byte_block(block, block.inks.empty() ? tables_[0] : *tables[0], pad, out);
      } else {
        scratch_block(block, tables, pad, out);
      }
      return;
    }
    if (is_classic(*block.typeface) && block.row_count == kGlyphRows / 2) {
      half_block(block, pad, out);
      return;
    }
    any_block(block, tables, pad, out);
  }

  void text(const char* data, size_t size, Output& out) override { out.write(data, size); }

 private:
  // Any typeface at full or half height: every row is written dot by dot.
  // `count` blanks at `p`; up to kSloppyBytes are one fixed-size store into
  // the row's slack.
  static char* sloppy_blanks(char* p, size_t count) {
    if (count <= kSloppyBytes) {
      std::memcpy(p, kBlankPiece, kSloppyBytes);
    } else {
      std::memset(p, ' ', count);
    }
    return p + count;
  }

  // A blank or plain-text item's part of one row: the text on the block's
  // text row, blanks on the others.
  static char* put_plain_item(char* p, const LayoutItem& item, bool text_row, const char* text) {
    if (item.kind == LayoutKind::blank) return sloppy_blanks(p, static_cast<size_t>(item.columns));
    if (text_row) {
      std::memcpy(p, text + item.text_offset, item.text_length);
      return p + item.text_length;
    }
    std::memset(p, ' ', static_cast<size_t>(item.columns));
    return p + item.columns;
  }

  // Every dot is a fixed-size copy of up to this many bytes.
  static constexpr size_t kDotStoreBytes = 4;

  // The `width` dots (at most 64) of `upper` and `lower` (the leftmost in
  // bit width - 1) as cells of half height.
  static char* put_half_dots(char* p, uint64_t upper, uint64_t lower, int width) {
    for (int c = width - 1; c >= 0; --c) {
      const int cell = static_cast<int>(((upper >> c) & 1) << 1 | ((lower >> c) & 1));
      std::memcpy(p, kHalfCells[cell], kDotStoreBytes);
      p += kHalfCellBytes[cell];
    }
    return p;
  }

  // The `width` dots (at most 64) of `value` (the leftmost in bit width - 1)
  // in the ink of `table`.
  static char* put_dots(char* p, const InkTable& table, uint64_t value, int width) {
    if (table.one_byte) {
      // Twelve dots at a time as one 16-byte store of a whole row's cells
      // where the table has them, then six at a time, each an 8-byte store.
      int c = width;
      if (table.rows) {
        for (; c >= kGlyphColumns; c -= kGlyphColumns) {
          std::memcpy(p, table.rows[(value >> (c - kGlyphColumns)) & (kRowValues - 1)].cells,
                      kRowStoreBytes);
          p += kGlyphColumns;
        }
      }
      for (; c >= kHalfRowDots; c -= kHalfRowDots) {
        std::memcpy(p, &table.narrow[(value >> (c - kHalfRowDots)) & (kHalfRowValues - 1)],
                    sizeof(uint64_t));
        p += kHalfRowDots;
      }
      if (c > 0) {
        std::memcpy(p, &table.narrow[(value << (kHalfRowDots - c)) & (kHalfRowValues - 1)],
                    sizeof(uint64_t));
        p += c;
      }
      return p;
    }
    const InkCell& ink = table.ink;
    for (int c = width - 1; c >= 0; --c) {
      if ((value >> c) & 1) {
        std::memcpy(p, ink.bytes, kDotStoreBytes);
        p += ink.length;
      } else {
        std::memcpy(p, kBlankPiece, kDotStoreBytes);
        p += ink.columns;  // a blank dot is as wide as an ink dot
      }
    }
    return p;
  }

  void any_block(const BlockLayout& block, const InkTable* const* tables, long pad, Output& out) {
    const Typeface& typeface = *block.typeface;
    const bool classic = is_classic(typeface);
    const bool half = block.half_height();
    const int rows = block.row_count;
    const int height = typeface.height();
    // The most bytes any row can take; every dot is a fixed-size copy of up
    // to kDotStoreBytes.
    static_assert(kHalfCellMaxBytes <= kDotStoreBytes && sizeof(InkCell::bytes) <= kDotStoreBytes);
    size_t row_bound = static_cast<size_t>(pad) + kCopySlack + 1;
    // Each glyph's shape, asked for once per block rather than once per row.
    std::vector<GlyphShape>& shapes = shapes_;
    shapes.resize(block.items.size());
    for (size_t i = 0; i < block.items.size(); ++i) {
      const LayoutItem& item = block.items[i];
      if (item.kind == LayoutKind::glyph) {
        shapes[i] = classic ? classic_typeface().shape(item.glyph) : typeface.shape(item.glyph);
        row_bound += static_cast<size_t>(shapes[i].advance) * kDotStoreBytes;
      } else {
        row_bound += std::max(item.text_length, static_cast<size_t>(item.columns));
      }
    }
    char* const start = out.reserve(row_bound * static_cast<size_t>(rows) + 1);
    char* p = start;
    const char* text = block.text.data();
    for (int r = 0; r < rows; ++r) {
      std::memset(p, ' ', static_cast<size_t>(pad));
      p += pad;
      for (size_t i = 0; i < block.items.size(); ++i) {
        const LayoutItem& item = block.items[i];
        switch (item.kind) {
          case LayoutKind::glyph: {
            const GlyphShape& shape = shapes[i];
            auto dots = [&](int row) -> uint64_t {
              if (row >= height) return 0;
              if (classic) return glyph_row(GlyphFont[item.glyph], row);
              return shape.row(row);
            };
            const int width = shape.width;
            if (half && classic) {
              // Four cells at a time, each a 16-byte store from kHalfQuads.
              const uint32_t upper = static_cast<uint32_t>(dots(2 * r));
              const uint32_t lower = static_cast<uint32_t>(dots(2 * r + 1));
              if ((upper | lower) == 0) {
                p = sloppy_blanks(p, kGlyphColumns);
                break;
              }
              for (int c = kGlyphColumns - 4; c >= 0; c -= 4) {
                const HalfQuad& quad = kHalfQuads[((upper >> c) & 0xF) << 4 | ((lower >> c) & 0xF)];
                std::memcpy(p, quad.bytes, sizeof quad.bytes);
                p += quad.length();
              }
              break;
            }
            if (width > kRowWordDots) {
              // A row wider than one word, a word at a time.
              const InkTable* table = half ? nullptr : tables[item.ink];
              for (int k = 0; k < shape.words(); ++k) {
                auto word = [&](int row) -> uint64_t {
                  return row >= height ? 0 : shape.word(row, k);
                };
                const int dots_in_word = shape.word_width(k);
                p = half ? put_half_dots(p, word(2 * r), word(2 * r + 1), dots_in_word)
                         : put_dots(p, *table, word(r), dots_in_word);
              }
              const size_t blanks =
                  static_cast<size_t>(shape.advance - width) * (half ? 1 : table->ink.columns);
              std::memset(p, ' ', blanks);
              p += blanks;
              break;
            }
            if (half) {
              p = put_half_dots(p, dots(2 * r), dots(2 * r + 1), width);
              std::memset(p, ' ', static_cast<size_t>(shape.advance - width));
              p += shape.advance - width;
              break;
            }
            const InkTable& table = *tables[item.ink];
            p = put_dots(p, table, dots(r), width);
            if (table.one_byte) {
              p = sloppy_blanks(p, static_cast<size_t>(shape.advance - width));
              break;
            }
            const size_t blanks = static_cast<size_t>(shape.advance - width) * table.ink.columns;
            std::memset(p, ' ', blanks);
            p += blanks;
            break;
          }
          case LayoutKind::blank:
          case LayoutKind::text:
            p = put_plain_item(p, item, r == block.text_row, text);
            break;
        }
      }
      *p++ = '\n';
    }
    *p++ = '\n';  // the empty line under the block
    out.commit(static_cast<size_t>(p - start));
  }

  // The classic font at half height: an output row shows the two dot rows
  // that one glyph's three bytes hold, its twelve cells as three 16-byte
  // stores from kHalfQuads; the rows differ in length, so they are written
  // one after the other.
  static void half_block(const BlockLayout& block, long pad, Output& out) {
    static_assert(kGlyphColumns == 12 && kGlyphRows % 2 == 0 && kGlyphBytes * 8 == 12 * kGlyphRows,
                  "two rows of 12 dots in every three bytes");
    constexpr int kRows = kGlyphRows / 2;
    size_t row_bound = static_cast<size_t>(pad) + kCopySlack + 1;
    for (const LayoutItem& item : block.items) {
      row_bound += item.kind == LayoutKind::glyph
                       ? kGlyphColumns * kHalfCellMaxBytes
                       : std::max(item.text_length, static_cast<size_t>(item.columns));
    }
    char* const start = out.reserve(row_bound * kRows + 1);
    char* p = start;
    const char* text = block.text.data();
    for (int r = 0; r < kRows; ++r) {
      if (pad > 0) {
        std::memset(p, ' ', static_cast<size_t>(pad));
        p += pad;
      }
      for (const LayoutItem& item : block.items) {
        switch (item.kind) {
          case LayoutKind::glyph: {
            // Upper row: b0 and the high half of b1; lower row: the low half
            // of b1 and b2. A quad takes four upper dots and the four lower
            // dots under them.
            const uint8_t* b = GlyphFont[item.glyph].bytes + 3 * r;
            const unsigned b0 = b[0];
            const unsigned b1 = b[1];
            const unsigned b2 = b[2];
            if ((b0 | b1 | b2) == 0) {
              p = sloppy_blanks(p, kGlyphColumns);
              break;
            }
            const HalfQuad& left = kHalfQuads[(b0 & 0xF0) | (b1 & 0x0F)];
            std::memcpy(p, left.bytes, sizeof left.bytes);
            p += left.length();
            const HalfQuad& middle = kHalfQuads[(b0 << 4 & 0xF0) | b2 >> 4];
            std::memcpy(p, middle.bytes, sizeof middle.bytes);
            p += middle.length();
            const HalfQuad& right = kHalfQuads[(b1 & 0xF0) | (b2 & 0x0F)];
            std::memcpy(p, right.bytes, sizeof right.bytes);
            p += right.length();
            break;
          }
          case LayoutKind::blank:
          case LayoutKind::text:
            p = put_plain_item(p, item, r == block.text_row, text);
            break;
        }
      }
      *p++ = '\n';
    }
    *p++ = '\n';  // the empty line under the block
    out.commit(static_cast<size_t>(p - start));
  }

  // Full height with an ink of several bytes or columns (or several inks): the
  // rows differ in length, so each is drawn item by item into a scratch row of
  // its own, with fixed-size copies into the row's slack, and then copied out.
  void scratch_block(const BlockLayout& block, const InkTable* const* tables, long pad,
                     Output& out) {
    static_assert(kGlyphColumns == 12 && kGlyphRows % 2 == 0 && kGlyphBytes * 8 == 12 * kGlyphRows,
                  "two rows of 12 dots in every three bytes");
    size_t row_bound = static_cast<size_t>(pad) + kCopySlack;
    for (const LayoutItem& item : block.items) {
      row_bound += item.kind == LayoutKind::glyph
                       ? 2 * tables[item.ink]->longest
                       : std::max(item.text_length, static_cast<size_t>(item.columns));
    }
    if (scratch_.size() < row_bound * kGlyphRows) scratch_.resize(row_bound * kGlyphRows);
    char* at[kGlyphRows];
    for (int r = 0; r < kGlyphRows; ++r) {
      at[r] = scratch_.data() + static_cast<size_t>(r) * row_bound;
      if (pad > 0) std::memset(at[r], ' ', static_cast<size_t>(pad));
      at[r] += pad;
    }
    const char* text = block.text.data();
    for (const LayoutItem& item : block.items) {
      switch (item.kind) {
        case LayoutKind::glyph: {
          const InkTable& table = *tables[item.ink];
          const uint8_t* bits = GlyphFont[item.glyph].bytes;
          auto put = [&table](char*& p, uint32_t high, uint32_t low) {
            std::memcpy(p, table.wide[high].bytes, kCopySlack);
            p += table.wide[high].length;
            std::memcpy(p, table.wide[low].bytes, kCopySlack);
            p += table.wide[low].length;
          };
          for (int r = 0; r < kGlyphRows; r += 2, bits += 3) {
            const uint32_t v = static_cast<uint32_t>(bits[0]) << 16 | bits[1] << 8 | bits[2];
            put(at[r], v >> 18, (v >> 12) & 63);
            put(at[r + 1], (v >> 6) & 63, v & 63);
          }
          break;
        }
        case LayoutKind::blank:
          // Short blanks as one fixed-size copy into the slack.
          for (char*& p : at) {
            if (item.columns <= static_cast<long>(kSloppyBytes)) {
              std::memcpy(p, kBlankPiece, kSloppyBytes);
            } else {
              std::memset(p, ' ', static_cast<size_t>(item.columns));
            }
            p += item.columns;
          }
          break;
        case LayoutKind::text:
          for (int r = 0; r < kGlyphRows - 1; ++r) {
            std::memset(at[r], ' ', static_cast<size_t>(item.columns));
            at[r] += item.columns;
          }
          std::memcpy(at[kGlyphRows - 1], text + item.text_offset, item.text_length);
          at[kGlyphRows - 1] += item.text_length;
          break;
      }
    }
    size_t total = 1;
    for (int r = 0; r < kGlyphRows; ++r) {
      total +=
          static_cast<size_t>(at[r] - (scratch_.data() + static_cast<size_t>(r) * row_bound)) + 1;
    }
    char* p = out.reserve(total);
    for (int r = 0; r < kGlyphRows; ++r) {
      const char* begin = scratch_.data() + static_cast<size_t>(r) * row_bound;
      const size_t n = static_cast<size_t>(at[r] - begin);
      std::memcpy(p, begin, n);
      p += n;
      *p++ = '\n';
    }
    *p = '\n';  // the empty line under the block
    out.commit(total);
  }

  // The common case, a one-byte ink at full height: every row but the bottom
  // one is exactly as many bytes as the block has columns, so the rows' places
  // are known at once and each item is written into all of them in turn, one
  // row stride apart. Items followed by enough bytes in their row are written
  // with fixed-size stores that may run past them into bytes that the next
  // items (or the line feed) overwrite later; the last ones are written exactly,
  // since past the row's end the next row's bytes already stand.
  static void one_byte_block(const BlockLayout& block, const InkTable& table, long pad,
                             Output& out) {
    size_t text_columns = 0;
    size_t text_bytes = 0;
    bool bytes_cover_columns = true;
    for (const LayoutItem& item : block.items) {
      if (item.kind == LayoutKind::text) {
        text_columns += static_cast<size_t>(item.columns);
        text_bytes += item.text_length;
        bytes_cover_columns =
            bytes_cover_columns && item.text_length >= static_cast<size_t>(item.columns);
      }
    }
    const size_t stride = static_cast<size_t>(pad + block.cursor) + 1;  // with its line feed
    const size_t bottom_row = stride - text_columns + text_bytes;
    const size_t total = (kGlyphRows - 1) * stride + bottom_row + 1;
    constexpr size_t kBottom = (kGlyphRows - 1);
    char* const start = out.reserve(total + kSloppyBytes);
    if (pad > 0) {
      for (int r = 0; r < kGlyphRows; ++r) {
        std::memset(start + static_cast<size_t>(r) * stride, ' ', static_cast<size_t>(pad));
      }
    }
    char* p = start + pad;  // the current item in the top row
    size_t shift = 0;       // how far the bottom row is ahead of the others
    const InkTable::Row* const rows = table.rows.get();
    const char* text = block.text.data();
    // Blanks already standing right after p in every row: the padding of a
    // glyph's 16-byte stores, which covers the gap after a syllable.
    size_t blanks_ahead = 0;
    for (const LayoutItem& item : block.items) {
      // The bytes from this item's end up to the line feed, in every row (the
      // bottom row has at least as many when its text has a byte per column).
      const long tail = bytes_cover_columns ? block.cursor + 1 - (item.column + item.columns) : 0;
      const size_t ahead = blanks_ahead;
      blanks_ahead = 0;
      switch (item.kind) {
        case LayoutKind::glyph: {
          uint32_t v[kGlyphRows];
          glyph_rows(GlyphFont[item.glyph], v);
          char* d = p;
          char* const bottom = p + kBottom * stride + shift;
          if (tail >= kGlyphSpill) {
            for (size_t r = 0; r < kBottom; ++r, d += stride) {
              std::memcpy(d, rows[v[r]].cells, kRowStoreBytes);
            }
            std::memcpy(bottom, rows[v[kBottom]].cells, kRowStoreBytes);
            blanks_ahead = static_cast<size_t>(kGlyphSpill);
          } else {
            for (size_t r = 0; r < kBottom; ++r, d += stride) put_row(d, rows[v[r]]);
            put_row(bottom, rows[v[kBottom]]);
          }
          p += kGlyphColumns;
          break;
        }
        case LayoutKind::blank: {
          const size_t n = static_cast<size_t>(item.columns);
          char* d = p;
          if (n <= ahead) {
            // Written with the glyph before.
          } else if (n <= kSloppyBytes && tail >= static_cast<long>(kSloppyBytes - n)) {
            for (size_t r = 0; r < kBottom; ++r, d += stride)
              std::memcpy(d, kBlankPiece, kSloppyBytes);
            std::memcpy(d + shift, kBlankPiece, kSloppyBytes);
          } else {
            for (size_t r = 0; r < kBottom; ++r, d += stride) put_blanks(d, n);
            put_blanks(d + shift, n);
          }
          p += n;
          break;
        }
        case LayoutKind::text: {
          const size_t n = static_cast<size_t>(item.columns);
          char* d = p;
          if (n <= kSloppyBytes && tail >= static_cast<long>(kSloppyBytes - n)) {
            for (size_t r = 0; r < kBottom; ++r, d += stride)
              std::memcpy(d, kBlankPiece, kSloppyBytes);
          } else {
            for (size_t r = 0; r < kBottom; ++r, d += stride) std::memset(d, ' ', n);
          }
          std::memcpy(d + shift, text + item.text_offset, item.text_length);
          shift += item.text_length - n;
          p += n;
          break;
        }
      }
    }
    char* d = p;
    for (size_t r = 0; r < kBottom; ++r, d += stride) *d = '\n';
    d[shift] = '\n';
    d[shift + 1] = '\n';  // the empty line under the block
    out.commit(total);
  }

  // The 12 cells of a glyph row, exactly: no byte past them is touched, since
  // the next row's bytes may already stand there.
  static void put_row(char* p, const InkTable::Row& row) {
    static_assert(kGlyphColumns == 12, "the stores below write 12 cells");
    std::memcpy(p, row.cells, 8);
    std::memcpy(p + 8, row.cells + 8, 4);
  }

  // `n` blanks, exactly: overlapping stores, none past the last blank.
  static void put_blanks(char* p, size_t n) {
    constexpr uint64_t kEight = 0x2020202020202020ull;
    if (n >= 8) {
      for (; n > 8; n -= 8, p += 8) std::memcpy(p, &kEight, 8);
      std::memcpy(p + n - 8, &kEight, 8);
    } else if (n >= 4) {
      std::memcpy(p, &kEight, 4);
      std::memcpy(p + n - 4, &kEight, 4);
    } else if (n > 0) {
      p[0] = ' ';
      p[n / 2] = ' ';
      p[n - 1] = ' ';
    }
  }

  // The table of an ink; the last few are kept, so that a steady ink costs
  // nothing after its first block.
  const InkTable& table_for(const InkCell& ink) {
    for (InkTable& t : tables_) {
      if (t.ink == ink && t.longest != 0) return t;
    }
    InkTable& t = tables_[next_];
    next_ = (next_ + 1) % kKeptTables;
    t.build(ink, true);
    return t;
  }

  InkTable tables_[kKeptTables];
  std::vector<char> scratch_;       // the rows of scratch_block, kept from block to block
  std::vector<GlyphShape> shapes_;  // any_block's, by item
  int next_ = 0;
};

}  // namespace

std::unique_ptr<Renderer> make_text_renderer() {
  return std::make_unique<TextRenderer>();
}

}  // namespace muntal
