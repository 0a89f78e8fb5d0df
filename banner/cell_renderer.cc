// The compact forms' renderer: per output row, each glyph's dots of `down`
// dot rows are gathered cell by cell into patterns and written as their
// characters; blanks and plain text as the text form writes them.
#include "banner/cell_renderer.h"

#include <cstdio>

#include "banner/classic_typeface.h"
#include "banner/output_form.h"

namespace muntal {

CellRenderer::CellRenderer(const OptionState& options, int across, int down,
                           const CellCharacter* characters)
    : options_(options), across_(across), down_(down), characters_(characters) {}

void CellRenderer::block(const BlockLayout& block, long pad, Output& out) {
  const Typeface& typeface = *block.typeface;
  const bool classic = is_classic(typeface);
  const int height = typeface.height();
  const bool coloured = options_.ink_color.kind != ColorKind::none;
  for (int r = 0; r < block.row_count; ++r) {
    row_.assign(static_cast<size_t>(pad), ' ');
    for (const LayoutItem& item : block.items) {
      switch (item.kind) {
        case LayoutKind::glyph: {
          const GlyphShape shape =
              classic ? classic_typeface().shape(item.glyph) : typeface.shape(item.glyph);
          // The dot rows of this output row, each left-aligned in 64 bits.
          uint64_t rows[8] = {};
          for (int d = 0; d < down_; ++d) {
            const int dot_row = r * down_ + d;
            if (dot_row >= height || shape.width == 0) continue;
            const uint64_t bits =
                classic ? glyph_row(GlyphFont[item.glyph], dot_row) : shape.row(dot_row);
            rows[d] = bits << (64 - shape.width);
          }
          for (long k = 0; k < item.columns; ++k) {
            unsigned pattern = 0;
            for (int d = 0; d < down_; ++d) {
              for (int c = 0; c < across_; ++c) {
                const long x = k * across_ + c;
                if (x < 64 && ((rows[d] >> (63 - x)) & 1)) pattern |= 1u << (d * across_ + c);
              }
            }
            if (pattern != 0 && coloured) colour_at(pad + item.column + k);
            const CellCharacter& ch = characters_[pattern];
            row_.append(ch.bytes, ch.length);
          }
          break;
        }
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
