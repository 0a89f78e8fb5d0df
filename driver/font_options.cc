// Opening the chosen font and listing the fonts, with the messages for
// every way a font can be refused.
#include "driver/font_options.h"

#include <algorithm>
#include <cstdio>

#include "banner/char_width.h"
#include "banner/classic_typeface.h"
#include "banner/font.h"
#include "base/fatal.h"
#include "base/ks_code.h"
#include "base/text.h"
#include "driver/diagnostics.h"
#include "driver/translation.h"
#include "scanner/text_table.h"
#include "typeface/font_finder.h"

namespace muntal {

namespace {

// Row 3 of KS X 1001 holds the full-width forms U+FF01-U+FF5D in order, but
// for the won sign where U+FF3C would be.
constexpr KsCode kFirstFullWidthCode = 0xA3A1;
constexpr char32_t kFirstFullWidth = 0xFF01;
constexpr char32_t kLastFullWidth = 0xFF5D;
constexpr char32_t kFullWidthReverseSolidus = 0xFF3C;
// Adding 0xFEE0 carries 0x21 to 0xFF01. It carries 0x7E to 0xFF5E, one past kLastFullWidth, so an
// ASCII tilde ends up without a code, as does the backslash, which lands on 0xFF3C.
constexpr char32_t kFullWidthOffset = 0xFF01 - 0x21;  // from ASCII

// The names of fonts in a message, echoed as a typed value is: they come
// from the fonts and the file system, which may hold anything.
std::string joined(const std::vector<std::string>& names, const char* separator) {
  std::string out;
  for (const std::string& name : names)
    out += (out.empty() ? "" : separator) + echoed(name.c_str());
  return out;
}

// The terminal columns of `text`: in well-formed UTF-8 each character takes
// its columns; any other text (the EUC-KR of a translation under an EUC-KR
// locale, whose pairs can look like UTF-8 here and there) one a byte, as an
// EUC-KR terminal shows a pair in two.
int columns_of(const std::string& text) {
  int used = 0;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++used;
      ++i;
      continue;
    }
    int n = utf8_sequence_length(text.data() + i, static_cast<long>(text.size() - i));
    if (n == 0) return static_cast<int>(text.size());
    used += std::max(char_columns(utf8_decode(text.data() + i, n)), 0);
    i += static_cast<size_t>(n);
  }
  return used;
}

// `text` with spaces after it (or before it, `right`) up to `columns`.
std::string padded(const std::string& text, int columns, bool right = false) {
  int used = columns_of(text);
  if (used >= columns) return text;
  std::string spaces(static_cast<size_t>(columns - used), ' ');
  return right ? spaces + text : text + spaces;
}

// Why a font file could not be read, in the user's language: the system's
// text for an error number, else the font reader's own English reason.
const char* unreadable_reason(const FontProblem& problem) {
  if (problem.error != 0) return system_error_text(problem.error);
  static constexpr const char* kReasonTable[] = {
      N_("not a font file that FreeType reads"),
      N_("FreeType cannot scale it"),
  };
  for (const char* reason : kReasonTable) {
    if (problem.detail == reason) return _(reason);
  }
  return problem.detail.c_str();
}

}  // namespace

// Tries the syllable table, then the letter table, then row 3; 0 means the character has no code
// here. 'A' (0x41) becomes 0xFF21, which is 0x20 past the first full-width form, so the result is
// 0xA3C1.
uint16_t ks_code_of_character(char32_t c) {
  int syllable = syllable_of_code_point(c);
  if (syllable >= 0) return syllable_ks_code(syllable);
  int letter = letter_of_code_point(c);
  if (letter >= 0) return letter_ks_code(letter);
  if (c >= 0x21 && c < 0x7F) c += kFullWidthOffset;
  if (c >= kFirstFullWidth && c <= kLastFullWidth && c != kFullWidthReverseSolidus) {
    return static_cast<uint16_t>(kFirstFullWidthCode + (c - kFirstFullWidth));
  }
  return 0;
}

