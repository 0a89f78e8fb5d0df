// Vertical setting: the glyphs of a line stacked into a column, each turned
// as it stands in vertical text, and the columns laid right to left.
#include "banner/vertical.h"

#include <algorithm>
#include <cctype>

namespace muntal {

namespace {

struct VerticalFormEntry {
  char32_t from;
  char32_t form;
};
// The characters with a presentation form for vertical text in U+FE10..U+FE19.
constexpr VerticalFormEntry kVerticalFormTable[] = {
    {0x2026, 0xFE19},  // … horizontal ellipsis
    {0x3001, 0xFE11},  // 、
    {0x3002, 0xFE12},  // 。
    {0x3016, 0xFE17},  // 〖
    {0x3017, 0xFE18},  // 〗
    {0xFF01, 0xFE15},  // ！
    {0xFF0C, 0xFE10},  // ，
    {0xFF1A, 0xFE13},  // ：
    {0xFF1B, 0xFE14},  // ；
    {0xFF1F, 0xFE16},  // ？
};

// Brackets and dashes of CJK text, which vertical text turns a quarter right.
bool turned_punctuation(char32_t cp) {
  return (cp >= 0x3008 && cp <= 0x3011) || (cp >= 0x3014 && cp <= 0x301C) || cp == 0x2014 ||
         cp == 0x2015 || cp == 0x2026 || cp == 0x30FC || cp == 0xFF08 || cp == 0xFF09 ||
         cp == 0xFF1A || cp == 0xFF1B || cp == 0xFF3B || cp == 0xFF3D || cp == 0xFF5B ||
         cp == 0xFF5D || cp == 0xFF5E;
}

// The cell of one glyph: `height` rows, its dots from column 0.
void glyph_cell(const GlyphShape& shape, int height, int cols, DotRaster& cell) {
  cell.reset(height, cols);
  const int width = std::min(shape.width, cols);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      if (shape.dot(r, c)) cell.at(r, c) = kInkDot;
    }
  }
}

// Makes `column` at least `width` dots wide, what it holds kept in the middle.
void widen(VerticalColumn& column, int width) {
  DotRaster& dots = column.dots;
  if (dots.cols >= width) return;
  DotRaster to;
  to.reset(dots.rows, width);
  const int shift = (width - dots.cols) / 2;
  for (int r = 0; r < dots.rows; ++r) {
    std::copy_n(dots.dots.begin() + static_cast<long>(r) * dots.cols, dots.cols,
                to.dots.begin() + static_cast<long>(r) * width + shift);
  }
  dots = std::move(to);
}

// Adds `rows` rows under the column, `cell` in them from column `left`.
void append(VerticalColumn& column, const DotRaster* cell, int rows, int left) {
  DotRaster& dots = column.dots;
  const int top = dots.rows;
  dots.rows += rows;
  dots.dots.resize(static_cast<size_t>(dots.rows) * static_cast<size_t>(dots.cols), 0);
  if (cell == nullptr) return;
  for (int r = 0; r < cell->rows && r < rows; ++r) {
    for (int c = 0; c < cell->cols; ++c) {
      if (left + c < 0 || left + c >= dots.cols) continue;
      if (cell->at(r, c) != 0) dots.at(top + r, left + c) = cell->at(r, c);
    }
  }
}

}  // namespace

char32_t vertical_form(char32_t code_point) {
  for (const VerticalFormEntry& entry : kVerticalFormTable) {
    if (entry.from == code_point) return entry.form;
  }
  return 0;
}

VerticalTurn vertical_turn(char32_t cp, bool upright) {
  if (cp == 0x3001 || cp == 0x3002 || cp == 0xFF0C || cp == 0xFF0E) return VerticalTurn::corner;
  if (turned_punctuation(cp)) return VerticalTurn::quarter_right;
  if (upright) return VerticalTurn::upright;
  // Latin, Greek, Cyrillic and the other alphabets before the Hangul
  // letters, and the halfwidth forms: turned, as text-orientation: mixed
  // turns them.
  if ((cp >= 0x21 && cp < 0x1100) || (cp >= 0xFF61 && cp <= 0xFFDC)) {
    return VerticalTurn::quarter_right;
  }
  return VerticalTurn::upright;
}

