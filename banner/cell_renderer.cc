// The compact forms' renderer: per output row, each glyph's dots of `down`
// dot rows are gathered cell by cell into patterns and written as their
// characters; blanks and plain text as the text form writes them.
#include "banner/cell_renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "banner/classic_typeface.h"
#include "banner/output_form.h"

namespace muntal {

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
}

void CellRenderer::dot_rows(const BlockLayout& block, const LayoutItem& item, int r,
                            uint64_t* rows) const {
  const Typeface& typeface = *block.typeface;
  const bool classic = is_classic(typeface);
  const GlyphShape shape =
      classic ? classic_typeface().shape(item.glyph) : typeface.shape(item.glyph);
  for (int d = 0; d < down_; ++d) {
    const int dot_row = r * down_ + d;
    rows[d] = 0;
    if (dot_row >= typeface.height() || shape.width == 0) continue;
    const uint64_t bits = classic ? glyph_row(GlyphFont[item.glyph], dot_row) : shape.row(dot_row);
    rows[d] = bits << (64 - shape.width);
  }
}

const CellRenderer::GlyphRow* CellRenderer::classic_rows(const BlockLayout& block,
                                                         const LayoutItem& item) {
  static_assert(kGlyphColumns == 12, "a classic glyph row is 6 cells of 2 dots");
  if (across_ != 2 || item.columns != kGlyphColumns / 2) return nullptr;
  if (classic_rows_.empty()) classic_rows_.resize(kFontGlyphCount);
  std::unique_ptr<GlyphRow[]>& made = classic_rows_[static_cast<size_t>(item.glyph)];
  if (!made) {
    made = std::make_unique<GlyphRow[]>(static_cast<size_t>(block.row_count));
    uint64_t rows[8];
    for (int r = 0; r < block.row_count; ++r) {
      dot_rows(block, item, r, rows);
      GlyphRow& row = made[static_cast<size_t>(r)];
      std::memset(row.bytes, ' ', sizeof row.bytes);
      row.length = 0;
      for (long k = 0; k < item.columns; ++k) {
        const CellCharacter& ch = by_slices_[slices(rows, k)];
        std::memcpy(row.bytes + row.length, ch.bytes, ch.length);
        row.length = static_cast<uint8_t>(row.length + ch.length);
      }
    }
  }
  return made.get();
}

void CellRenderer::block(const BlockLayout& block, long pad, Output& out) {
  uint64_t rows[8];
  const bool classic = is_classic(*block.typeface);
  if (options_.ink_color.kind == ColorKind::none) {
    // Every cell a fixed-size copy into the output, past which the next one
    // or the line feed writes.
    size_t row_bound = static_cast<size_t>(pad) + sizeof(CellCharacter::bytes) + 1;
    for (const LayoutItem& item : block.items) {
      row_bound += item.kind == LayoutKind::glyph
                       ? static_cast<size_t>(item.columns) * sizeof(CellCharacter::bytes)
                       : std::max(item.text_length, static_cast<size_t>(item.columns));
    }
    char* const start = out.reserve(row_bound * static_cast<size_t>(block.row_count) + 1);
    char* p = start;
    for (int r = 0; r < block.row_count; ++r) {
      std::memset(p, ' ', static_cast<size_t>(pad));
      p += pad;
      for (const LayoutItem& item : block.items) {
        switch (item.kind) {
          case LayoutKind::glyph:
            if (const GlyphRow* made = classic ? classic_rows(block, item) : nullptr) {
              std::memcpy(p, made[r].bytes, sizeof made[r].bytes);
              p += made[r].length;
              break;
            }
            dot_rows(block, item, r, rows);
            for (long k = 0; k < item.columns; ++k) {
              const CellCharacter& ch = by_slices_[slices(rows, k)];
              std::memcpy(p, ch.bytes, sizeof ch.bytes);
              p += ch.length;
            }
            break;
          case LayoutKind::blank:
            std::memset(p, ' ', static_cast<size_t>(item.columns));
            p += item.columns;
            break;
          case LayoutKind::text:
            if (r == block.text_row) {
              std::memcpy(p, block.text.data() + item.text_offset, item.text_length);
              p += item.text_length;
            } else {
              std::memset(p, ' ', static_cast<size_t>(item.columns));
              p += item.columns;
            }
            break;
        }
      }
      *p++ = '\n';
    }
    *p++ = '\n';  // the empty line under the block
    out.commit(static_cast<size_t>(p - start));
    return;
  }
  for (int r = 0; r < block.row_count; ++r) {
    row_.assign(static_cast<size_t>(pad), ' ');
    for (const LayoutItem& item : block.items) {
      switch (item.kind) {
        case LayoutKind::glyph:
          dot_rows(block, item, r, rows);
          for (long k = 0; k < item.columns; ++k) {
            const unsigned index = slices(rows, k);
            if (index != 0) colour_at(pad + item.column + k);
            row_.append(by_slices_[index].bytes, by_slices_[index].length);
          }
          break;
        case LayoutKind::blank:
          row_.append(static_cast<size_t>(item.columns), ' ');
          break;
        case LayoutKind::text:
          if (r == block.text_row) {
            // Plain text keeps the default colour.
            end_colour();
            row_.append(block.text, item.text_offset, item.text_length);
          } else {
            row_.append(static_cast<size_t>(item.columns), ' ');
          }
          break;
      }
    }
    end_colour();
    row_ += '\n';
    out.write(row_);
  }
  out.put('\n');
}

void CellRenderer::colour_at(long column) {
  const InkColor& colour = options_.ink_color;
  Rgb rgb = colour.kind == ColorKind::rainbow
                ? rainbow_at(column, static_cast<long>(options_.banner_width) + 2)
                : rgb_of(colour);
  long key = rgb.red << 16 | rgb.green << 8 | rgb.blue;
  if (key == current_) return;
  end_colour();
  char escape[32];
  if (colour.kind == ColorKind::named || colour.kind == ColorKind::bright) {
    std::snprintf(escape, sizeof escape, "\x1b[%dm",
                  (colour.kind == ColorKind::named ? 30 : 90) + colour.index);
  } else {
    std::snprintf(escape, sizeof escape, "\x1b[38;2;%d;%d;%dm", rgb.red, rgb.green, rgb.blue);
  }
  row_ += escape;
  current_ = key;
}

void CellRenderer::end_colour() {
  if (current_ < 0) return;
  row_ += "\x1b[39m";
  current_ = -1;
}

}  // namespace muntal
