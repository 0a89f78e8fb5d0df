// The effects on a block's dots and the stage that runs them between the
// layout and the renderer: rasterise the block, change the dots, and hand
// the renderer a block of one raster glyph (strips of it, when it is wider
// than a glyph may be), so that every form draws it unchanged.
#include "banner/effects.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "banner/canvas.h"
#include "banner/char_width.h"
#include "banner/font.h"
#include "banner/output_form.h"
#include "base/text.h"

namespace muntal {

namespace {

// The raster an effect writes its result into before it is swapped with the
// one it changes: one a thread, so that its storage is reused from block to
// block rather than allocated for every effect.
DotRaster& scratch() {
  thread_local DotRaster raster;
  return raster;
}

// The scratch raster, `rows` x `cols`, with `from` copied in at (top, left).
DotRaster& grown(const DotRaster& from, int rows, int cols, int top, int left) {
  DotRaster& to = scratch();
  to.reset(rows, cols);
  for (int r = 0; r < from.rows; ++r) {
    std::copy_n(from.dots.begin() + static_cast<long>(r) * from.cols, from.cols,
                to.dots.begin() + static_cast<long>(r + top) * cols + left);
  }
  return to;
}

void frame(DotRaster& raster, BorderStyle style, int padding) {
  // Lines: heavy two dots, double two lines with a blank between.
  const int thick = style == BorderStyle::heavy ? 2 : style == BorderStyle::double_line ? 3 : 1;
  const int margin = thick + padding;
  DotRaster& to = grown(raster, raster.rows + 2 * margin, raster.cols + 2 * margin, margin, margin);
  auto ring = [&to, style](int inset) {
    const int top = inset, left = inset, bottom = to.rows - 1 - inset, right = to.cols - 1 - inset;
    for (int c = left; c <= right; ++c) {
      if (style == BorderStyle::dots && (c - left) % 2 != 0) continue;
      to.at(top, c) = kFrameDot;
      to.at(bottom, c) = kFrameDot;
    }
    for (int r = top; r <= bottom; ++r) {
      if (style == BorderStyle::dots && (r - top) % 2 != 0) continue;
      to.at(r, left) = kFrameDot;
      to.at(r, right) = kFrameDot;
    }
    if (style == BorderStyle::rounded) {
      to.at(top, left) = to.at(top, right) = to.at(bottom, left) = to.at(bottom, right) = 0;
    }
  };
  ring(0);
  if (style == BorderStyle::heavy) ring(1);
  if (style == BorderStyle::double_line) ring(2);
  std::swap(raster, to);
}

void shadow(DotRaster& raster, int dx, int dy) {
  const int left = dx < 0 ? -dx : 0, top = dy < 0 ? -dy : 0;
  DotRaster& to = grown(raster, raster.rows + std::abs(dy), raster.cols + std::abs(dx), top, left);
  // Without branches, so that the loop runs many dots at a time (the
  // width held apart, as a dot's store could otherwise change it).
  const int rows = raster.rows, cols = raster.cols;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* __restrict from = raster.row(r);
    uint8_t* __restrict behind = to.row(r + top + dy) + left + dx;
    for (int c = 0; c < cols; ++c) {
      const uint8_t blank = behind[c] == 0, inked = from[c] != 0;
      behind[c] = static_cast<uint8_t>(behind[c] | ((blank & inked) * kShadowDot));
    }
  }
  std::swap(raster, to);
}

void outline(DotRaster& raster) {
  DotRaster& to = scratch();
  to = raster;
  // The first and last rows and columns are all on the edge.
  const int rows = raster.rows, cols = raster.cols;
  for (int r = 1; r + 1 < rows; ++r) {
    const uint8_t* __restrict up = raster.row(r - 1);
    const uint8_t* __restrict at = raster.row(r);
    const uint8_t* __restrict down = raster.row(r + 1);
    uint8_t* __restrict out = to.row(r);
    for (int c = 1; c + 1 < cols; ++c) {
      const uint8_t inside = (up[c] != 0) & (down[c] != 0) & (at[c - 1] != 0) & (at[c + 1] != 0);
      out[c] = static_cast<uint8_t>(at[c] * (inside ^ 1));
    }
  }
  std::swap(raster, to);
}

void bold(DotRaster& raster) {
  DotRaster& to = grown(raster, raster.rows, raster.cols + 1, 0, 0);
  const int rows = raster.rows, cols = raster.cols;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* __restrict from = raster.row(r);
    uint8_t* __restrict right = to.row(r) + 1;
    for (int c = 0; c < cols; ++c) {
      right[c] = static_cast<uint8_t>(right[c] | ((right[c] == 0) * from[c]));
    }
  }
  std::swap(raster, to);
}

