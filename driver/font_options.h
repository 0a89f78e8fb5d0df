// The installed fonts on the command line: --font and --size opened into a
// font (or refused with a message), the KS X 1001 reading that bitmap fonts in
// that encoding need, and --list-fonts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/output.h"
#include "typeface/figlet_font.h"
#include "typeface/font_finder.h"
#include "typeface/installed_font.h"

namespace muntal {

// What the font options asked for, gathered while the options are read and
// acted on once they all are, since they may come in any order.
struct FontChoice {
  std::string name;                  // --font as given; empty for the classic font
  int size = 0;                      // --size; 0 when not given
  bool list = false;                 // --list-fonts
  bool sample = false;               // --sample
  std::vector<std::string> folders;  // MUNTAL_FONT_PATH
  // FIGlet fonts: -d DIR, $FIGLET_FONTDIR (null for none), and how the font
  // is set (figlet's options).
  std::string font_dir;
  const char* figlet_font_dir = nullptr;
  std::string fallback;             // --fallback-font: for what a FIGlet font lacks
  int direction = -1;               // -L 0, -R 1; -1 the font's own (-X)
  int smush_rules = 0;              // -m N: the rules of --overlap; 0 universal
  bool paragraph = false;           // -p
  bool align_by_direction = false;  // -x
  bool align_given = false;         // --align, -c, -l, -r
  bool ym_roman_given = false;      // --ym-roman
  std::string cache_home;           // the user's caches; empty for none
  bool classic() const { return name.empty() || name == kClassicFontName; }
};

// The KS X 1001 code of a character, from the program's own tables: the 2350
// syllables, the 94 letters and the full-width forms of row 3 (for ASCII too,
// drawn as those).
uint16_t ks_code_of_character(char32_t character);

// The JIS X 0208 code (7-bit, 0x2341 for U+FF21) of a character among the
// program's symbol glyphs, which are JIS X 0208's: the character each draws,
// and the ASCII of the keys that stand for them.
uint16_t jis_code_of_character(char32_t character);

// The font of `choice`, which must not be the classic one; a problem is fatal,
// with a message that names the font as given and says what would do.
std::unique_ptr<InstalledFont> open_chosen_font(const FontChoice& choice);

// The folders FIGlet fonts are looked for in, in order: -d, $FIGLET_FONTDIR,
// figlet's folder, MUNTAL_FONT_PATH.
inline std::vector<std::string> figlet_font_folders(const FontChoice& choice) {
  std::vector<std::string> folders;
  if (!choice.font_dir.empty()) folders.push_back(choice.font_dir);
  if (choice.figlet_font_dir != nullptr && *choice.figlet_font_dir != '\0') {
    folders.emplace_back(choice.figlet_font_dir);
  }
  folders.emplace_back(kFigletFontFolder);
  folders.insert(folders.end(), choice.folders.begin(), choice.folders.end());
  return folders;
}

// The FIGlet font `name` leads to (see find_figlet_font), or null when it
// leads to none; a font that cannot be read is fatal, with a message.
std::shared_ptr<const FigletFont> open_figlet_font(const FontChoice& choice,
                                                   const std::string& name);

// --list-fonts: the classic font, then every installed font with its kind,
// size, the syllables it has and its file, one to a line on `out`; after each
// line, `sample` (when given) draws that font's sample. At a terminal
// (`output_terminal`) the names and files, which come from the fonts and the
// file system, have every control a terminal obeys escaped; into a pipe or a
// file they keep their bytes, for the programs that read the list.
void list_fonts(const FontChoice& choice, Output& out, bool output_terminal,
                const std::function<void(const FontListing&)>& sample = nullptr);

// The font of one listing line, opened by its file at the size of `choice`;
// null when it cannot be.
std::unique_ptr<InstalledFont> open_listed_font(const FontChoice& choice,
                                                const FontListing& listing);

}  // namespace muntal
