// The block layout of FIGlet fonts, as figlet 2.2.5 sets a line: each
// character's FIGcharacter joined to the line by full width, fitting
// (kerning) or smushing (the six controlled rules, or universal smushing),
// from the left or from the right; a line that runs out of width broken at
// its last blank, as figlet breaks it. The smushing rule works between two
// neighbouring glyphs, like kerning; nothing here writes bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace muntal {

// figlet's smush mode: the rule bits and kerning/smushing of the FIGfont
// header's full layout (typeface/figlet_font.h); 0 is full width.
struct FigletLayoutSettings {
  int smush_mode = 0;
  bool right_to_left = false;
  int width = 80;  // the output width; a line is at most width - 1 columns
  char32_t hardblank = '$';
  // figlet's breaking: a line that runs out of width ends at its last
  // blank; without it, before the character that does not fit.
  bool break_at_blanks = true;
};

// A character's glyph as the setter takes it: rows of sub-characters (as
// many as `rows` holds, all of them as wide as the first) standing with row
// `baseline_row` on the line's baseline. A glyph of another font (the
// fallback's) is never smushed or fitted into its neighbours: it keeps its
// cell, with one blank column after another fallback glyph.
struct FigletSetterGlyph {
  std::vector<std::u32string> rows;
  int baseline_row = 0;
  bool fallback = false;
};

// Gives the glyph of a character (an empty one draws nothing).
using FigletGlyphSource = std::function<void(char32_t, FigletSetterGlyph&)>;
// Takes a finished line: its rows, each cut to width - 1 sub-characters
// (hardblanks still in them), and the row of the baseline.
using FigletLineSink =
    std::function<void(const std::vector<std::u32string>& rows, int baseline_row)>;

class FigletSetter {
 public:
  // `height` and `baseline_row` are the main font's: an empty line has its
  // rows; a fallback glyph that reaches further adds rows to its line.
  FigletSetter(const FigletLayoutSettings& settings, int height, int baseline_row,
               FigletGlyphSource glyphs, FigletLineSink lines);

  // One input character, as figlet's main loop takes it: a line feed ends
  // the line, a tab or another blank is a space, other control characters
  // are dropped.
  void put(char32_t c);
  // The end of the input: the line in progress, if any, is printed.
  void finish();

  // The rule between two neighbouring sub-characters (the left and the
  // right one) under `mode`, or 0 when they do not smush: figlet's smushem,
  // where `narrow` says that one of the two glyphs is less than 2 wide.
  static char32_t smush(char32_t left, char32_t right, int mode, char32_t hardblank,
                        bool right_to_left, bool narrow);

 private:
  bool add(char32_t c);
  int smush_amount() const;
  void print_line();
  void split_line();
  void clear_line();
  void load(char32_t c);

  FigletLayoutSettings settings_;
  int height_;
  int baseline_row_;
  FigletGlyphSource glyphs_;
  FigletLineSink lines_;
  size_t line_limit_;                 // sub-characters a line may take
  size_t input_limit_;                // characters a line may hold
  std::vector<std::u32string> line_;  // the rows of the line in progress
  int line_baseline_ = 0;
  std::vector<char32_t> input_;  // its characters
  // The character being added (figlet's currchar), fitted to the line's rows.
  FigletSetterGlyph current_;
  std::vector<std::u32string> current_rows_;
  int current_width_ = 0;
  int previous_width_ = 0;
  bool previous_fallback_ = false;
  int word_break_ = 0;  // figlet's wordbreakmode
};

}  // namespace muntal
