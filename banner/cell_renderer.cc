// The compact forms' renderer: each row of a block is written straight into
// the output buffer, item by item. A classic glyph's row of 6 cells comes from
// tables of several cells made once (two or three look-ups and fixed-size
// stores); other fonts' glyphs are gathered cell by cell from their dot rows.
// Colour escapes are made once per colour (per column for the rainbow).
#include "banner/cell_renderer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "banner/classic_typeface.h"
#include "banner/output_form.h"

namespace muntal {

namespace {

static_assert(kGlyphColumns == 12 && kGlyphRows == 12 && kGlyphBytes == 18,
              "the classic tables take 12 rows of 12 dots, two rows in three bytes");

// Bytes a row may be written past its end by the fixed-size stores below: the
// cells' (at most 16), the blanks' (16) and the escapes' (24).
constexpr size_t kSlack = 32;
constexpr size_t kBlankStore = 16;
constexpr char kBlanks[kBlankStore + 1] = "                ";
constexpr char kStop[] = "\x1b[39m";
constexpr size_t kStopBytes = sizeof kStop - 1;
// The longest escape that starts a colour, "\x1b[38;2;255;255;255m", with
// the stop before it: one fixed-size store.
constexpr size_t kEscapeStore = 24;

// The 2-dot cells of 8 dots (the leftmost highest), one to a byte: cell k's
// two dots in byte k, the left one the higher bit.
constexpr auto kSpread = [] {
  std::array<uint32_t, 256> spread{};
  for (unsigned dots = 0; dots < 256; ++dots) {
    for (unsigned k = 0; k < 4; ++k) spread[dots] |= ((dots >> (6 - 2 * k)) & 3) << (8 * k);
  }
  return spread;
}();

// `count` blanks at p; up to kBlankStore are one store into the row's slack.
char* put_blanks(char* p, size_t count) {
  if (count <= kBlankStore) {
    std::memcpy(p, kBlanks, kBlankStore);
  } else {
    std::memset(p, ' ', count);
  }
  return p + count;
}

}  // namespace

CellRenderer::CellRenderer(const OptionState& options, int across, int down,
                           const CellCharacter* characters)
    : options_(options),
      across_(across),
      down_(down),
      across_mask_((uint64_t{1} << across) - 1),
      by_slices_() {
  for (unsigned pattern = 0; pattern < (1u << (across * down)); ++pattern) {
    unsigned index = 0;
    for (int d = 0; d < down; ++d) {
      for (int c = 0; c < across; ++c) {
        if ((pattern >> (d * across + c)) & 1) index |= 1u << (d * across + across - 1 - c);
      }
    }
    by_slices_[index] = characters[pattern];
  }
  if (across != 2) return;
  if (down == 2) {
    // Three cells of patterns p0, p1, p2: each cell shows 2 of the 6 dots of
    // each row, the first cell the highest.
    static_assert(3 * sizeof(CellCharacter::bytes) <= sizeof(Triple::bytes));
    triples_ = std::make_unique<Triple[]>(1 << 12);
    for (unsigned p0 = 0; p0 < 16; ++p0) {
      for (unsigned p1 = 0; p1 < 16; ++p1) {
        for (unsigned p2 = 0; p2 < 16; ++p2) {
          const unsigned upper = (p0 & 3) << 4 | (p1 & 3) << 2 | (p2 & 3);
          const unsigned lower = (p0 >> 2) << 4 | (p1 >> 2) << 2 | (p2 >> 2);
          Triple& triple = triples_[upper << 6 | lower];
          size_t length = 0;
          for (unsigned pattern : {p0, p1, p2}) {
            const CellCharacter& ch = by_slices_[pattern];
            std::memcpy(triple.bytes + length, ch.bytes, sizeof ch.bytes);
            length += ch.length;
          }
          triple.length = static_cast<uint8_t>(length);
        }
      }
    }
  } else if (down == 3) {
    static_assert(2 * sizeof(CellCharacter::bytes) <= sizeof(Sextets::bytes));
    sextets_ = std::make_unique<Sextets[]>(1 << 12);
    for (unsigned index = 0; index < (1u << 12); ++index) {
      Sextets& sextets = sextets_[index];
      size_t length = 0;
      for (int cell = 0; cell < 2; ++cell) {
        // Each row's 2 dots of this cell, as slices() orders them: row d at
        // bits 2d, the left dot the higher.
        unsigned slice = 0;
        for (int d = 0; d < 3; ++d) {
          const unsigned row = index >> (8 - 4 * d) & 15;
          slice |= (row >> (2 - 2 * cell) & 3) << (2 * d);
        }
        const CellCharacter& ch = by_slices_[slice];
        std::memcpy(sextets.bytes + length, ch.bytes, sizeof ch.bytes);
        length += ch.length;
      }
      sextets.length = static_cast<uint8_t>(length);
    }
  } else if (down == 4) {
    has_pairs_ = true;
    for (unsigned pattern = 0; pattern < 256; ++pattern) {
      const CellCharacter& ch = by_slices_[pattern];
      const CellCharacter& upper = by_slices_[pattern & 0x0F];
      const CellCharacter& lower = by_slices_[pattern & 0xF0];
      has_pairs_ = has_pairs_ && ch.length == 3;
      for (int i = 0; i < 3; ++i) {
        has_pairs_ = has_pairs_ && ch.bytes[i] == (upper.bytes[i] | lower.bytes[i]);
      }
    }
    // Of two rows of 4 dots, the first cell shows the upper 2 dots of each.
    for (unsigned index = 0; has_pairs_ && index < 256; ++index) {
      const unsigned first = index >> 4;
      const unsigned second = index & 15;
      const unsigned left = (first >> 2) | (second >> 2) << 2;
      const unsigned right = (first & 3) | (second & 3) << 2;
      for (int half = 0; half < 2; ++half) {
        const int shift = half == 0 ? 0 : 4;  // rows 0 and 1, or rows 2 and 3
        char bytes[8] = {};
        std::memcpy(bytes, by_slices_[left << shift].bytes, 3);
        std::memcpy(bytes + 3, by_slices_[right << shift].bytes, 3);
        std::memcpy(half == 0 ? &upper_pairs_[index] : &lower_pairs_[index], bytes, 8);
      }
    }
  }
}

CellRenderer::~CellRenderer() = default;

void CellRenderer::dot_rows(const GlyphShape& shape, int height, int r, int words,
                            uint64_t* rows) const {
  const int inked = shape.words();
  for (int w = 0; w < words; ++w) {
    const int dots = w < inked ? shape.word_width(w) : 0;
    for (int d = 0; d < down_; ++d) {
      const int dot_row = r * down_ + d;
      rows[w * kMaxDown + d] =
          dot_row >= height || dots == 0 ? 0 : shape.word(dot_row, w) << (64 - dots);
    }
  }
}

void CellRenderer::row_patterns(const uint64_t* rows, long cells, uint8_t* patterns) const {
  static_assert(kCellsOfARow * 2 == kRowWordDots);
  // Four cells at a time: each row's 8 dots spread one cell to a byte, row d
  // at bits 2d of each byte.
  for (long k = 0; k < cells; k += 4) {
    const int shift = 56 - 2 * static_cast<int>(k);
    uint32_t word = 0;
    for (int d = 0; d < down_; ++d) word |= kSpread[(rows[d] >> shift) & 0xFF] << (2 * d);
    for (int j = 0; j < 4; ++j) patterns[k + j] = static_cast<uint8_t>(word >> (8 * j));
  }
}

// The row writers are the inner loop of every classic block, and take their
// tables as arguments, since the stores into the output could otherwise
// change them (as far as the compiler knows) and make it read them again.
[[gnu::always_inline]] inline char* CellRenderer::put_triple_row(const Triple* triples,
                                                                 const uint8_t* bits, char* p) {
  const uint32_t v =
      static_cast<uint32_t>(bits[0]) << 16 | static_cast<uint32_t>(bits[1]) << 8 | bits[2];
  const Triple& left = triples[(v >> 18) << 6 | ((v >> 6) & 63)];
  const Triple& right = triples[((v >> 12) & 63) << 6 | (v & 63)];
  std::memcpy(p, &left, sizeof left);
  p += left.length;
  std::memcpy(p, &right, sizeof right);
  return p + right.length;
}

[[gnu::always_inline]] inline char* CellRenderer::put_pairs_row(const uint64_t* upper,
                                                                const uint64_t* lower,
                                                                const uint8_t* bits, char* p) {
  const uint32_t a = static_cast<uint32_t>(bits[0]) << 4 | bits[1] >> 4;
  const uint32_t b = static_cast<uint32_t>(bits[1] & 15) << 8 | bits[2];
  const uint32_t c = static_cast<uint32_t>(bits[3]) << 4 | bits[4] >> 4;
  const uint32_t d = static_cast<uint32_t>(bits[4] & 15) << 8 | bits[5];
  for (int shift = 8; shift >= 0; shift -= 4) {
    const uint64_t cells = upper[((a >> shift) & 15) << 4 | ((b >> shift) & 15)] |
                           lower[((c >> shift) & 15) << 4 | ((d >> shift) & 15)];
    std::memcpy(p, &cells, sizeof cells);
    p += 6;
  }
  return p;
}

// The three dot rows (12 dots each) of an output row, three pairs of cells.
[[gnu::always_inline]] inline char* CellRenderer::put_sextets_row(const Sextets* sextets,
                                                                  const uint32_t* rows, char* p) {
  for (int shift = 8; shift >= 0; shift -= 4) {
    const Sextets& pair = sextets[(rows[0] >> shift & 15) << 8 | (rows[1] >> shift & 15) << 4 |
                                  (rows[2] >> shift & 15)];
    std::memcpy(p, &pair, sizeof pair);
    p += pair.length;
  }
  return p;
}

char* CellRenderer::put_classic_row(int glyph, int r, char* p) const {
  // Output row r shows dot rows 2r and 2r + 1 (the three bytes at 3r), or
  // 4r to 4r + 3 (the six bytes at 6r).
  if (triples_) return put_triple_row(triples_.get(), GlyphFont[glyph].bytes + 3 * r, p);
  if (sextets_) {
    const uint32_t rows[3] = {glyph_row(GlyphFont[glyph], 3 * r),
                              glyph_row(GlyphFont[glyph], 3 * r + 1),
                              glyph_row(GlyphFont[glyph], 3 * r + 2)};
    return put_sextets_row(sextets_.get(), rows, p);
  }
  return put_pairs_row(upper_pairs_, lower_pairs_, GlyphFont[glyph].bytes + 6 * r, p);
}

void CellRenderer::put_classic_glyph(int glyph, char** at) const {
  const uint8_t* bits = GlyphFont[glyph].bytes;
  if (const Triple* triples = triples_.get()) {
    for (int r = 0; r < kGlyphRows / 2; ++r, bits += 3)
      at[r] = put_triple_row(triples, bits, at[r]);
  } else if (const Sextets* sextets = sextets_.get()) {
    uint32_t rows[kGlyphRows];
    glyph_rows(GlyphFont[glyph], rows);
    for (int r = 0; r < kGlyphRows / 3; ++r) at[r] = put_sextets_row(sextets, rows + 3 * r, at[r]);
  } else {
    for (int r = 0; r < kGlyphRows / 4; ++r, bits += 6) {
      at[r] = put_pairs_row(upper_pairs_, lower_pairs_, bits, at[r]);
    }
  }
}

bool CellRenderer::classic_patterns(int glyph, int r, unsigned* patterns) const {
  if (down_ == 3) {
    uint32_t rows[3];
    for (int d = 0; d < 3; ++d) rows[d] = glyph_row(GlyphFont[glyph], 3 * r + d);
    unsigned any = 0;
    for (int k = 0; k < kGlyphColumns / 2; ++k) {
      const int shift = kGlyphColumns - 2 - 2 * k;
      patterns[k] =
          ((rows[0] >> shift) & 3) | ((rows[1] >> shift) & 3) << 2 | ((rows[2] >> shift) & 3) << 4;
      any |= patterns[k];
    }
    return any != 0;
  }
  // Dot rows r * down_ on, 12 dots each, two in every three bytes.
  const uint8_t* bits = GlyphFont[glyph].bytes + 3 * r * (down_ / 2);
  uint32_t rows[4];
  for (int d = 0; d < down_; d += 2, bits += 3) {
    rows[d] = static_cast<uint32_t>(bits[0]) << 4 | bits[1] >> 4;
    rows[d + 1] = static_cast<uint32_t>(bits[1] & 15) << 8 | bits[2];
  }
  unsigned any = 0;
  if (down_ == 2) {
    for (int k = 0; k < kGlyphColumns / 2; ++k) {
      const int shift = kGlyphColumns - 2 - 2 * k;
      patterns[k] = ((rows[0] >> shift) & 3) | ((rows[1] >> shift) & 3) << 2;
      any |= patterns[k];
    }
  } else {
    for (int k = 0; k < kGlyphColumns / 2; ++k) {
      const int shift = kGlyphColumns - 2 - 2 * k;
      patterns[k] = ((rows[0] >> shift) & 3) | ((rows[1] >> shift) & 3) << 2 |
                    ((rows[2] >> shift) & 3) << 4 | ((rows[3] >> shift) & 3) << 6;
      any |= patterns[k];
    }
  }
  return any != 0;
}

void CellRenderer::prepare_colours(const BlockLayout& block, long pad) {
  const InkColor& colour = options_.ink_color;
  // The rainbow's hues run over two columns more than the banner width.
  const ShadePlan plan =
      shade_plan(options_, options_.banner_width + 2, block.cursor, block.row_count, pad);
  if (!colours_.empty() && colour == colours_of_ && plan == plan_ &&
      options_.color_depth == colours_depth_ && options_.shadow_color == shadow_colour_ &&
      options_.border_color == border_colour_) {
    return;
  }
  colours_of_ = colour;
  plan_ = plan;
  colours_depth_ = options_.color_depth;
  shadow_colour_ = options_.shadow_color;
  border_colour_ = options_.border_color;
  // The escape of one colour, after the stop of the one before it.
  auto make = [this](const InkColor& of, const Rgb& rgb, ColumnColour& made) {
    made.key = static_cast<uint32_t>(rgb.red << 16 | rgb.green << 8 | rgb.blue);
    const std::string escape = ansi_colour_escape(of, rgb, options_.color_depth);
    made.length = static_cast<uint8_t>(escape.size());
    std::memcpy(made.bytes, kStop, kStopBytes);
    std::memcpy(made.bytes + kStopBytes, escape.data(), escape.size());
  };
  // The shadow's and the frame's own colours (keys above 24 bits, apart
  // from the ink's), or none.
  for (int kind : {kShadowDot, kFrameDot}) {
    const InkColor& own = kind == kShadowDot ? shadow_colour_ : border_colour_;
    kind_colour_[kind].length = 0;
    has_kind_colour_[kind] = own.kind != ColorKind::none;
    if (!has_kind_colour_[kind]) continue;
    make(own, rgb_of(own), kind_colour_[kind]);
    kind_colour_[kind].key |= static_cast<uint32_t>(kind) << 24;
  }
  if (colour.kind == ColorKind::none) {
    // Ink without a colour beside a shadow or a frame with one: the
    // terminal's own, written as the stop alone.
    colours_.assign(1, ColumnColour{});
    colours_[0].key = 1u << 31;
    colours_[0].length = 0;
    std::memcpy(colours_[0].bytes, kStop, kStopBytes);
    return;
  }
  // Past the plan's end the colours keep the last one.
  colours_.assign(static_cast<size_t>(plan.count), ColumnColour{});
  for (size_t i = 0; i < colours_.size(); ++i) {
    make(colour, shade_colour(colour, plan, static_cast<long>(i)), colours_[i]);
  }
}

template <bool kColour>
void CellRenderer::draw(const BlockLayout& block, long pad, Output& out) {
  const int rows = block.row_count;
  const Typeface& typeface = *block.typeface;
  const bool classic =
      is_classic(typeface) && (triples_ || sextets_ || has_pairs_) && rows * down_ == kGlyphRows;
  // The most bytes a row can take; cells are copied 4 bytes at a time, and
  // each ink cell may have an escape before it.
  const size_t cell_bound = sizeof(CellCharacter::bytes) + (kColour ? kEscapeStore : 0);
  size_t row_bound = static_cast<size_t>(pad) + kSlack + 1 + (kColour ? kStopBytes : 0);
  for (const LayoutItem& item : block.items) {
    switch (item.kind) {
      case LayoutKind::glyph:
        row_bound += static_cast<size_t>(item.columns) * cell_bound;
        break;
      case LayoutKind::blank:
        row_bound += static_cast<size_t>(item.columns);
        break;
      case LayoutKind::text:
        row_bound += std::max(item.text_length, static_cast<size_t>(item.columns)) +
                     (kColour ? kStopBytes : 0);
        break;
    }
  }
  // The rows are written side by side, an item at a time into all of them,
  // each into a stretch of row_bound bytes, and then closed up.
  // The background stands behind the block's columns, from the first to the last.
  const std::string& background = background_start_;
  row_bound += background.size() + (background.empty() ? 0 : kStopBytes);
  char* const start = out.reserve(row_bound * static_cast<size_t>(rows) + 1);
  char* at[kMaxGlyphHeight];
  for (int r = 0; r < rows; ++r) {
    at[r] = put_blanks(start + static_cast<size_t>(r) * row_bound, static_cast<size_t>(pad));
    std::memcpy(at[r], background.data(), background.size());
    at[r] += background.size();
  }
  // Every cell has the one colour unless the colour is shaded.
  const bool one_colour = colours_.size() == 1;
  const ColumnColour* const colours = colours_.data();
  const ShadePlan plan = plan_;
  int64_t current[kMaxGlyphHeight];  // per row, the key of the colour in force, or -1
  if (kColour) std::fill(current, current + rows, -1);
  int coloured_rows = 0;  // rows with a colour in force
  // The effects' shadow and frame in colours of their own: a cell takes the
  // colour of the ink among its dots, else of the frame, else of the shadow.
  const bool kinds =
      block.kinds != nullptr && (has_kind_colour_[kShadowDot] || has_kind_colour_[kFrameDot]);
  auto cell_kind = [&](int r, long cell) {
    uint8_t found = 0;
    for (int d = 0; d < down_; ++d) {
      for (int a = 0; a < across_; ++a) {
        const long x = cell * across_ + a;
        if (x >= block.kinds->cols || r * down_ + d >= block.kinds->rows) continue;
        const uint8_t kind = block.kinds->at(r * down_ + d, static_cast<int>(x));
        if (kind == kInkDot) return kInkDot;
        if (kind == kFrameDot || (kind == kShadowDot && found == 0)) found = kind;
      }
    }
    return found == 0 ? kInkDot : found;
  };
  auto start_colour = [&](int r, long column, char* p) {
    const ColumnColour* chosen = &colours[plan.index(r, column)];
    if (kinds) {
      const uint8_t kind = cell_kind(r, column - pad);
      if (has_kind_colour_[kind]) chosen = &kind_colour_[kind];
    }
    const ColumnColour& colour = *chosen;
    if (colour.key == current[r]) return p;
    const size_t from = current[r] < 0 ? kStopBytes : 0;
    coloured_rows += current[r] < 0;
    std::memcpy(p, colour.bytes + from, kEscapeStore);
    current[r] = colour.key;
    return p + (kStopBytes - from) + colour.length;
  };
  auto stop_colour = [&](int r, char* p) {
    if (current[r] < 0) return p;
    std::memcpy(p, kStop, kStopBytes);
    current[r] = -1;
    --coloured_rows;
    return p + kStopBytes;
  };
  uint64_t dots[kMaxDown * kMaxRowWords];
  unsigned patterns[kGlyphColumns / 2];
  uint8_t row[kCellsOfARow * kMaxRowWords + 3];
  const char* text = block.text.data();
  for (const LayoutItem& item : block.items) {
    switch (item.kind) {
      case LayoutKind::glyph: {
        if (classic && item.columns == kGlyphColumns / 2) {
          // Under one colour in force in every row, as without colour.
          if (!kColour || (one_colour && coloured_rows == rows)) {
            put_classic_glyph(item.glyph, at);
            break;
          }
          for (int r = 0; r < rows; ++r) {
            char* p = at[r];
            // A row without ink, or under one colour already in force, is
            // written as without colour.
            if ((one_colour && current[r] >= 0) || !classic_patterns(item.glyph, r, patterns)) {
              at[r] = put_classic_row(item.glyph, r, p);
              continue;
            }
            for (long k = 0; k < item.columns; ++k) {
              const unsigned index = patterns[k];
              if (index != 0 && (!one_colour || current[r] < 0)) {
                p = start_colour(r, pad + item.column + k, p);
              }
              std::memcpy(p, by_slices_[index].bytes, sizeof by_slices_[index].bytes);
              p += by_slices_[index].length;
            }
            at[r] = p;
          }
          break;
        }
        const GlyphShape shape = is_classic(typeface) ? classic_typeface().shape(item.glyph)
                                                      : typeface.shape(item.glyph);
        // The words the glyph's cells cover (its advance may reach past its ink).
        const long cells = std::min(item.columns, kCellsOfARow * kMaxRowWords);
        const int words = static_cast<int>(
            std::min<long>((cells * across_ + kRowWordDots - 1) / kRowWordDots, kMaxRowWords));
        const bool by_bytes = across_ == 2;
        for (int r = 0; r < rows; ++r) {
          dot_rows(shape, typeface.height(), r, words, dots);
          if (by_bytes) {
            for (int w = 0; w < words; ++w) {
              row_patterns(dots + w * kMaxDown, std::min(kCellsOfARow, cells - w * kCellsOfARow),
                           row + w * kCellsOfARow);
            }
          }
          char* p = at[r];
          for (long k = 0; k < item.columns; ++k) {
            const unsigned index = !by_bytes ? slices(dots, k) : k < cells ? row[k] : 0;
            if (kColour && index != 0) p = start_colour(r, pad + item.column + k, p);
            std::memcpy(p, by_slices_[index].bytes, sizeof by_slices_[index].bytes);
            p += by_slices_[index].length;
          }
          at[r] = p;
        }
        break;
      }
      case LayoutKind::blank:
        for (int r = 0; r < rows; ++r) at[r] = put_blanks(at[r], static_cast<size_t>(item.columns));
        break;
      case LayoutKind::text:
        for (int r = 0; r < rows; ++r) {
          if (r == block.text_row) {
            // Plain text keeps the default colour.
            if (kColour) at[r] = stop_colour(r, at[r]);
            std::memcpy(at[r], text + item.text_offset, item.text_length);
            at[r] += item.text_length;
          } else {
            at[r] = put_blanks(at[r], static_cast<size_t>(item.columns));
          }
        }
        break;
    }
  }
  // Each row's end, and the rows closed up behind the first.
  char* p = start;
  for (int r = 0; r < rows; ++r) {
    if (kColour) at[r] = stop_colour(r, at[r]);
    if (!background.empty()) {
      std::memcpy(at[r], kAnsiBackgroundStop, kStopBytes);
      at[r] += kStopBytes;
    }
    *at[r]++ = '\n';
    const char* row = start + static_cast<size_t>(r) * row_bound;
    const size_t length = static_cast<size_t>(at[r] - row);
    if (p != row) std::memmove(p, row, length);
    p += length;
  }
  *p++ = '\n';  // the empty line under the block
  out.commit(static_cast<size_t>(p - start));
}

void CellRenderer::block(const BlockLayout& block, long pad, Output& out) {
  background_start_ = ansi_background_escape(options_.background, options_.color_depth);
  const bool own_colours =
      block.kinds != nullptr && (options_.shadow_color.kind != ColorKind::none ||
                                 options_.border_color.kind != ColorKind::none);
  if (options_.ink_color.kind == ColorKind::none && !own_colours) {
    draw<false>(block, pad, out);
  } else {
    prepare_colours(block, pad);
    draw<true>(block, pad, out);
  }
}

}  // namespace muntal
