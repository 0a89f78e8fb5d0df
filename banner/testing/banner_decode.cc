// Banner decoding for tests: finds the blocks in printed output and matches
// each 12-column cell against every glyph of the font, keyed by its 18 bytes.
#include "banner/testing/banner_decode.h"

#include <string>
#include <unordered_map>

#include "banner/font.h"

namespace muntal {

namespace {

constexpr int kRows = kGlyphRows;
constexpr int kCellColumns = kGlyphColumns;

// Glyph bytes -> glyph number; of equal glyphs the first one is kept.
const std::unordered_map<std::string, int>& glyph_numbers() {
  static const std::unordered_map<std::string, int> numbers = [] {
    std::unordered_map<std::string, int> map;
    for (int g = 0; g < kFontGlyphCount; ++g) {
      std::string key(reinterpret_cast<const char*>(GlyphFont[g].bytes), kGlyphBytes);
      map.emplace(std::move(key), g);
    }
    return map;
  }();
  return numbers;
}

// The glyph drawn in the cell at `column`, or -1 when the cell holds anything
// but ink and blanks, holds no ink at all, or equals no glyph.
int match_cell(const std::vector<std::string>& rows, int column, char ink) {
  uint8_t bytes[kGlyphBytes] = {};
  bool any_ink = false;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCellColumns; ++c) {
      char ch = rows[r][column + c];
      if (ch == ink) {
        int bit = r * kCellColumns + c;  // position in the glyph's bit stream
        bytes[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
        any_ink = true;
      } else if (ch != ' ') {
        return -1;
      }
    }
  }
  if (!any_ink) return -1;
  const auto& numbers = glyph_numbers();
  auto it = numbers.find(std::string(reinterpret_cast<const char*>(bytes), kGlyphBytes));
  return it == numbers.end() ? -1 : it->second;
}

std::vector<BlockItem> decode_items(const std::vector<std::string>& rows, char ink) {
  std::vector<BlockItem> items;
  const int width = static_cast<int>(rows[0].size());
  // Blank, text and unknown columns that stand together make one item.
  auto add_column = [&](ItemKind kind, int column, char bottom) {
    if (!items.empty() && items.back().kind == kind && kind != ItemKind::kGlyph &&
        items.back().column + items.back().width == column) {
      ++items.back().width;
    } else {
      items.push_back(BlockItem{kind, -1, "", column, 1});
    }
    if (kind != ItemKind::kBlank) items.back().text += bottom;
  };
  int column = 0;
  while (column < width) {
    if (column + kCellColumns <= width) {
      int glyph = match_cell(rows, column, ink);
      if (glyph >= 0) {
        items.push_back(BlockItem{ItemKind::kGlyph, glyph, "", column, kCellColumns});
        column += kCellColumns;
        continue;
      }
    }
    bool blank_above = true;
    for (int r = 0; r < kRows - 1; ++r) blank_above = blank_above && rows[r][column] == ' ';
    char bottom = rows[kRows - 1][column];
    if (!blank_above) {
      add_column(ItemKind::kUnknown, column, bottom);
    } else if (bottom == ' ') {
      add_column(ItemKind::kBlank, column, bottom);
    } else {
      add_column(ItemKind::kText, column, bottom);
    }
    ++column;
  }
  return items;
}

// Reads a block at `pos`: 12 lines of one non-zero length and an empty line.
// On success fills `rows` and moves `pos` past the empty line.
bool read_block(std::string_view output, size_t& pos, std::vector<std::string>& rows) {
  rows.clear();
  size_t p = pos;
  for (int r = 0; r <= kRows; ++r) {
    size_t eol = output.find('\n', p);
    if (eol == std::string_view::npos) return false;
    std::string_view line = output.substr(p, eol - p);
    if (r == kRows) {
      if (!line.empty()) return false;
    } else {
      if (line.empty() || (r > 0 && line.size() != rows[0].size())) return false;
      rows.emplace_back(line);
    }
    p = eol + 1;
  }
  pos = p;
  return true;
}

std::string describe_item(const BlockItem& item) {
  // Built by appending: GCC 12 reports a false -Wrestrict on chains of
  // operator+ over temporaries at -O2.
  std::string out;
  switch (item.kind) {
    case ItemKind::kGlyph:
      if (item.glyph < kFirstSyllableGlyph) {
        out = "jamo";
        out += std::to_string(item.glyph);
      } else if (item.glyph < kFirstSymbolGlyph) {
        out = "syl";
        out += std::to_string(item.glyph - kFirstSyllableGlyph);
      } else if (item.glyph >= kFirstOtherSyllableGlyph) {
        out = "syl";
        out += std::to_string(item.glyph - kFirstOtherSyllableGlyph + kSyllableCount);
      } else {
        out = "sym";
        out += std::to_string(item.glyph - kFirstSymbolGlyph);
      }
      break;
    case ItemKind::kBlank:
      out = "blank";
      out += std::to_string(item.width);
      break;
    case ItemKind::kText:
      out = "text'";
      out += item.text;
      out += '\'';
      break;
    case ItemKind::kUnknown:
      out = "unknown";
      out += std::to_string(item.width);
      break;
  }
  out += '@';
  out += std::to_string(item.column);
  return out;
}

}  // namespace

std::vector<Block> decode_banner(std::string_view output, char ink) {
  std::vector<Block> pieces;
  size_t pos = 0;
  std::vector<std::string> rows;
  while (pos < output.size()) {
    if (read_block(output, pos, rows)) {
      Block block;
      block.items = decode_items(rows, ink);
      block.rows = std::move(rows);
      pieces.push_back(std::move(block));
      rows = {};
      continue;
    }
    size_t eol = output.find('\n', pos);
    size_t end = eol == std::string_view::npos ? output.size() : eol + 1;
    if (pieces.empty() || pieces.back().is_banner()) pieces.emplace_back();
    pieces.back().text.append(output.substr(pos, end - pos));
    pos = end;
  }
  return pieces;
}

std::vector<Block> decode_banner_blocks(std::string_view output, char ink) {
  std::vector<Block> blocks;
  for (Block& piece : decode_banner(output, ink)) {
    if (piece.is_banner()) blocks.push_back(std::move(piece));
  }
  return blocks;
}

std::string describe(const Block& block) {
  std::string out;
  for (const BlockItem& item : block.items) {
    if (!out.empty()) out += ' ';
    out += describe_item(item);
  }
  return out;
}

std::string describe_banner(std::string_view output, char ink) {
  std::string out;
  for (const Block& block : decode_banner_blocks(output, ink)) out += describe(block) + "\n";
  return out;
}

}  // namespace muntal