void flip(DotRaster& raster) {
  for (int r = 0; r < raster.rows / 2; ++r) {
    std::swap_ranges(raster.dots.begin() + static_cast<long>(r) * raster.cols,
                     raster.dots.begin() + static_cast<long>(r + 1) * raster.cols,
                     raster.dots.begin() + static_cast<long>(raster.rows - 1 - r) * raster.cols);
  }
}

// Reverses `count` dots in place, eight at a time from each end.
void reverse_dots(uint8_t* first, size_t count) {
  uint8_t* last = first + count;
  while (last - first >= 16) {
    uint64_t front, back;
    std::memcpy(&front, first, sizeof front);
    std::memcpy(&back, last - 8, sizeof back);
    front = __builtin_bswap64(front);
    back = __builtin_bswap64(back);
    std::memcpy(first, &back, sizeof back);
    std::memcpy(last - 8, &front, sizeof front);
    first += 8;
    last -= 8;
  }
  std::reverse(first, last);
}

void flop(DotRaster& raster) {
  for (int r = 0; r < raster.rows; ++r)
    reverse_dots(raster.row(r), static_cast<size_t>(raster.cols));
}

// Upside down and mirrored: the rows stored one after the other, so the
// whole raster reversed.
void half_turn(DotRaster& raster) {
  reverse_dots(raster.dots.data(),
               static_cast<size_t>(raster.rows) * static_cast<size_t>(raster.cols));
}

void quarter_right(DotRaster& raster) {
  DotRaster& to = scratch();
  to.reset(raster.cols, raster.rows);
  if (raster.rows == 0) {
    std::swap(raster, to);
    return;
  }
  // Each output row is a column of the raster read bottom to top; the
  // raster's rows are few, so that the column's dots stay in the cache.
  const size_t pitch = static_cast<size_t>(raster.cols);
  const uint8_t* const bottom = raster.dots.data() + (static_cast<size_t>(raster.rows) - 1) * pitch;
  for (int c = 0; c < raster.cols; ++c) {
    uint8_t* out = to.row(c);
    const uint8_t* from = bottom + c;
    for (int r = 0; r < raster.rows; ++r, from -= pitch) out[r] = *from;
  }
  std::swap(raster, to);
}

void crop(DotRaster& raster) {
  int top = raster.rows, bottom = -1, left = raster.cols, right = -1;
  // The rows with ink, and every row's dots or-ed into one, whose first and
  // last ink are the columns to keep: branch-free passes over whole rows.
  const int cols = raster.cols;
  thread_local std::vector<uint8_t> columns;
  columns.assign(static_cast<size_t>(cols), 0);
  uint8_t* __restrict any = columns.data();
  for (int r = 0; r < raster.rows; ++r) {
    const uint8_t* __restrict row = raster.row(r);
    uint8_t inked = 0;
    for (int c = 0; c < cols; ++c) {
      any[c] = static_cast<uint8_t>(any[c] | row[c]);
      inked = static_cast<uint8_t>(inked | row[c]);
    }
    if (inked == 0) continue;
    top = std::min(top, r);
    bottom = r;
  }
  if (bottom >= 0) {
    left = 0;
    while (any[left] == 0) ++left;
    right = cols - 1;
    while (any[right] == 0) --right;
  }
  if (bottom < 0) return;  // no ink: nothing to cut round
  DotRaster& to = scratch();
  to.reset(bottom - top + 1, right - left + 1);
  for (int r = 0; r < to.rows; ++r) {
    std::copy_n(raster.dots.begin() + static_cast<long>(r + top) * raster.cols + left, to.cols,
                to.dots.begin() + static_cast<long>(r) * to.cols);
  }
  std::swap(raster, to);
}

