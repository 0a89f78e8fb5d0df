// figlet's line setting: the smush amount of each new character (the least,
// over the rows, of the blank columns between the line's last ink and the
// character's first, plus one where the two smush), the smushing rules, and
// the word-break states of its main loop, kept as figlet has them so that
// the same input gives the same lines.
#include "banner/figlet_layout.h"

#include <algorithm>
#include <string_view>

#include "typeface/figlet_font.h"

namespace muntal {

namespace {

// Builds lines of FIGlet text one character at a time. put() sorts out blanks and line ends and
// keeps the word-break state; add() fetches the glyph through load(), lines it up on the baseline,
// asks smush_amount() how far it may move into the line, and merges the shared columns with
// smush(). When add() refuses a character, put() sends the line to the sink, whole through
// print_line() or cut at a blank through split_line(), and tries again where needed. The last line
// stays in line_ until finish() is called.
bool in(char32_t c, std::u32string_view set) {
  return c != 0 && set.find(c) != std::u32string_view::npos;
}

}  // namespace

// Gives the character that two sub-characters in one column become, or 0 when they may not share
// it. The rules are tried in a fixed order and the first that applies decides.
char32_t FigletSetter::smush(char32_t left, char32_t right, int mode, char32_t hardblank,
                             bool right_to_left, bool narrow) {
  if (left == ' ') return right;
  if (right == ' ') return left;
  // Glyphs of width 0 or 1 are only ever fitted, never overlapped.
  if (narrow) return 0;
  if ((mode & kLayoutSmush) == 0) return 0;  // fitting
  if ((mode & 63) == 0) {
    // Universal smushing: the later character wins, a hardblank loses.
    if (left == hardblank) return right;
    if (right == hardblank) return left;
    // Right to left, the new glyph is passed as `left`, so the later character is the left one
    // there.
    return right_to_left ? left : right;
  }
  if ((mode & kSmushHardblank) && left == hardblank && right == hardblank) return left;
  // Has to stand before the rules below: two hardblanks would otherwise merge as equal characters
  // even without their own rule.
  if (left == hardblank || right == hardblank) return 0;
  if ((mode & kSmushEqual) && left == right) return left;
  if (mode & kSmushLowline) {
    if (left == '_' && in(right, U"|/\\[]{}()<>")) return right;
    if (right == '_' && in(left, U"|/\\[]{}()<>")) return left;
  }
  if (mode & kSmushHierarchy) {
    static constexpr std::u32string_view kClasses[] = {U"|", U"/\\", U"[]", U"{}", U"()", U"<>"};
    int l = -1, r = -1;
    for (int k = 0; k < 6; ++k) {
      if (in(left, kClasses[k])) l = k;
      if (in(right, kClasses[k])) r = k;
    }
    // The class further down the list wins: '[' against ')' is 2 against 4 and gives ')'. Two of
    // one class, such as '/' and '\', fall through to the pair rules.
    if (l >= 0 && r >= 0 && l != r) return l > r ? left : right;
  }
  if (mode & kSmushPair) {
    if ((left == '[' && right == ']') || (left == ']' && right == '[') ||
        (left == '{' && right == '}') || (left == '}' && right == '{') ||
        (left == '(' && right == ')') || (left == ')' && right == '(')) {
      return '|';
    }
  }
  // Here the order counts: "/\" gives '|', "\/" gives 'Y' and "><" gives 'X', but "<>" gives
  // nothing.
  if (mode & kSmushBigX) {
    if (left == '/' && right == '\\') return '|';
    if (left == '\\' && right == '/') return 'Y';
    if (left == '>' && right == '<') return 'X';
  }
  return 0;
}

// Height is at least 1 and the baseline is a row within it, so line_[0] exists throughout; its
// size serves as the length of the line.
FigletSetter::FigletSetter(const FigletLayoutSettings& settings, int height, int baseline_row,
                           FigletGlyphSource glyphs, FigletLineSink lines)
    : settings_(settings),
      height_(std::max(height, 1)),
      baseline_row_(std::clamp(baseline_row, 0, std::max(height, 1) - 1)),
      glyphs_(std::move(glyphs)),
      lines_(std::move(lines)) {
  const int width = std::max(settings_.width, 1);
  // The last column stays free, as in figlet: width 80 sets 79 columns. A width of 1 keeps its one
  // column, or nothing could be set.
  line_limit_ = width > 1 ? static_cast<size_t>(width - 1) : static_cast<size_t>(width);
  // Bounds the number of characters, 420 for width 80, since glyphs of width 0 would never reach
  // the column limit.
  input_limit_ = static_cast<size_t>(width) * 4 + 100;
  clear_line();
}

// Also puts the baseline back, which a taller glyph may have moved down. The word-break state and
// the previous glyph's width and kind survive into the next line.
void FigletSetter::clear_line() {
  line_.assign(static_cast<size_t>(height_), std::u32string());
  line_baseline_ = baseline_row_;
  input_.clear();
}

void FigletSetter::load(char32_t c) {
  current_ = FigletSetterGlyph();
  glyphs_(c, current_);
  if (current_.rows.empty()) current_.rows.assign(1, std::u32string());
  // Fallback glyphs are never moved into one another, so two in a row get a blank column here; at
  // the start of a line none is needed.
  if (current_.fallback && previous_fallback_ && !line_[0].empty()) {
    for (std::u32string& row : current_.rows) row.insert(row.begin(), ' ');
  }
  // Must be saved before the new width is stored. This also runs for a character that add() then
  // refuses.
  previous_width_ = current_width_;
  current_width_ = static_cast<int>(current_.rows[0].size());
}

// The line's rows and the character's, matched by their baselines: rows that
// only one of them has are blank in the other.
int FigletSetter::smush_amount() const {
  if ((settings_.smush_mode & (kLayoutSmush | kLayoutKern)) == 0) return 0;
  if (current_.fallback || previous_fallback_) return 0;
  const bool rtl = settings_.right_to_left;
  const bool narrow = previous_width_ < 2 || current_width_ < 2;
  // Starting at the glyph's width keeps it from moving further left than its own columns, even
  // where every row is blank.
  int most = current_width_;
  for (size_t row = 0; row < line_.size(); ++row) {
    const std::u32string& line = line_[row];
    const std::u32string& glyph = current_rows_[row];
    char32_t ch1 = 0, ch2 = 0;
    long amount = 0;
    auto at = [](const std::u32string& s, long i) -> char32_t {
      return i >= 0 && static_cast<size_t>(i) < s.size() ? s[static_cast<size_t>(i)] : 0;
    };
    if (rtl) {
      long glyph_edge = static_cast<long>(glyph.size());
      for (; ch1 = at(glyph, glyph_edge), glyph_edge > 0 && (ch1 == 0 || ch1 == ' ');
           --glyph_edge) {
      }
      long line_edge = 0;
      for (; ch2 = at(line, line_edge), ch2 == ' '; ++line_edge) {
      }
      amount = line_edge + current_width_ - 1 - glyph_edge;
    } else {
      long line_edge = static_cast<long>(line.size());
      for (; ch1 = at(line, line_edge), line_edge > 0 && (ch1 == 0 || ch1 == ' '); --line_edge) {
      }
      long glyph_edge = 0;
      for (; ch2 = at(glyph, glyph_edge), ch2 == ' '; ++glyph_edge) {
      }
      // For a line row "ab  " and a glyph row " cd", line_edge stops at 1 and glyph_edge at 1: 1 +
      // 4 - 1 - 1 = 3, the two blanks after 'b' and the one before 'c'.
      amount = glyph_edge + static_cast<long>(line_[0].size()) - 1 - line_edge;
    }
    // The walk stopped at the edge of a blank row without passing its last blank, so that one is
    // added here. Where there is ink, the extra column depends on whether the two characters
    // smush.
    if (ch1 == 0 || ch1 == ' ') {
      ++amount;
    } else if (ch2 != 0 &&
               smush(ch1, ch2, settings_.smush_mode, settings_.hardblank, rtl, narrow) != 0) {
      ++amount;
    }
    if (amount < most) most = static_cast<int>(std::max<long>(amount, 0));
  }
  return most;
}

// Returns false, with the line as it was, when the character does not fit. current_rows_ keeps the
// refused glyph, which put() uses when it is too wide for a line.
bool FigletSetter::add(char32_t c) {
  load(c);
  // The rows the line has once this character is in it.
  const int glyph_rows = static_cast<int>(current_.rows.size());
  // A line of 12 rows with baseline row 11 that takes a glyph of 20 rows with baseline row 15
  // grows by 4 rows above and by 5 - 1 = 4 below.
  const int above = std::max(0, current_.baseline_row - line_baseline_);
  const int below = std::max(
      0, (glyph_rows - current_.baseline_row) - (static_cast<int>(line_.size()) - line_baseline_));
  std::vector<std::u32string> saved;
  if (above > 0 || below > 0) {
    saved = line_;
    const size_t length = line_[0].size();
    line_.insert(line_.begin(), static_cast<size_t>(above), std::u32string(length, ' '));
    line_.resize(line_.size() + static_cast<size_t>(below), std::u32string(length, ' '));
    line_baseline_ += above;
  }
  current_rows_.assign(line_.size(), std::u32string(static_cast<size_t>(current_width_), ' '));
  // Cannot be negative, and the glyph's last row stays inside the line, because the line has just
  // been grown on both sides.
  const int first = line_baseline_ - current_.baseline_row;
  for (int r = 0; r < glyph_rows; ++r)
    current_rows_[static_cast<size_t>(first + r)] = current_.rows[static_cast<size_t>(r)];

  const int amount = smush_amount();
  const size_t length = line_[0].size();
  // The amount is at most the glyph's width, so the unsigned sum does not wrap. With a limit of
  // 79, 70 + 12 - 3 just fits.
  if (length + current_width_ - amount > line_limit_ || input_.size() + 1 > input_limit_) {
    if (!saved.empty()) {
      line_ = std::move(saved);
      line_baseline_ -= above;
    }
    return false;
  }
  const bool rtl = settings_.right_to_left;
  const bool narrow = previous_width_ < 2 || current_width_ < 2;
  const int mode = (current_.fallback || previous_fallback_) ? 0 : settings_.smush_mode;
  for (size_t row = 0; row < line_.size(); ++row) {
    std::u32string& line = line_[row];
    std::u32string glyph = current_rows_[row];
    const size_t cut = std::min(static_cast<size_t>(amount), glyph.size());
    // Right to left the glyph goes in front: its last `amount` columns are merged with the line's
    // first ones, then the rest of the line is appended.
    if (rtl) {
      for (int k = 0; k < amount; ++k) {
        long g = current_width_ - amount + k;
        if (g < 0 || static_cast<size_t>(g) >= glyph.size() ||
            static_cast<size_t>(k) >= line.size())
          continue;
        glyph[static_cast<size_t>(g)] =
            smush(glyph[static_cast<size_t>(g)], line[static_cast<size_t>(k)], mode,
                  settings_.hardblank, rtl, narrow);
      }
      glyph.append(line, std::min(static_cast<size_t>(amount), line.size()));
      line = std::move(glyph);
    } else {
      for (int k = 0; k < amount; ++k) {
        long l = static_cast<long>(length) - amount + k;
        // On an empty line there is nothing to merge with; the first glyph simply loses its
        // `amount` leading columns in the append below.
        if (l < 0 || static_cast<size_t>(l) >= line.size() ||
            static_cast<size_t>(k) >= glyph.size())
          continue;
        line[static_cast<size_t>(l)] =
            smush(line[static_cast<size_t>(l)], glyph[static_cast<size_t>(k)], mode,
                  settings_.hardblank, rtl, narrow);
      }
      line.append(glyph, cut);
    }
  }
  // Recorded after the merge succeeds, because split_line() sets the line again from these
  // characters.
  input_.push_back(c);
  previous_fallback_ = current_.fallback;
  return true;
}

void FigletSetter::print_line() {
  std::vector<std::u32string> rows = line_;
  for (std::u32string& row : rows) {
    if (row.size() > line_limit_) row.resize(line_limit_);
  }
  lines_(rows, line_baseline_);
  clear_line();
}

// Prints the line up to its last blank and starts the next with what came
// after it.
void FigletSetter::split_line() {
  long i = static_cast<long>(input_.size()) - 1;
  long last_space = i;
  bool got_space = false;
  for (; i >= 0; --i) {
    if (!got_space && input_[static_cast<size_t>(i)] == ' ') {
      got_space = true;
      last_space = i;
    }
    if (got_space && input_[static_cast<size_t>(i)] != ' ') break;
  }
  std::vector<char32_t> first(input_.begin(), input_.begin() + (i + 1));
  std::vector<char32_t> second(input_.begin() + (last_space + 1), input_.end());
  clear_line();
  for (char32_t c : first) add(c);
  print_line();
  for (char32_t c : second) add(c);
}

void FigletSetter::put(char32_t c) {
  if (c == '\t' || c == ' ') {
    c = ' ';
  } else if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
    c = '\n';
  } else if ((c > 0 && c < ' ') || c == 127) {
    return;
  }
  bool not_added;
  do {
    not_added = false;
    // States: -1 after a line that overflowed, 0 before any word, 1 in the first word, 2 in blanks
    // after a word, 3 in a later word. In -1 blanks are skipped and one line end is swallowed, as
    // that line is already printed.
    if (word_break_ == -1) {
      if (c == ' ') break;
      if (c == '\n') {
        word_break_ = 0;
        break;
      }
      word_break_ = 0;
    }
    if (c == '\n') {
      print_line();
      word_break_ = 0;
    } else if (add(c)) {
      if (c != ' ') {
        word_break_ = word_break_ >= 2 ? 3 : 1;
      } else {
        word_break_ = word_break_ > 0 ? 2 : 0;
      }
    } else if (line_[0].empty()) {
      // A character wider than the whole line: printed alone, cut.
      std::vector<std::u32string> rows = current_rows_;
      for (std::u32string& row : rows) {
        if (row.size() > line_limit_) {
          row = settings_.right_to_left ? row.substr(row.size() - line_limit_)
                                        : row.substr(0, line_limit_);
        }
      }
      lines_(rows, line_baseline_);
      clear_line();
      word_break_ = -1;
    } else if (c == ' ') {
      // A blank that does not fit is dropped, not tried again. In state 3 the whole line is
      // printed, since its last word is complete and fits.
      if (word_break_ == 2 && settings_.break_at_blanks) {
        split_line();
      } else {
        print_line();
      }
      word_break_ = -1;
    } else {
      if (word_break_ >= 2 && settings_.break_at_blanks) {
        split_line();
      } else {
        print_line();
      }
      // After a split in state 3 the begun word already stands on the new line, hence 1; otherwise
      // the retry starts from 0.
      word_break_ = word_break_ == 3 ? 1 : 0;
      not_added = true;
    }
  } while (not_added);
}

// An empty line is not printed, so text that ends with a line end gets no extra line.
void FigletSetter::finish() {
  if (!line_[0].empty()) print_line();
}

}  // namespace muntal