// Searches the symbol glyphs in order, and the first whose drawn character or key matches gives
// the code; 0 means none did.
uint16_t jis_code_of_character(char32_t c) {
  for (int i = 0; i < kSymbolCount; ++i) {
    if (symbol_glyph_code_point(i) != c && symbol_code_point(i) != c) continue;
    // Where symbol glyph i stands in JIS X 0208, as the font was made.
    int row = 1, cell = i + 4;
    // The ranges are tested from the highest down, so each needs only its lower bound. Glyph 0 is
    // row 1 cell 4 (0x2124), 91 is row 2 cell 1 (0x2221), 105 is row 3 cell 16 (0x2330), 115 is
    // cell 33 (0x2341) and 141 is cell 65 (0x2361).
    if (i >= 141) {
      row = 3, cell = i - 76;
    } else if (i >= 115) {
      row = 3, cell = i - 82;
    } else if (i >= 105) {
      row = 3, cell = i - 89;
    } else if (i >= 91) {
      row = 2, cell = i - 90;
    }
    // Row and cell count from 1; adding 0x20 to each gives the two 7-bit bytes, row in the high
    // one.
    return static_cast<uint16_t>((0x20 + row) << 8 | (0x20 + cell));
  }
  return 0;
}

std::unique_ptr<InstalledFont> open_chosen_font(const FontChoice& choice) {
  FontRequest request;
  request.name = choice.name;
  request.size = choice.size;
  request.folders = choice.folders;
  request.ks_code_of = ks_code_of_character;
  request.jis_code_of = jis_code_of_character;
  if (!choice.cache_home.empty()) request.cache_folder = choice.cache_home + "/muntal";
  FontProblem problem;
  std::unique_ptr<InstalledFont> font = InstalledFont::open(request, problem);
  if (font) return font;
  // The name as typed, as every message of a long option echoes a value.
  const std::string shown = echoed(choice.name.c_str());
  const char* name = shown.c_str();
  // The detail may hold a file's name or a library's message.
  const std::string detail = escape_terminal_controls(problem.detail);
  switch (problem.kind) {
    case FontProblemKind::not_built:
      fatal_error(1,
                  _("muntal: cannot draw the font '%s': this muntal was built without FreeType "
                    "and fontconfig and draws only the classic font; to draw installed fonts, "
                    "build it where libfreetype-dev and libfontconfig-dev are installed\n"),
                  name);
    case FontProblemKind::no_libraries:
      fatal_error(1,
                  _("muntal: cannot draw the font '%s': FreeType and fontconfig cannot be "
                    "loaded (%s); install libfreetype6 and libfontconfig1\n"),
                  name, detail.c_str());
    case FontProblemKind::unknown_name:
      if (problem.choices.empty()) {
        fatal_error(
            1, _("muntal: no font named '%s'; muntal --list-fonts lists the fonts there are\n"),
            name);
      }
      fatal_error(
          1,
          _("muntal: no font named '%s'; the closest: %s (muntal --list-fonts lists them all)\n"),
          name, joined(problem.choices, ", ").c_str());
    case FontProblemKind::bad_size: {
      // The sizes come first, then the names of the same font's other sizes.
      std::vector<std::string> sizes, names;
      for (const std::string& c : problem.choices) {
        (c.find_first_not_of("0123456789") == std::string::npos ? sizes : names).push_back(c);
      }
      std::string others;
      if (!names.empty()) {
        char text[512];
        std::snprintf(text, sizeof text, _("; its other sizes are the fonts %s"),
                      joined(names, ", ").c_str());
        others = text;
      }
      fatal_error(1, _("muntal: the bitmap font '%s' has no size %d: it has %s%s\n"), name,
                  choice.size, sizes.empty() ? _("no size at all") : joined(sizes, ", ").c_str(),
                  others.c_str());
    }
    case FontProblemKind::unreadable:
      fatal_error(1, _("muntal: cannot read the font '%s': %s\n"), name,
                  escape_terminal_controls(unreadable_reason(problem)).c_str());
    case FontProblemKind::directory:
      fatal_error(1, _("muntal: cannot read the font '%s': it is a directory, not a font file\n"),
                  name);
    case FontProblemKind::special_file:
      fatal_error(1,
                  _("muntal: cannot read the font '%s': it is not a regular file (a FIFO, a "
                    "device or a socket); muntal reads fonts only from regular files\n"),
                  name);
    case FontProblemKind::no_memory:
      fatal_error(1, _("muntal: cannot open the font '%s': out of memory\n"), name);
    case FontProblemKind::no_glyphs:
      break;
  }
  fatal_error(1, _("muntal: the font '%s' draws none of the characters muntal draws\n"), name);
}