// The box-drawing characters of a frame in the text form: the corners top
// left, top right, bottom left, bottom right, then across and down.
struct FrameCharacters {
  const char* pieces[6];
};
const FrameCharacters& frame_characters(BorderStyle style, bool utf8) {
  static const FrameCharacters kAscii{{"+", "+", "+", "+", "-", "|"}};
  static const FrameCharacters kTable[] = {
      {{"\u250C", "\u2510", "\u2514", "\u2518", "\u2500", "\u2502"}},  // single
      {{"\u2554", "\u2557", "\u255A", "\u255D", "\u2550", "\u2551"}},  // double
      {{"\u256D", "\u256E", "\u2570", "\u256F", "\u2500", "\u2502"}},  // rounded
      {{"\u250F", "\u2513", "\u2517", "\u251B", "\u2501", "\u2503"}},  // heavy
  };
  if (!utf8 || style == BorderStyle::ascii) return kAscii;
  return kTable[static_cast<int>(style)];
}

// The character of the shadow's dots as `ink` is drawn (as many columns),
// from `wanted`; false where it is the ink's or cannot take its columns.
bool shadow_ink_cell(const char* wanted, TextEncoding encoding, const InkCell& ink, InkCell& cell) {
  if (wanted[0] == '\0') return false;
  cell = InkCell{};
  const long length = static_cast<long>(std::strlen(wanted));
  int n = 1, columns = 1;
  if (encoding == TextEncoding::utf8) {
    n = utf8_sequence_length(wanted, length);
    if (n == 0) {
      if (length != 1 || static_cast<unsigned char>(wanted[0]) >= 0x80) return false;
      n = 1;
    } else {
      columns = char_columns(utf8_decode(wanted, n));
    }
  } else if (length != 1 || static_cast<unsigned char>(wanted[0]) >= 0x80) {
    return false;
  }
  if (n != length || columns <= 0 || static_cast<unsigned char>(wanted[0]) < 0x20 ||
      wanted[0] == 0x7F || columns > ink.columns || n + (ink.columns - columns) > 4) {
    return false;
  }
  // A narrower character is followed by blanks up to the ink's columns.
  std::memcpy(cell.bytes, wanted, static_cast<size_t>(n));
  for (int i = 0; i < ink.columns - columns; ++i) cell.bytes[n + i] = ' ';
  cell.length = static_cast<uint8_t>(n + ink.columns - columns);
  cell.columns = ink.columns;
  return !(cell == ink);
}

// Writes at `p` row `r` of the block's text items, as the text renderer lays
// them out: the text on its row, blanks of its width on the others; returns
// the end.
char* put_text_items(char* p, const BlockLayout& block, int r) {
  for (const LayoutItem& item : block.items) {
    if (item.kind != LayoutKind::text) continue;
    if (r == block.text_row) {
      std::memcpy(p, block.text.data() + item.text_offset, item.text_length);
      p += item.text_length;
    } else {
      std::memset(p, ' ', static_cast<size_t>(item.columns));
      p += item.columns;
    }
  }
  return p;
}

