// Compact form decoding for tests: finds the blocks (3 or 6 rows of one
// width in columns, then an empty line), lines their characters up by
// terminal column, and matches every run of 6 cells against the glyphs.
#include "banner/testing/compact_decode.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "banner/char_width.h"
#include "banner/font.h"
#include "base/text.h"

namespace muntal {

namespace {

// Turns compact output back into text rows or into a picture of dots, by two paths that share the
// pattern functions. For text, to_text splits the lines and finds blocks, columns_of gives each
// row one entry per terminal column, and decode_block asks match_glyph for a glyph at each
// position. For pictures, picture_of expands every character by itself, without looking for blocks
// or glyphs. The only state that outlives a call is the glyph map, built on first use.
constexpr int kAcross = 2;
constexpr int kCellsPerGlyph = kGlyphColumns / kAcross;

// A default Column is neither cell nor blank and has no bytes; columns_of uses it as the second
// half of a wide character.
struct Column {
  std::string bytes;     // empty for the second column of a wide character
  bool cell = false;     // a character of the form's dots
  bool blank = false;    // a space
  unsigned pattern = 0;  // cell: bit d * 2 + c is the dot c across, d down
};

// Describes one compact form, so that the block and glyph code is shared. Every form is two dots
// across and differs in the dots down a cell and in what a space means.
struct Form {
  int down;
  bool blank_is_cell;  // a space is also a cell without dots
  // The pattern of a character, or -1 when it is none of the form's.
  int (*pattern_of)(uint32_t code_point);
};

// Unicode numbers braille dots down the left column, then the right, with the lowest row last; the
// table reorders them row by row. U+2808 has offset bit 3, which is the dot at d 0, c 1, so the
// pattern is 2.
int braille_pattern(uint32_t cp) {
  if (cp < 0x2800 || cp > 0x28FF) return -1;
  constexpr int kDotBit[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};
  unsigned offset = cp - 0x2800;
  int pattern = 0;
  for (int d = 0; d < 4; ++d) {
    for (int c = 0; c < 2; ++c) {
      if ((offset >> kDotBit[d][c]) & 1) pattern |= 1 << (d * 2 + c);
    }
  }
  return pattern;
}

int quadrant_pattern(uint32_t cp) {
  // The index is the pattern: 1 upper left, 2 upper right, 4 lower left, 8 lower right. U+259A at
  // index 9 is upper left plus lower right.
  constexpr uint32_t kCells[16] = {0x20,   0x2598, 0x259D, 0x2580, 0x2596, 0x258C, 0x259E, 0x259B,
                                   0x2597, 0x259A, 0x2590, 0x259C, 0x2584, 0x2599, 0x259F, 0x2588};
  for (int p = 0; p < 16; ++p) {
    if (kCells[p] == cp) return p;
  }
  return -1;
}

// The sextant range has no characters for patterns 0, 21, 42 and 63, which are the space, the left
// half, the right half and the full block, so these are matched first.
int sextant_pattern(uint32_t cp) {
  if (cp == 0x20) return 0;
  if (cp == 0x258C) return 21;
  if (cp == 0x2590) return 42;
  if (cp == 0x2588) return 63;
  if (cp < 0x1FB00 || cp > 0x1FB3B) return -1;
  int pattern = static_cast<int>(cp - 0x1FB00) + 1;
  if (pattern >= 21) ++pattern;
  // This test must see the result of the one before: U+1FB28 starts as 41, becomes 42 and then 43,
  // while U+1FB27 goes from 40 to 41 and stops.
  if (pattern >= 42) ++pattern;
  return pattern;
}

std::vector<Column> columns_of(std::string_view line, const Form& form) {
  std::vector<Column> columns;
  const char* p = line.data();
  const char* end = p + line.size();
  while (p < end) {
    Column column;
    int n = utf8_sequence_length(p, end - p);
    int width = 1;
    if (n > 0 || static_cast<unsigned char>(*p) < 0x80) {
      const uint32_t cp = n > 0 ? utf8_decode(p, n) : static_cast<unsigned char>(*p);
      n = n > 0 ? n : 1;
      int pattern = form.pattern_of(cp);
      // A pattern of 0 is still a cell, one without dots; only -1 means a foreign character.
      column.cell = pattern >= 0 && (cp != ' ' || form.blank_is_cell);
      column.pattern = pattern > 0 ? static_cast<unsigned>(pattern) : 0;
      if (n > 1 && !column.cell) width = char_columns(cp) == 2 ? 2 : 1;
    } else {
      n = 1;
    }
    column.blank = *p == ' ';
    column.bytes.assign(p, static_cast<size_t>(n));
    columns.push_back(column);
    // Keeps the index equal to the terminal column, so that later characters still line up with
    // the rows above.
    if (width == 2) columns.push_back(Column{});
    p += n;
  }
  return columns;
}

const std::unordered_map<std::string, int>& glyph_numbers() {
  static const std::unordered_map<std::string, int> numbers = [] {
    std::unordered_map<std::string, int> map;
    for (int g = 0; g < kFontGlyphCount; ++g) {
      // emplace keeps the first of equal bitmaps. The choice does not affect the decoded text,
      // which is drawn from the bitmap.
      map.emplace(std::string(reinterpret_cast<const char*>(GlyphFont[g].bytes), kGlyphBytes), g);
    }
    return map;
  }();
  return numbers;
}

// The glyph drawn in the cells from column `at` on, or -1.
int match_glyph(const std::vector<std::vector<Column>>& rows, size_t at, const Form& form) {
  uint8_t bytes[kGlyphBytes] = {};
  bool any_ink = false;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (int k = 0; k < kCellsPerGlyph; ++k) {
      const Column& column = rows[r][at + static_cast<size_t>(k)];
      if (!column.cell) return -1;
      for (int d = 0; d < form.down; ++d) {
        for (int c = 0; c < kAcross; ++c) {
          if (((column.pattern >> (d * kAcross + c)) & 1) == 0) continue;
          const int dot_row = static_cast<int>(r) * form.down + d;
          // Glyph bits run row by row from the top left, high bit first. With 3 dots down, r 1, k
          // 2, d 1, c 1 is dot row 4, column 5, so bit 53: byte 6, mask 0x04.
          const int bit = dot_row * kGlyphColumns + k * kAcross + c;
          bytes[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
          any_ink = true;
        }
      }
    }
  }
  // An empty run is left to decode_block, which then copies it column by column as blanks.
  if (!any_ink) return -1;
  auto found = glyph_numbers().find(std::string(reinterpret_cast<const char*>(bytes), kGlyphBytes));
  return found == glyph_numbers().end() ? -1 : found->second;
}

// The 12 text rows of a compact block.
std::string decode_block(const std::vector<std::vector<Column>>& rows, const Form& form) {
  std::vector<std::string> text(kGlyphRows);
  const size_t width = rows[0].size();
  const size_t bottom = rows.size() - 1;
  for (size_t at = 0; at < width;) {
    if (at + kCellsPerGlyph <= width) {
      int glyph = match_glyph(rows, at, form);
      if (glyph >= 0) {
        for (int r = 0; r < kGlyphRows; ++r) {
          const uint16_t bits = glyph_row(GlyphFont[glyph], r);
          for (int c = kGlyphColumns - 1; c >= 0; --c) text[r] += ((bits >> c) & 1) ? '@' : ' ';
        }
        at += kCellsPerGlyph;
        continue;
      }
    }
    bool blank_above = true;
    for (size_t r = 0; r < bottom; ++r) blank_above = blank_above && rows[r][at].blank;
    const Column& last = rows[bottom][at];
    // Blank is tested first because a space is also a cell in the quadrant and sextant forms.
    if (blank_above && (last.blank || !last.cell)) {
      // A blank column, or plain text on the bottom row (nothing for the
      // second column of a wide character, whose blanks above stand).
      for (int r = 0; r + 1 < kGlyphRows; ++r) text[r] += ' ';
      // May add several bytes or none, so the bottom row can differ from the others in byte
      // length.
      text[kGlyphRows - 1] += last.bytes;
    } else {
      for (std::string& row : text) row += '?';  // matches no text form
    }
    ++at;
  }
  std::string out;
  for (const std::string& row : text) out += row + "\n";
  return out + "\n";
}

std::string to_text(std::string_view output, const Form& form) {
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < output.size();) {
    size_t eol = output.find('\n', at);
    if (eol == std::string_view::npos) eol = output.size();
    lines.push_back(output.substr(at, eol - at));
    at = eol + 1;
  }
  const bool ends_in_line_feed = !output.empty() && output.back() == '\n';
  // Rounds up; 12 dot rows make 3 lines of braille, 6 of quadrants or 4 of sextants.
  const size_t rows_per_block = static_cast<size_t>((kGlyphRows + form.down - 1) / form.down);
  std::string out;
  for (size_t i = 0; i < lines.size();) {
    // A block: its rows of one width in columns, then an empty line.
    std::vector<std::vector<Column>> rows;
    if (i + rows_per_block < lines.size() && lines[i + rows_per_block].empty()) {
      for (size_t r = 0; r < rows_per_block; ++r) {
        if (lines[i + r].empty()) break;
        rows.push_back(columns_of(lines[i + r], form));
        if (rows.back().size() != rows.front().size()) break;
      }
    }
    // The loop above can stop at the last row with the count complete but the width wrong, so the
    // width is checked again.
    if (rows.size() == rows_per_block && rows.back().size() == rows.front().size()) {
      out += decode_block(rows, form);
      i += rows_per_block + 1;
      continue;
    }
    out += lines[i];
    if (i + 1 < lines.size() || ends_in_line_feed) out += '\n';
    // Moves on by a single line, so a block that directly follows a line of text is still found.
    ++i;
  }
  return out;
}

}  // namespace

