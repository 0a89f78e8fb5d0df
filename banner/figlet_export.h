// Any font muntal draws, written as a FIGlet font (.flf) or a TOIlet font
// (.tlf): the required characters, then every other character code-tagged,
// each dot the ink as its sub-character, a hardblank that no glyph uses (the
// blank's columns are hardblanks), and comment lines that name the font, its
// licence notice and muntal's version. figlet, toilet, pyfiglet and the npm
// figlet package read what this writes.
#pragma once

#include <string>
#include <vector>

#include "base/output.h"
#include "typeface/figlet_font.h"
#include "typeface/typeface.h"

namespace muntal {

// A font is written so that a reader's layout gives the classic font's
// spacing in muntal (an installed font, which is shaped, keeps one width per
// glyph and none of its kerning): at full width (--spacing=cell) each
// syllable ends in the blank column muntal leaves between two syllables; for
// fitting (proportional: pass the face trimmed to its ink) each glyph ends
// in a column of hardblanks, the blank column between two glyphs that
// fitting keeps, and the blank is a column narrower, which that column makes
// up after a glyph.
struct FigletExport {
  bool toilet = false;                // tlf2a: sub-characters are UTF-8
  bool full_width = false;            // the default layout: full width, else fitting
  std::string ink = "@";              // the bytes of one character
  int space_columns = 5;              // the blank's width, when the font has no blank glyph
  std::vector<std::string> comments;  // the comment lines
};

// The notice of the Baekmuk fonts, whose licence asks for it in every copy
// and derived work (the classic font's Hangul is Baekmuk Gulim), line by
// line, then null.
extern const char* const kBaekmukNotice[];

// The hardblank and the endmark for `ink`: characters the glyphs never use.
char figlet_hardblank_for(const std::string& ink);
char figlet_endmark_for(const std::string& ink);

// Writes the glyphs of `face` for `characters` (in that order after the
// required ones, each once; those it has no glyph for are left out, a
// required one is then empty).
void write_figlet_font(const Typeface& face, const std::vector<char32_t>& characters,
                       const FigletExport& settings, Output& out);

// Writes a FIGlet font again, as it was read (its sub-characters, its
// layout and comments), in the form of `settings` (flf or tlf); the
// characters of `characters`, or all when it is empty.
void write_figlet_font(const FigletFont& font, const std::vector<char32_t>& characters,
                       const FigletExport& settings, Output& out);

// Characters from a list of ranges: "U+AC00-U+D7A3,A-Z,0x41,65,한"; false
// for a list that does not parse.
bool parse_character_ranges(const std::string& text, std::vector<char32_t>& characters);

}  // namespace muntal