// The text form's rows of a block of raster strips whose shadow has a
// character of its own: each dot as the ink, the shadow's character or
// blanks, then the text items, as the text renderer lays them out.
void write_text_rows(const BlockLayout& block, const DotRaster& raster, const InkCell& ink,
                     long pad, Output& out) {
  // Each kind's bytes (blank, ink, shadow, frame), as many columns each.
  char pieces[4][4];
  uint8_t lengths[4];
  std::memset(pieces[0], ' ', sizeof pieces[0]);
  lengths[0] = ink.columns;
  for (int kind : {kInkDot, kFrameDot}) {
    std::memcpy(pieces[kind], ink.bytes, sizeof ink.bytes);
    lengths[kind] = ink.length;
  }
  std::memcpy(pieces[kShadowDot], block.shadow_ink.bytes, sizeof block.shadow_ink.bytes);
  lengths[kShadowDot] = block.shadow_ink.length;
  size_t text_bytes = 0;
  for (const LayoutItem& item : block.items) {
    if (item.kind == LayoutKind::text) {
      text_bytes += std::max(item.text_length, static_cast<size_t>(item.columns));
    }
  }
  // Every dot written as four bytes, of which its piece keeps its length.
  const size_t row_bound =
      static_cast<size_t>(pad) + 4 * static_cast<size_t>(raster.cols) + text_bytes + 1;
  char* const start = out.reserve(row_bound * static_cast<size_t>(block.row_count) + 1);
  char* p = start;
  for (int r = 0; r < block.row_count; ++r) {
    std::memset(p, ' ', static_cast<size_t>(pad));
    p += pad;
    if (r < raster.rows) {
      const uint8_t* dots = raster.row(r);
      for (int c = 0; c < raster.cols; ++c) {
        std::memcpy(p, pieces[dots[c]], 4);
        p += lengths[dots[c]];
      }
    } else {
      std::memset(p, ' ', static_cast<size_t>(raster.cols) * ink.columns);
      p += static_cast<size_t>(raster.cols) * ink.columns;
    }
    p = put_text_items(p, block, r);
    *p++ = '\n';
  }
  *p++ = '\n';
  out.commit(static_cast<size_t>(p - start));
}

// The text form's rows of a block of raster strips when the ink and the
// shadow's character (if it has one) are each one byte of one column: each
// dot one byte, chosen without a branch so that a row goes many dots at a
// time; then the text items, as write_text_rows lays them out.
void write_one_byte_rows(const BlockLayout& block, const DotRaster& raster, char ink,
                         char shadow_ink, long pad, Output& out) {
  size_t text_bytes = 0;
  for (const LayoutItem& item : block.items) {
    if (item.kind == LayoutKind::text) {
      text_bytes += std::max(item.text_length, static_cast<size_t>(item.columns));
    }
  }
  const size_t cols = static_cast<size_t>(raster.cols);
  const size_t row_bound = static_cast<size_t>(pad) + cols + text_bytes + 1;
  // The last eight dots of a row may be written past its end, where what
  // follows is written over them.
  constexpr size_t kSlack = 8;
  char* const start = out.reserve(row_bound * static_cast<size_t>(block.row_count) + 1 + kSlack);
  const uint8_t* const dots_end = raster.dots.data() + raster.dots.size();
  char* p = start;
  const char blank = ' ';
  for (int r = 0; r < block.row_count; ++r) {
    std::memset(p, ' ', static_cast<size_t>(pad));
    p += pad;
    if (r < raster.rows) {
      const uint8_t* __restrict dots = raster.row(r);
      char* __restrict to = p;
      size_t c = 0;
      // Eight dots at a time (rows of a turned block are short): a byte's
      // kind is 0 to 3, so bit 0 of (kind | kind >> 1) says ink and bit 0 of
      // (kind >> 1 & ~kind) says shadow.
      static_assert(kInkDot == 1 && kShadowDot == 2 && kFrameDot == 3, "kinds of two bits");
      constexpr uint64_t kLow = 0x0101010101010101ull;
      const uint64_t blanks = kLow * static_cast<uint8_t>(blank);
      const uint64_t inks = kLow * static_cast<uint8_t>(ink);
      const uint64_t shadows = kLow * static_cast<uint8_t>(shadow_ink);
      // A last part of a row goes as eight too while the raster has eight
      // more dots to read (the next row's, whose bytes are dropped).
      size_t whole = cols;
      const size_t rounded = (cols / 8 + 1) * 8;
      if (cols % 8 != 0 && rounded <= static_cast<size_t>(dots_end - dots)) whole = rounded;
      for (; c + 8 <= whole; c += 8) {
        uint64_t eight;
        std::memcpy(&eight, dots + c, sizeof eight);
        const uint64_t inked = ((eight | eight >> 1) & kLow) * 0xFF;
        const uint64_t shadowed = ((eight >> 1 & ~eight) & kLow) * 0xFF;
        const uint64_t bytes = blanks ^ ((blanks ^ inks) & inked) ^ ((inks ^ shadows) & shadowed);
        std::memcpy(to + c, &bytes, sizeof bytes);
      }
      for (; c < cols; ++c) {
        const uint8_t dot = dots[c];
        const char inked = dot == kShadowDot ? shadow_ink : ink;
        to[c] = dot == 0 ? blank : inked;
      }
    } else {
      std::memset(p, ' ', cols);
    }
    p += cols;
    p = put_text_items(p, block, r);
    *p++ = '\n';
  }
  *p++ = '\n';
  out.commit(static_cast<size_t>(p - start));
}

}  // namespace