std::shared_ptr<const FigletFont> open_figlet_font(const FontChoice& choice,
                                                   const std::string& name) {
  const std::string path = find_figlet_font(name, figlet_font_folders(choice));
  if (path.empty()) return nullptr;
  std::string problem;
  std::shared_ptr<const FigletFont> font = FigletFont::open(path, problem);
  if (font) return font;
  fatal_error(1, _("muntal: cannot read the FIGlet font '%s' (%s): %s\n"),
              echoed(name.c_str()).c_str(), echoed(path.c_str()).c_str(), problem.c_str());
}

// Uses the listed file as the name, so no search by family or folder is asked for. The reason for
// a failure stays in the local `problem`; the caller sees only null.
std::unique_ptr<InstalledFont> open_listed_font(const FontChoice& choice,
                                                const FontListing& listing) {
  FontRequest request;
  request.name = listing.file;
  // A bitmap font has its own size, so a --size meant for outline fonts is not passed on to it; 0
  // stands for no size given.
  request.size = listing.bitmap ? 0 : choice.size;
  request.ks_code_of = ks_code_of_character;
  request.jis_code_of = jis_code_of_character;
  FontProblem problem;
  return InstalledFont::open(request, problem);
}

void list_fonts(const FontChoice& choice, Output& out, bool output_terminal,
                const std::function<void(const FontListing&)>& sample) {
  std::vector<FontListing> fonts;
  FontListing classic;
  classic.name = std::string(kClassicFontName);
  classic.bitmap = true;
  classic.size = 12;
  classic.syllables = 11172;
  classic.file = _("(built in)");
  fonts.push_back(classic);
  FontProblem problem;
  const std::string cache =
      choice.cache_home.empty() ? "" : choice.cache_home + "/muntal/folder-fonts";
  bool listed = list_installed_fonts(choice.folders, ks_code_of_character, jis_code_of_character,
                                     fonts, problem, cache);
  // At a terminal the names and files, which come from the fonts and the
  // file system, are shown with their controls escaped.
  auto shown = [&](const std::string& text) {
    return output_terminal ? escape_terminal_controls(text) : text;
  };
  // The columns: the name, padded to the widest name as the terminal shows
  // it (36 at least; a Korean name takes two columns a syllable), the kind,
  // the syllables it draws (right-aligned), the file; in the C locale with
  // names of at most 36 columns exactly as printf's %-36s %-10s %9s would.
  int name_columns = 36;
  for (const FontListing& font : fonts)
    name_columns = std::max(name_columns, columns_of(shown(font.name)));
  out.printf("%s %s %s  %s\n", padded(_("FONT"), name_columns).c_str(),
             padded(_("KIND"), 10).c_str(), padded(_("SYLLABLES"), 9, true).c_str(), _("FILE"));
  for (const FontListing& font : fonts) {
    char kind[64];
    if (font.bitmap) {
      std::snprintf(kind, sizeof kind, _("bitmap %d"), font.size);
    } else {
      std::snprintf(kind, sizeof kind, "%s", _("outline"));
    }
    out.printf("%s %s %9d  %s\n", padded(shown(font.name), name_columns).c_str(),
               padded(kind, 10).c_str(), font.syllables, shown(font.file).c_str());
    // The same face's other files, each taken by --font as a file.
    for (const std::string& file : font.alternatives) {
      out.printf("%s %s %9s  %s\n", padded("", name_columns).c_str(), padded("", 10).c_str(), "",
                 shown(file).c_str());
    }
    if (sample) sample(font);
  }
  // The FIGlet and TOIlet fonts, with their height.
  for (const FolderFont& file : figlet_folder_fonts(figlet_font_folders(choice))) {
    std::string problem;
    std::unique_ptr<FigletFont> font = FigletFont::open(file.path, problem);
    if (!font) continue;
    int syllables = 0;
    for (int64_t code : font->codes()) syllables += code >= 0xAC00 && code <= 0xD7A3;
    std::string kind = "figlet " + std::to_string(font->height());
    out.printf("%-36s %-10s %9d  %s\n", file.stem.c_str(), kind.c_str(), syllables,
               file.path.c_str());
    if (sample) {
      FontListing listing;
      listing.name = file.stem;
      listing.figlet = true;
      listing.size = font->height();
      listing.syllables = syllables;
      listing.file = file.path;
      sample(listing);
    }
  }
  if (!listed) {
    out.printf(
        "%s\n",
        problem.kind == FontProblemKind::not_built
            ? _("(this muntal was built without FreeType and fontconfig: only the "
                "classic font)")
            : (_("(installed fonts cannot be read: ") +
               (output_terminal ? escape_terminal_controls(problem.detail) : problem.detail) + ")")
                  .c_str());
  }
}

}  // namespace muntal
