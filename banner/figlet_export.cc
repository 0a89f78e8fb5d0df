// The FIGfont writer: a header line, the comment lines, the 102 required
// characters in their order, then the code-tagged ones in hexadecimal (the
// one base every reader takes: pyfiglet reads no other), each row ended by
// the endmark and the last row by two.
#include "banner/figlet_export.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "banner/layout.h"
#include "base/text.h"

namespace muntal {

namespace {

// Turns glyphs into the text of a font file. Both forms of write_figlet_font supply a glyph_of
// that renders one character into a Written or refuses it. The glyphs are collected in memory
// before anything is written, because the header carries the widest glyph and the number of
// code-tagged ones. Output then follows the file's order: header and comment lines, the required
// characters, which a reader knows by position alone, then the tagged ones. parse_character_ranges
// stands apart and builds a list of characters that these writers accept.
constexpr char32_t kDeutsch[] = {196, 214, 220, 228, 246, 252, 223};

// One FIGcharacter as the lines of the file.
struct Written {
  std::vector<std::string> rows;
  // Counts columns, not bytes: a row drawn with a three-byte ink is longer than this. The rows
  // hold no endmarks yet.
  int width = 0;
};

// The 2 added to max_width is for the two endmarks of a glyph's last row: 13 columns give 15. The
// comment count is the size of the vector, so each entry must be a single line; a line end inside
// one would make a reader take the surplus for glyph rows.
void write_header(const FigletExport& settings, char hardblank, int height, int baseline,
                  int max_width, int old_layout, int full_layout, size_t tagged, Output& out) {
  out.printf("%s%c %d %d %d %d %zu 0 %d %zu\n", settings.toilet ? "tlf2a" : "flf2a", hardblank,
             height, baseline, max_width + 2, old_layout, settings.comments.size(), full_layout,
             tagged);
  for (const std::string& line : settings.comments) out.printf("%s\n", line.c_str());
}

// Rows the glyph does not have are written as bare endmarks, so an empty Written still fills
// `height` lines and the characters after it keep their place in the file.
void write_glyph(const Written& glyph, int height, char endmark, Output& out) {
  for (int r = 0; r < height; ++r) {
    std::string line = r < static_cast<int>(glyph.rows.size()) ? glyph.rows[static_cast<size_t>(r)]
                                                               : std::string();
    line += endmark;
    if (r == height - 1) line += endmark;
    line += '\n';
    out.write(line.data(), line.size());
  }
}

bool required(char32_t c) {
  return (c >= 32 && c < 127) ||
         std::find(std::begin(kDeutsch), std::end(kDeutsch), c) != std::end(kDeutsch);
}

// Writes the whole font given each character's glyph (false: none).
template <typename GlyphOf>
void write_font(const std::vector<char32_t>& characters, const FigletExport& settings, int height,
                int baseline, char hardblank, GlyphOf glyph_of, Output& out) {
  std::vector<Written> fixed;
  for (char32_t c = 32; c < 127; ++c) {
    Written w;
    // The result is ignored on purpose: a refused character stays in the list as an empty glyph of
    // width 0, since leaving it out would shift every later required character by one.
    glyph_of(c, w);
    fixed.push_back(std::move(w));
  }
  for (char32_t c : kDeutsch) {
    Written w;
    glyph_of(c, w);
    fixed.push_back(std::move(w));
  }
  std::vector<std::pair<char32_t, Written>> tagged;
  std::set<char32_t> seen;
  for (char32_t c : characters) {
    // Required characters are already in the fixed part, and a repeated one is taken at its first
    // place, so the tagged count in the header matches what is written.
    if (required(c) || !seen.insert(c).second) continue;
    Written w;
    if (glyph_of(c, w)) tagged.emplace_back(c, std::move(w));
  }
  int max_width = 0;
  for (const Written& w : fixed) max_width = std::max(max_width, w.width);
  for (const auto& t : tagged) max_width = std::max(max_width, t.second.width);
  const char endmark = figlet_endmark_for(settings.ink);
  // Old layout -1 stands for full width and 0 for fitting; the full layout repeats the choice for
  // readers that know the newer field.
  write_header(settings, hardblank, height, baseline, max_width, settings.full_width ? -1 : 0,
               settings.full_width ? 0 : kLayoutKern, tagged.size(), out);
  for (const Written& w : fixed) write_glyph(w, height, endmark, out);
  for (const auto& [c, w] : tagged) {
    out.printf("0x%04X\n", static_cast<unsigned>(c));
    write_glyph(w, height, endmark, out);
  }
}

}  // namespace

const char* const kBaekmukNotice[] = {
    "Copyright: 1986-2002 Kim Jeong-Hwan",
    "License: MIT-like",
    " All rights reserved.",
    " .",
    " Permission to use, copy, modify and distribute this font is",
    " hereby granted, provided that both the copyright notice and",
    " this permission notice appear in all copies of the font,",
    " derivative works or modified versions, and that the following",
    " acknowledgement appear in supporting documentation:",
    " .",
    "     Baekmuk Batang, Baekmuk Dotum, Baekmuk Gulim, and",
    "     Baekmuk Headline are registered trademarks owned by",
    "     Kim Jeong-Hwan.",
    nullptr,
};

// The whole string is compared, so just the one-byte ink "$" moves the hardblank to '%'. As the
// endmark is '@' or '#', the two can never be the same character.
char figlet_hardblank_for(const std::string& ink) {
  return ink == "$" ? '%' : '$';
}

char figlet_endmark_for(const std::string& ink) {
  return ink == "@" ? '#' : '@';
}

void write_figlet_font(const Typeface& face, const std::vector<char32_t>& characters,
                       const FigletExport& settings, Output& out) {
  const char hardblank = figlet_hardblank_for(settings.ink);
  const int height = face.height();
  auto glyph_of = [&](char32_t c, Written& w) {
    GlyphId id = face.find(c);
    // The blank goes on even without a glyph, because it is then made from space_columns; `w` is
    // left untouched for anything else that is refused.
    if (id == kNoGlyph && c != ' ') return false;
    GlyphShape shape;
    if (id != kNoGlyph) shape = face.shape(id);
    // Without a glyph the loop is skipped and the blank counts as blank. A blank glyph that does
    // have dots is drawn further down like any other character.
    bool blank = true;
    for (int r = 0; id != kNoGlyph && r < height; ++r) {
      for (int k = 0; k < shape.words(); ++k) blank = blank && shape.word(r, k) == 0;
    }
    if (c == ' ' && blank) {
      // The blank: hardblanks, which no layout smushes away.
      w.width = id != kNoGlyph ? std::max(shape.advance, 1) : settings.space_columns;
      // Fitting keeps the hardblank column that ends the glyph before, so the blank gives up that
      // much: 5 columns become 4, and 4 + 1 is 5 again. It keeps at least one column.
      if (!settings.full_width) w.width = std::max(w.width - kGapColumns, 1);
      w.rows.assign(static_cast<size_t>(height),
                    std::string(static_cast<size_t>(w.width), hardblank));
      return true;
    }
    // Taking the larger of the two keeps dots that reach past the advance, and pads a glyph whose
    // advance is wider than its dots.
    const int columns = std::max(shape.width, shape.advance);
    const bool syllable = c >= 0xAC00 && c <= 0xD7A3;
    // At full width just the syllables get the extra column, as an ordinary blank; for fitting
    // every glyph gets it as a hardblank, because fitting would close up a blank. A syllable 12
    // columns wide becomes 13 either way.
    const int gap = settings.full_width ? (syllable ? kGapColumns : 0) : kGapColumns;
    const char gap_character = settings.full_width ? ' ' : hardblank;
    w.width = columns + gap;
    for (int r = 0; r < height; ++r) {
      std::string row;
      for (int x = 0; x < columns; ++x) {
        bool ink = x < shape.width && shape.dot(r, x);
        if (ink) {
          row += settings.ink;
        } else {
          row += ' ';
        }
      }
      row.append(static_cast<size_t>(gap), gap_character);
      w.rows.push_back(std::move(row));
    }
    return true;
  };
  // The face counts its baseline as a row index from 0, the header as a number of rows: 11 becomes
  // 12.
  write_font(characters, settings, height, face.baseline() + 1, hardblank, glyph_of, out);
}

void write_figlet_font(const FigletFont& font, const std::vector<char32_t>& characters,
                       const FigletExport& settings, Output& out) {
  std::vector<char32_t> all = characters;
  if (all.empty()) {
    for (int64_t code : font.codes()) {
      // Codes that are zero, negative or above the Unicode range cannot be passed on as characters
      // here and are left out.
      if (code > 0 && code <= 0x10FFFF) all.push_back(static_cast<char32_t>(code));
    }
  }
  // The font's own hardblank, written as one byte where it is one.
  const char32_t own = font.hardblank();
  const char hardblank = own < 0x80 ? static_cast<char>(own) : '$';
  auto glyph_of = [&](char32_t c, Written& w) {
    const FigletGlyph* g = font.find(c);
    if (g == nullptr) return false;
    w.width = g->width();
    for (const std::u32string& row : g->rows) {
      std::string line;
      for (char32_t s : row) {
        // Replaced before the encoding is chosen, so the hardblank in the rows is the same single
        // byte that the header announces.
        if (s == own) s = static_cast<unsigned char>(hardblank);
        // From flf to flf a sub-character below 0x100 stays one raw byte; if either side is tlf it
        // becomes UTF-8. So 0xE9 is one byte in the first case and two in the second.
        if (!font.toilet() && s < 0x100 && !settings.toilet) {
          line += static_cast<char>(s);
        } else {
          put_utf8(line, s);
        }
      }
      w.rows.push_back(std::move(line));
    }
    return true;
  };
  // The font's own layout and baseline go into the header, so this writer
  // writes it itself rather than through write_font.
  const int height = font.height();
  std::vector<Written> fixed;
  std::set<char32_t> seen;
  std::vector<std::pair<char32_t, Written>> tagged;
  for (char32_t c : all) {
    if (required(c) || !seen.insert(c).second) continue;
    Written w;
    if (glyph_of(c, w)) tagged.emplace_back(c, std::move(w));
  }
  for (char32_t c = 32; c < 127; ++c) {
    Written w;
    glyph_of(c, w);
    fixed.push_back(std::move(w));
  }
  for (char32_t c : kDeutsch) {
    Written w;
    glyph_of(c, w);
    fixed.push_back(std::move(w));
  }
  int max_width = 0;
  for (const Written& w : fixed) max_width = std::max(max_width, w.width);
  for (const auto& t : tagged) max_width = std::max(max_width, t.second.width);
  const char endmark = '@';
  // An endmark must differ from a row's last sub-character: '@' unless a
  // glyph ends in one, then '#' for that glyph.
  write_header(settings, hardblank, height, font.baseline(), max_width, font.old_layout(),
               font.full_layout(), tagged.size(), out);
  // One mark serves the whole glyph, so a single row ending in '@' changes it for all rows;
  // readers strip the endmark from the end of a row and would take such an '@' with it.
  auto mark = [&](const Written& w) {
    for (const std::string& row : w.rows) {
      if (!row.empty() && row.back() == endmark) return '#';
    }
    return endmark;
  };
  for (const Written& w : fixed) write_glyph(w, height, mark(w), out);
  for (const auto& [c, w] : tagged) {
    out.printf("0x%04X\n", static_cast<unsigned>(c));
    write_glyph(w, height, mark(w), out);
  }
}

// Appends to `characters` and drops no duplicates. On false the ranges before the bad one have
// already been added: "A," leaves 'A' there.
bool parse_character_ranges(const std::string& text, std::vector<char32_t>& characters) {
  // One character: "U+hex", "0xhex", a decimal number of two digits or
  // more, or one character as itself.
  auto one = [](const std::string& s, size_t& i, char32_t& c) {
    auto hex = [&](size_t from) {
      size_t j = from;
      uint32_t v = 0;
      // Eight digits fill 32 bits exactly, so `v` cannot overflow; a ninth digit is left over and
      // fails the comma test below.
      while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j])) && j - from < 8) {
        char d = s[j];
        v = v * 16 + static_cast<uint32_t>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
        ++j;
      }
      if (j == from) return false;
      i = j;
      c = v;
      return true;
    };
    if (i + 1 < s.size() && (s[i] == 'U' || s[i] == 'u') && s[i + 1] == '+') return hex(i + 2);
    // Must come before the decimal reading, which would otherwise start on the 0 of "0x41".
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) return hex(i + 2);
    size_t j = i;
    uint32_t v = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j - i < 8) v = v * 10 + (s[j++] - '0');
    // A lone digit is the character itself: "7" gives U+0037, while "65" gives 'A'.
    if (j - i >= 2) {
      i = j;
      c = v;
      return true;
    }
    int n = utf8_sequence_length(s.c_str() + i, static_cast<long>(s.size() - i));
    // Bytes that form no UTF-8 sequence are taken one at a time by value, so `i` advances in any
    // case.
    if (n <= 0) n = 1;
    c = n == 1 ? static_cast<unsigned char>(s[i]) : utf8_decode(s.c_str() + i, n);
    i += static_cast<size_t>(n);
    return true;
  };
  size_t i = 0;
  if (text.empty()) return false;
  // The bound includes the end of the text so that a trailing comma comes round once more and is
  // refused by the first test.
  while (i <= text.size()) {
    char32_t first = 0, last = 0;
    if (i >= text.size() || !one(text, i, first)) return false;
    last = first;
    // A '-' separates only after a character has been read; in first place it stands for itself,
    // so "-" is one character and "--/" runs from '-' to '/'.
    if (i < text.size() && text[i] == '-') {
      ++i;
      if (i >= text.size() || !one(text, i, last)) return false;
    }
    if (last < first || last > 0x10FFFF || last - first > 0x110000) return false;
    for (char32_t c = first; c <= last; ++c) characters.push_back(c);
    if (i == text.size()) return true;
    if (text[i] != ',') return false;
    ++i;
  }
  return false;
}

}  // namespace muntal