void apply_effect(const EffectStep& step, int padding, DotRaster& raster) {
  switch (step.kind) {
    case EffectKind::border:
      frame(raster, static_cast<BorderStyle>(step.first), padding);
      return;
    case EffectKind::shadow:
      shadow(raster, step.first, step.second);
      return;
    case EffectKind::outline:
      outline(raster);
      return;
    case EffectKind::bold:
      bold(raster);
      return;
    case EffectKind::flip:
      flip(raster);
      return;
    case EffectKind::flop:
      flop(raster);
      return;
    case EffectKind::rotate:
      if (step.first % 4 == 2) {
        half_turn(raster);
      } else {
        for (int i = 0; i < step.first % 4; ++i) quarter_right(raster);
      }
      return;
    case EffectKind::crop:
      crop(raster);
      return;
  }
}

void apply_effects(const OptionState& options, DotRaster& raster, int first) {
  for (int i = first; i < options.effect_count; ++i) {
    apply_effect(options.effects[i], options.border_padding, raster);
  }
}

void rasterise_block(const BlockLayout& block, const DotScale& scale, DotRaster& raster) {
  const Typeface& typeface = *block.typeface;
  raster.reset(typeface.height(), static_cast<int>(std::max<long>(scale.dots_of(block.cursor), 0)));
  const bool classic = is_classic(typeface) && raster.rows == kGlyphRows;
  for (const LayoutItem& item : block.items) {
    if (item.kind != LayoutKind::glyph) continue;
    if (classic && scale.dots_of(item.column) + kGlyphColumns <= raster.cols) {
      // The classic font's rows read directly, twelve dots each.
      uint32_t rows[kGlyphRows];
      glyph_rows(GlyphFont[item.glyph], rows);
      const long x0 = scale.dots_of(item.column);
      // Four dots at a time, each nibble's bytes from a table (or-ed in,
      // as glyphs may overlap).
      static const auto kNibbleDots = [] {
        std::array<uint32_t, 16> table{};
        for (uint32_t v = 0; v < 16; ++v) {
          uint8_t bytes[4];
          for (int i = 0; i < 4; ++i) bytes[i] = (v >> (3 - i)) & 1 ? kInkDot : 0;
          std::memcpy(&table[v], bytes, sizeof bytes);
        }
        return table;
      }();
      static_assert(kGlyphColumns == 12, "three nibbles a row");
      for (int r = 0; r < kGlyphRows; ++r) {
        if (rows[r] == 0) continue;
        uint8_t* row = raster.row(r) + x0;
        for (int n = 0; n < 3; ++n) {
          uint32_t four;
          std::memcpy(&four, row + 4 * n, sizeof four);
          four |= kNibbleDots[(rows[r] >> (8 - 4 * n)) & 0xF];
          std::memcpy(row + 4 * n, &four, sizeof four);
        }
      }
      continue;
    }
    const GlyphShape shape = typeface.shape(item.glyph);
    const long x0 = scale.dots_of(item.column);
    const int width = static_cast<int>(std::min<long>(shape.width, raster.cols - x0));
    for (int r = 0; r < raster.rows; ++r) {
      uint8_t* row = raster.row(r) + x0;
      for (int k = 0; k * kRowWordDots < width; ++k) {
        const int n = shape.word_width(k);
        // Only the ink dots, the rightmost first.
        for (uint64_t word = shape.word(r, k) << (64 - n); word != 0; word &= word - 1) {
          const int i = k * kRowWordDots + 63 - std::countr_zero(word);
          if (i < width) row[i] = kInkDot;
        }
      }
    }
  }
}

void limit_raster(DotRaster& raster) {
  if (raster.rows > kMaxGlyphHeight) {
    raster.rows = kMaxGlyphHeight;
    raster.dots.resize(static_cast<size_t>(raster.rows) * static_cast<size_t>(raster.cols));
  }
  if (raster.rows == 0) raster.reset(1, raster.cols);
}

