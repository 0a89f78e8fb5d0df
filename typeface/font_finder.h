// Where a font name leads: a file path, a bitmap font of the folders by its
// file stem, or a family of fontconfig's; and the names nearest to one that
// leads nowhere. Used by installed_font.cc, which opens what it finds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "typeface/font_libraries.h"
#include "typeface/installed_font.h"

namespace muntal {

// The X11 font folders, where Debian keeps the bitmap fonts that its
// fontconfig hides (70-no-bitmaps.conf).
inline constexpr const char* kX11FontFolders[] = {
    "/usr/share/fonts/X11/misc", "/usr/share/fonts/X11/75dpi", "/usr/share/fonts/X11/100dpi"};

// figlet's and toilet's font folder on Debian, searched for FIGlet fonts
// after $FIGLET_FONTDIR and before MUNTAL_FONT_PATH.
inline constexpr const char* kFigletFontFolder = "/usr/share/figlet";

// A font file in one of the folders, named by its stem.
struct FolderFont {
  std::string stem;  // the file name without .pcf, .pcf.gz, .bdf, .ttf ...
  std::string path;
};

// The font files of `folders` then of the X11 folders, sorted by stem within
// each folder; a stem met again later is left out.
std::vector<FolderFont> folder_fonts(const std::vector<std::string>& folders);

// The FIGlet and TOIlet fonts (.flf, .tlf) of `folders`, sorted by stem
// within each folder; a stem met again later is left out.
std::vector<FolderFont> figlet_folder_fonts(const std::vector<std::string>& folders);

// The FIGlet font file that `name` leads to: `name` itself when it names a
// file (a path, or a name ending in .flf or .tlf) that begins as a FIGlet or
// TOIlet font or a zip archive; else NAME.flf, then NAME.tlf, in each of
// `folders` in turn. Empty when it leads to none.
std::string find_figlet_font(const std::string& name, const std::vector<std::string>& folders);

// Whether `name` is written as a file: it holds a "/" or ends with a font
// file's extension.
bool names_a_file(std::string_view name);

// `a` and `b` equal when letter case and blanks are ignored, as fontconfig
// compares family names.
bool same_family_name(std::string_view a, std::string_view b);

// Up to `count` of `names` closest to `name` (letter case and blanks
// ignored), the closest first; only names near enough to be a likely typo or
// that contain the name.
std::vector<std::string> closest_names(std::string_view name, const std::vector<std::string>& names,
                                       size_t count);

#ifdef MUNTAL_HAVE_FONT_LIBRARIES
// Every family name fontconfig knows (all names of every outline font).
std::vector<std::string> fontconfig_families(const FontLibraries& libraries);
#endif

}  // namespace muntal
