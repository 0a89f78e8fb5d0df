// What the end-to-end cases of the command line share: the glyph names of a
// few syllables, standard output rendered as one line per block, and a table
// runner that checks standard output, standard error and the exit status.
#pragma once

#include <string>
#include <vector>

namespace muntal {

// Syllable glyphs by their index among the 2350 (KS X 1001 order).
inline const std::string kHan = "syl2210";  // han
inline const std::string kKeul = "syl152";  // keul
inline const std::string kA = "syl1353";    // a
inline const std::string kSa = "syl1104";   // sa

// Standard output as one line per piece: a banner block as `describe` gives
// it, text between blocks as "> " and the text with line ends shown as \n.
std::string render(const std::string& out, char ink = '@');

// One drawn line of syllable glyphs: the block and the line end's line feed.
std::string line_of(const std::string& items);

// The line that ends every message about a long option: where help is.
inline const std::string kTryHelp = "Try 'muntal --help' for more information.\n";

// The classic help and the long help, as the program writes them.
std::string help_text();
std::string long_help_text();

struct CliCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string out;  // render() of standard output; exact bytes when `exact_out`
  std::string err;
  int status;
  bool exact_out = false;
  char ink = '@';
};

// Runs the binary for every case and compares all three results.
void run_cases(const std::vector<CliCase>& cases);

// A file of the source tree ($MUNTAL_SOURCE_DIR, else the one built from).
std::string source_file(const std::string& name);

}  // namespace muntal