void RasterTypeface::set(const DotRaster& raster, bool with_dots) {
  set_metrics(raster.rows, raster.rows - 1);
  widths_.clear();
  for (int left = 0; left < raster.cols || left == 0; left += kMaxGlyphWidth) {
    const int width = std::min(kMaxGlyphWidth, raster.cols - left);
    if (strips_.size() <= widths_.size()) strips_.emplace_back();
    PackedDots& strip = strips_[widths_.size()];
    widths_.push_back(width);
    if (!with_dots) {
      strip.reset(0, width);
      if (width <= 0) break;
      continue;
    }
    strip.reset(raster.rows, width);
    for (int r = 0; r < raster.rows; ++r) {
      const uint8_t* row =
          raster.dots.data() + static_cast<size_t>(r) * static_cast<size_t>(raster.cols) + left;
      for (int k = 0; k * kRowWordDots < width; ++k) {
        const int n = std::min(kRowWordDots, width - k * kRowWordDots);
        const uint8_t* dots = row + k * kRowWordDots;
        uint64_t word = 0;
        int i = 0;
        // Eight dots at a time: each byte's kind (0 to 3) to one bit, the
        // first byte the highest of the eight.
        static_assert(kInkDot <= 3 && kShadowDot <= 3 && kFrameDot <= 3, "kinds of two bits");
        for (; i + 8 <= n; i += 8) {
          uint64_t eight;
          std::memcpy(&eight, dots + i, sizeof eight);
          if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
          eight = (eight | eight >> 1) & 0x0101010101010101ull;
          word = word << 8 | (eight * 0x8040201008040201ull) >> 56;
        }
        for (; i < n; ++i) word = word << 1 | (dots[i] != 0);
        strip.set_word(r, k, word);
      }
    }
    if (width <= 0) break;
  }
}

DotStage::~DotStage() = default;

