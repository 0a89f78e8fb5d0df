// A font of the machine, found by name and drawn by FreeType: an outline font
// that fontconfig knows, a bitmap font of the X11 font folders or of
// MUNTAL_FONT_PATH, or a font file. Each glyph is rasterised once, as
// monochrome dots with the font's hinting, into the font's box (its height in
// rows, the baseline within it; it holds every dot the font draws), and kept
// for the rest of the run. A character
// the font lacks comes from the first of fontconfig's fallback fonts for it
// that has it, at the same size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace muntal {

// Sizes of an outline font, in dots: the default and the range --size takes.
inline constexpr int kDefaultFontSize = 16;
inline constexpr int kMinFontSize = 8;
inline constexpr int kMaxFontSize = 256;

// The name of the embedded 12-dot font.
inline constexpr std::string_view kClassicFontName = "classic";

// One rasterised character: its ink as a box of dots that spans the font's
// whole height, placed `bearing` columns right of the pen.
struct InstalledGlyph {
  int width = 0;              // columns of the ink box; 0 for a glyph without ink
  int bearing = 0;            // columns from the pen to the ink box, may be negative
  int advance = 0;            // columns the pen moves, as the font sets text
  std::vector<uint8_t> dots;  // height x width, row 0 the top; 1 is ink
  bool ink(int row, int column) const {
    return dots[static_cast<size_t>(row) * static_cast<size_t>(width) +
                static_cast<size_t>(column)] != 0;
  }
};

// The KS X 1001 code (first byte high, 0xB0A1 for U+AC00) of a character, or 0
// for one that KS X 1001 lacks: bitmap fonts in that encoding are read through
// it. The program's own table is above this layer, so whoever opens a font
// passes it in.
using KsCodeOf = uint16_t (*)(char32_t character);
// The same for JIS X 0208 (the 7-bit code, 0x2341 for U+FF21), read by
// bitmap fonts in that encoding (Shinonome's): 0 for a character the
// program's table does not place.
using JisCodeOf = uint16_t (*)(char32_t character);

struct FontRequest {
  std::string name;  // as --font gave it
  int size = 0;      // as --size gave it; 0 when not given
  // Folders searched for bitmap fonts before the X11 folders (MUNTAL_FONT_PATH).
  std::vector<std::string> folders;
  KsCodeOf ks_code_of = nullptr;
  JisCodeOf jis_code_of = nullptr;
  // Whether a bitmap font's box is measured over all its glyphs when it is
  // opened (a listing, which draws nothing, needs only its own height).
  bool measure_box = true;
  // muntal's folder of caches ($XDG_CACHE_HOME/muntal): a gzipped font's
  // inflated bytes are kept there for the next run (typeface/inflated_cache.h);
  // empty for none.
  std::string cache_folder;
};

// Why a font cannot be drawn.
enum class FontProblemKind : uint8_t {
  not_built,     // this build has no FreeType and fontconfig
  no_libraries,  // they are not installed: detail says what the loader said
  unknown_name,  // nothing has that name: choices holds the closest names
  bad_size,      // a size outside kMinFontSize..kMaxFontSize, or one a bitmap font lacks
  unreadable,    // a file that cannot be read as a font: detail says why
  directory,     // the file named is a directory
  special_file,  // the file named is a FIFO, a device or a socket: never opened
  no_memory,     // no memory to open the font
  no_glyphs,     // a font that draws no character of the program's
};
struct FontProblem {
  FontProblemKind kind = FontProblemKind::unknown_name;
  std::string detail;
  // unreadable: the system's error number when the file could not be opened
  // (detail is then its English text), else 0.
  int error = 0;
  // unknown_name: the closest names; bad_size: the sizes the font has, and
  // the names of its other sizes.
  std::vector<std::string> choices;
};

class InstalledFont {
 public:
  // The font `request` names; null, with `problem` filled in, when there is
  // none or it cannot be read. `classic` is not one of these: the caller
  // keeps the embedded font for it.
  static std::unique_ptr<InstalledFont> open(const FontRequest& request, FontProblem& problem);
  ~InstalledFont();
  InstalledFont(const InstalledFont&) = delete;
  InstalledFont& operator=(const InstalledFont&) = delete;