std::string braille_to_text(std::string_view braille) {
  // A space is no braille cell, so a run that contains one never matches a glyph.
  return to_text(braille, Form{4, false, braille_pattern});
}

std::string quadrant_to_text(std::string_view quadrant) {
  return to_text(quadrant, Form{2, true, quadrant_pattern});
}

std::string sextant_to_text(std::string_view sextant) {
  return to_text(sextant, Form{3, true, sextant_pattern});
}

namespace {

// Each line becomes `down` strings and each character `across` dots in them, whatever its width on
// a terminal.
std::vector<std::string> picture_of(std::string_view output, int across, int down, char ink,
                                    int (*pattern_of)(uint32_t)) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < output.size();) {
    size_t eol = output.find('\n', at);
    if (eol == std::string_view::npos) eol = output.size();
    const std::string_view line = output.substr(at, eol - at);
    std::vector<std::string> band(static_cast<size_t>(down));
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end) {
      int n = utf8_sequence_length(p, end - p);
      const uint32_t cp = n > 0 ? utf8_decode(p, n) : static_cast<unsigned char>(*p);
      p += n > 0 ? n : 1;
      // Without the clamp, the -1 of a foreign character has every bit set and would be drawn as
      // solid ink.
      const int pattern = std::max(pattern_of(cp), 0);
      for (int d = 0; d < down; ++d) {
        for (int c = 0; c < across; ++c) {
          band[static_cast<size_t>(d)] += (pattern >> (d * across + c)) & 1 ? ink : ' ';
        }
      }
    }
    for (std::string& row : band) rows.push_back(std::move(row));
    at = eol + 1;
  }
  // For a row without ink, npos + 1 wraps to 0 and the whole row is erased.
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// Bit 0 is the upper half and bit 1 the lower, one dot across; other characters give 0 here rather
// than -1.
int half_pattern(uint32_t cp) {
  if (cp == 0x2580) return 1;
  if (cp == 0x2584) return 2;
  if (cp == 0x2588) return 3;
  return 0;
}

}  // namespace

std::vector<std::string> braille_picture(std::string_view braille, char ink) {
  return picture_of(braille, 2, 4, ink, braille_pattern);
}

std::vector<std::string> quadrant_picture(std::string_view quadrant, char ink) {
  return picture_of(quadrant, 2, 2, ink, quadrant_pattern);
}

std::vector<std::string> sextant_picture(std::string_view sextant, char ink) {
  return picture_of(sextant, 2, 3, ink, sextant_pattern);
}

std::vector<std::string> half_picture(std::string_view half, char ink) {
  return picture_of(half, 1, 2, ink, half_pattern);
}

}  // namespace muntal