void DotStage::draw(DotRaster& raster, const std::string& text, Renderer& renderer, Output& out) {
  // In the text form a frame given last is drawn with box-drawing
  // characters round the dots (the characters cannot turn or cast a shadow,
  // so a frame given before another effect stays dots).
  int count = options_.effect_count;
  const EffectStep* last = count > 0 ? &options_.effects[count - 1] : nullptr;
  const bool character_frame = last != nullptr && last->kind == EffectKind::border &&
                               static_cast<BorderStyle>(last->first) != BorderStyle::dots &&
                               options_.output_format == OutputFormat::text &&
                               !lays_out_half(options_);
  if (character_frame) --count;
  for (int i = 0; i < count; ++i)
    apply_effect(options_.effects[i], options_.border_padding, raster);
  limit_raster(raster);

  RasterTypeface& face = face_;
  // A fresh block but for the storage of its items, inks and text.
  BlockLayout& block = block_;
  {
    std::vector<LayoutItem> items = std::move(block.items);
    std::vector<InkCell> inks = std::move(block.inks);
    std::string kept_text = std::move(block.text);
    items.clear();
    inks.clear();
    kept_text.clear();
    block = BlockLayout{};
    block.items = std::move(items);
    block.inks = std::move(inks);
    block.text = std::move(kept_text);
  }
  block.typeface = &face;
  block.has_content = true;
  block.gap_rows = vertical() ? 1 : gap_rows_;
  block.half = lays_out_half(options_);
  const int down = block.half ? 2 : scale_.down;
  block.row_count = down == 1 ? raster.rows : (raster.rows + down - 1) / down;
  if (!block.half) block.inks.push_back(ink_);
  // A shadow or a frame drawn in a colour or a character of its own.
  if (options_.shadow_color.kind != ColorKind::none ||
      options_.border_color.kind != ColorKind::none || options_.shadow_ink[0] != '\0') {
    block.kinds = &raster;
    block.has_shadow_ink =
        !block.half &&
        shadow_ink_cell(options_.shadow_ink, options_.text_encoding, ink_, block.shadow_ink);
  }
  // The text form draws the shadow's character here; the other forms take it
  // from the block.
  const bool text_form = options_.output_format == OutputFormat::text && !block.half;
  const bool text_rows = block.has_shadow_ink && text_form;
  // A one-byte ink (and shadow's character) a byte a dot, straight from the
  // raster: the strips' bits would only be spread out again.
  const bool one_byte_rows =
      text_form && ink_.length == 1 && ink_.columns == 1 &&
      (!block.has_shadow_ink || (block.shadow_ink.length == 1 && block.shadow_ink.columns == 1));
  const char shadow_char = block.has_shadow_ink ? block.shadow_ink.bytes[0] : ink_.bytes[0];
  // Written straight from the raster, the strips need no dots.
  face.set(raster, !one_byte_rows);
  block.text_row = face.baseline() / down;
  long dot = 0;
  for (int g = 0; g < face.strips(); ++g) {
    const int width = face.strip_width(g);
    LayoutItem item{LayoutKind::glyph};
    item.glyph = g;
    item.column = scale_.columns_of(dot);
    item.columns = block.half ? width : scale_.columns_of(dot + width) - item.column;
    block.items.push_back(item);
    dot += width;
  }
  block.cursor = block.half ? dot : scale_.columns_of(dot);
  if (!text.empty()) {
    LayoutItem item{LayoutKind::text};
    item.column = block.cursor;
    item.columns = static_cast<long>(
        text_columns(options_.text_encoding, text.data(), text.data() + text.size()));
    item.text_offset = 0;
    item.text_length = text.size();
    block.text = text;
    block.items.push_back(item);
    block.cursor += item.columns;
  }

  const long width = options_.banner_width;
  long frame_columns = 0;
  if (character_frame) frame_columns = 2 + 2 * options_.border_padding;
  long pad = 0;
  const long taken = block.cursor + frame_columns;
  if (taken < width) {
    if (options_.align == Align::right) pad = width - taken;
    if (options_.align == Align::center) pad = (width - taken) / 2;
  }
  if (!character_frame) {
    if (one_byte_rows) {
      write_one_byte_rows(block, raster, ink_.bytes[0], shadow_char, pad, out);
    } else if (text_rows) {
      write_text_rows(block, raster, ink_, pad, out);
    } else {
      renderer.block(block, pad, out);
    }
    return;
  }
  // Kept from block to block, so that their storage is reused.
  std::string& inner = inner_;
  inner.clear();
  {
    // A small buffer: the block is far smaller than standard output's, and
    // the larger one would be mapped and unmapped for every block.
    Output into(&inner, 4096);
    if (one_byte_rows) {
      write_one_byte_rows(block, raster, ink_.bytes[0], shadow_char, 0, into);
    } else if (text_rows) {
      write_text_rows(block, raster, ink_, 0, into);
    } else {
      renderer.block(block, 0, into);
    }
  }
  const FrameCharacters& pieces = frame_characters(static_cast<BorderStyle>(last->first),
                                                   options_.text_encoding == TextEncoding::utf8);
  const std::string_view side = pieces.pieces[5];
  const std::string margin(static_cast<size_t>(pad), ' ');
  const std::string padding(static_cast<size_t>(options_.border_padding), ' ');
  const long inside = block.cursor + 2 * options_.border_padding;
  std::string& across = across_;
  across.clear();
  const size_t across_piece = std::strlen(pieces.pieces[4]);
  for (long i = 0; i < inside; ++i) across.append(pieces.pieces[4], across_piece);
  const std::string blank_line = margin + pieces.pieces[5] +
                                 std::string(static_cast<size_t>(inside), ' ') + pieces.pieces[5] +
                                 "\n";
  std::string& framed = framed_;
  framed.clear();
  framed.reserve(inner.size() +
                 (2 + 2 * static_cast<size_t>(options_.border_padding)) *
                     (blank_line.size() + across.size()) +
                 static_cast<size_t>(block.row_count) * (blank_line.size() - inside));
  framed += margin + pieces.pieces[0] + across + pieces.pieces[1] + "\n";
  for (int i = 0; i < options_.border_padding; ++i) framed += blank_line;
  // The block's rows, each inside the frame; the empty line under the block
  // stays under the frame.
  const std::string_view rows(inner.data(), inner.size() >= 2 ? inner.size() - 1 : inner.size());
  size_t at = 0;
  while (at < rows.size()) {
    size_t end = rows.find('\n', at);
    if (end == std::string_view::npos) end = rows.size();
    const std::string_view line = rows.substr(at, end - at);
    framed += margin;
    framed += side;
    framed += padding;
    framed += line;
    const long columns = static_cast<long>(
        text_columns(options_.text_encoding, line.data(), line.data() + line.size()));
    if (columns < block.cursor) framed.append(static_cast<size_t>(block.cursor - columns), ' ');
    framed += padding;
    framed += side;
    framed += '\n';
    at = end + 1;
  }
  for (int i = 0; i < options_.border_padding; ++i) framed += blank_line;
  framed += margin + pieces.pieces[2] + across + pieces.pieces[3] + "\n\n";
  out.write(framed.data(), framed.size());
}