  // The box every glyph is drawn in: rows of every glyph, and the rows above
  // the baseline. It holds every dot of every glyph of the font: an outline
  // font's ascender and descender widened to its bounding box (and a dot
  // more each way for hinting); a bitmap font's ascent and descent widened
  // to every glyph of its strike.
  int height() const { return height_; }
  int baseline() const { return baseline_; }
  // The font's size in dots: --size for an outline font (the em), a bitmap
  // font's own height (its ascent and descent).
  int em() const { return em_; }
  bool bitmap() const { return bitmap_; }
  const std::string& file() const { return file_; }
  const std::string& family() const { return family_; }

  // The glyph of `character`, from this font or else from a fallback; null
  // when no font has it. The glyph is kept: the reference stays valid for the
  // font's lifetime.
  const InstalledGlyph* glyph(char32_t character);
  // The same rasterised into `glyph` and not kept (the caller keeps what it
  // needs); false when no font has it.
  bool draw(char32_t character, InstalledGlyph& glyph);
  // The widest advance among Hangul syllables (a sample of the widest shapes),
  // the width of a cell when characters are set in cells.
  int cell_width();
  // The columns of a blank: the font's own space, at least 2.
  int space_width();
  // How many of the 11172 modern syllables the font itself has (fallbacks
  // not counted).
  int syllables_covered();

  // For the shaper (typeface/shaper.h): the number of the face that draws
  // `character` (0 the chosen font, then the fallbacks), or -1 when none
  // does; a face by its number, an FT_Face set to the font's size; whether a
  // face draws a character itself.
  int face_number(char32_t character);
  void* face_handle(int face);
  bool face_draws(int face, char32_t character);
  // A face's glyph index for a character (0: none), and whether the face is
  // numbered by Unicode (a bitmap font in KS X 1001 or JIS X 0208 is not, and
  // is set glyph by glyph through its own numbering).
  unsigned face_glyph_index(int face, char32_t character);
  bool face_in_unicode(int face);
  // The file of a face and its index there; false for none.
  bool face_file(int face, std::string& path, int& index) const;

  struct Impl;

 private:
  explicit InstalledFont(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  int height_ = 0;
  int baseline_ = 0;
  int em_ = 0;
  bool bitmap_ = false;
  std::string file_;
  std::string family_;
  int cell_width_ = -1;
  int space_width_ = -1;
  // Rasterised glyphs by character: pages of 256 characters, made when first
  // touched; an entry is 1 + the glyph's place in glyphs_, 0 when not yet
  // looked up, -1 when no font has the character.
  std::vector<std::unique_ptr<int32_t[]>> pages_;
  std::vector<std::unique_ptr<InstalledGlyph>> glyphs_;
};

// One line of --list-fonts: one face.
struct FontListing {
  std::string name;  // what --font takes
  bool bitmap = false;
  int size = 0;         // bitmap: its height in dots
  int syllables = 0;    // of the 11172 modern syllables
  std::string file;     // the file --font=name opens
  bool figlet = false;  // a FIGlet or TOIlet font (size: its height)
  // Other files of the same face (the same family and style in another
  // format: .otf, .pfb, .t1), which --font takes by their file.
  std::vector<std::string> alternatives;
};

// Every font --font takes on this machine: fontconfig's outline fonts by
// family and style, one line per face, then the bitmap fonts of the folders
// by file stem. What is learnt of the folders' fonts (their heights and
// syllables, which cost their reading, most of them gzipped) is kept in the
// file `cache` (none when empty) for the next listing, by each font's file,
// size and time. False when the libraries are missing (`problem` says why).
bool list_installed_fonts(const std::vector<std::string>& folders, KsCodeOf ks_code_of,
                          JisCodeOf jis_code_of, std::vector<FontListing>& fonts,
                          FontProblem& problem, const std::string& cache = "");

// The folders of MUNTAL_FONT_PATH (colon-separated, empty parts skipped).
std::vector<std::string> font_path_folders(const char* font_path);

}  // namespace muntal