void add_to_column(const BlockLayout& block, const DotScale& scale,
                   const std::unordered_map<GlyphId, char32_t>& code_points, bool upright,
                   VerticalColumn& column, std::vector<VerticalColumn>& full) {
  const Typeface& typeface = *block.typeface;
  const int height = typeface.height();
  widen(column, height);
  DotRaster cell;
  // ASCII punctuation right after an upright character (Korean text typed
  // with ASCII commas and full stops) stands as its full-width form would;
  // within a run of Latin letters it turns with them.
  bool after_upright = column.after_upright;
  // Starts the next column when `rows` more would not fit in this one.
  auto room = [&column, &full, height](int rows) {
    if (column.dots.rows == 0 || column.dots.rows + rows <= kMaxColumnRows) return;
    const bool after = column.after_upright;
    full.push_back(std::move(column));
    column = VerticalColumn{};
    column.dots.reset(0, height);
    column.after_upright = after;
  };
  for (const LayoutItem& item : block.items) {
    if (item.kind == LayoutKind::blank) {
      const int rows = static_cast<int>(
          std::min<long>(std::max<long>(scale.dots_of(item.columns), 1), kMaxColumnRows));
      room(rows);
      append(column, nullptr, rows, 0);
      continue;
    }
    if (item.kind != LayoutKind::glyph) continue;
    GlyphId glyph = item.glyph;
    auto found = code_points.find(glyph);
    char32_t cp = found == code_points.end() ? 0 : found->second;
    if (after_upright && cp >= 0x21 && cp <= 0x7E && std::ispunct(static_cast<int>(cp))) {
      cp += 0xFEE0;
    }
    VerticalTurn turn = vertical_turn(cp, upright);
    after_upright = turn != VerticalTurn::quarter_right;
    if (char32_t form = vertical_form(cp); form != 0) {
      GlyphId vertical = typeface.find(form);
      if (vertical != kNoGlyph) {
        glyph = vertical;
        turn = VerticalTurn::upright;
      }
    }
    const GlyphShape shape = typeface.shape(glyph);
    switch (turn) {
      case VerticalTurn::upright: {
        room(height);
        glyph_cell(shape, height, shape.width, cell);
        widen(column, shape.width);
        append(column, &cell, height, (column.dots.cols - shape.width) / 2);
        break;
      }
      case VerticalTurn::quarter_right: {
        // The glyph's advance becomes its rows, its height its columns.
        glyph_cell(shape, height, std::max(shape.advance, shape.width), cell);
        DotRaster turned;
        turned.reset(cell.cols, cell.rows);
        room(turned.rows);
        for (int r = 0; r < cell.rows; ++r) {
          for (int c = 0; c < cell.cols; ++c) turned.at(c, cell.rows - 1 - r) = cell.at(r, c);
        }
        append(column, &turned, turned.rows, (column.dots.cols - turned.cols) / 2);
        break;
      }
      case VerticalTurn::corner: {
        // The ink moved to the top right of a square cell.
        glyph_cell(shape, height, shape.width, cell);
        int top = cell.rows, right = -1, left = cell.cols;
        for (int r = 0; r < cell.rows; ++r) {
          for (int c = 0; c < cell.cols; ++c) {
            if (cell.at(r, c) == 0) continue;
            top = std::min(top, r);
            right = std::max(right, c);
            left = std::min(left, c);
          }
        }
        room(height);
        DotRaster moved;
        moved.reset(height, column.dots.cols);
        if (right >= 0) {
          const int margin = std::max(1, height / 6);
          const int shift_right = column.dots.cols - margin - 1 - right;
          const int shift_up = margin - top;
          for (int r = 0; r < cell.rows; ++r) {
            for (int c = 0; c < cell.cols; ++c) {
              const int to_r = r + shift_up, to_c = c + shift_right;
              if (cell.at(r, c) == 0 || to_r < 0 || to_r >= moved.rows || to_c < 0 ||
                  to_c >= moved.cols) {
                continue;
              }
              moved.at(to_r, to_c) = kInkDot;
            }
          }
        }
        (void)left;
        append(column, &moved, height, 0);
        break;
      }
    }
  }
  column.after_upright = after_upright;
}

void set_columns(const std::vector<VerticalColumn>& columns, int gap, DotRaster& out) {
  int rows = 0, cols = 0;
  for (const VerticalColumn& column : columns) {
    rows = std::max(rows, column.dots.rows);
    cols += column.dots.cols;
  }
  cols += gap * static_cast<int>(columns.size() > 0 ? columns.size() - 1 : 0);
  out.reset(rows, cols);
  int right = cols;
  for (const VerticalColumn& column : columns) {
    const int left = right - column.dots.cols;
    for (int r = 0; r < column.dots.rows; ++r) {
      std::copy_n(column.dots.dots.begin() + static_cast<long>(r) * column.dots.cols,
                  column.dots.cols, out.dots.begin() + static_cast<long>(r) * cols + left);
    }
    right = left - gap;
  }
}

}  // namespace muntal