void DotStage::block(const BlockLayout& block, const DotScale& scale,
                     const std::unordered_map<GlyphId, char32_t>& code_points, Renderer& renderer,
                     Output& out) {
  scale_ = scale;
  if (!block.inks.empty()) {
    ink_ = block.inks[0];
    ink_known_ = true;
  }
  if (!ink_known_) {
    ink_ = InkCell{};
    ink_.bytes[0] = options_.banner_char;
  }
  // The plain text after the dots: the text items in order, a blank between
  // two that stood apart (text that stood together stays together).
  std::string text;
  long text_end = -1;
  for (const LayoutItem& item : block.items) {
    if (item.kind != LayoutKind::text) continue;
    if (!text.empty() && item.column != text_end) text += ' ';
    text.append(block.text, item.text_offset, item.text_length);
    text_end = item.column + item.columns;
  }
  if (!vertical()) {
    gap_rows_ = block.gap_rows;
    // Kept from block to block, so that its storage is reused.
    rasterise_block(block, scale, raster_);
    draw(raster_, text, renderer, out);
    return;
  }
  if (!column_open_) {
    current_ = VerticalColumn{};
    current_.dots.reset(0, block.typeface->height());
    column_open_ = true;
  }
  std::vector<VerticalColumn> full;
  add_to_column(block, scale, code_points, options_.setting == Setting::vertical_upright, current_,
                full);
  height_ = block.typeface->height();
  for (VerticalColumn& column : full) add_column(std::move(column), renderer, out);
  if (!text.empty()) current_.text += (current_.text.empty() ? "" : " ") + text;
  height_ = block.typeface->height();
}

void DotStage::line_end(Renderer& renderer, Output& out) {
  if (!column_open_) {
    // An empty line: an empty column.
    current_ = VerticalColumn{};
    current_.dots.reset(0, height_ > 0 ? height_ : kGlyphRows);
  }
  column_open_ = false;
  add_column(std::move(current_), renderer, out);
  current_ = VerticalColumn{};
}

void DotStage::add_column(VerticalColumn&& column, Renderer& renderer, Output& out) {
  const int gap = column_gap(height_ > 0 ? height_ : kGlyphRows);
  const long cols = column.dots.cols;
  const long after = group_dots_ + (columns_.empty() ? 0 : gap) + cols;
  if (!columns_.empty() && scale_.columns_of(after) > options_.banner_width - kBannerFitMargin) {
    draw_group(renderer, out);
  }
  group_dots_ += (columns_.empty() ? 0 : gap) + cols;
  columns_.push_back(std::move(column));
}

void DotStage::finish(Renderer& renderer, Output& out) {
  if (column_open_) line_end(renderer, out);
  draw_group(renderer, out);
}

void DotStage::draw_group(Renderer& renderer, Output& out) {
  if (columns_.empty()) return;
  DotRaster raster;
  set_columns(columns_, column_gap(height_ > 0 ? height_ : kGlyphRows), raster);
  std::string text;
  // The text of the columns in reading order, right to left.
  for (const VerticalColumn& column : columns_) {
    if (column.text.empty()) continue;
    if (!text.empty()) text += ' ';
    text += column.text;
  }
  columns_.clear();
  group_dots_ = 0;
  draw(raster, text, renderer, out);
  // The group ends as a line does.
  renderer.text("\n", 1, out);
}

}  // namespace muntal
