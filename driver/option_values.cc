// The long options' summaries and values, for the completions.
#include "driver/option_values.h"

#include <cstring>

#include "banner/output_form.h"

namespace muntal {

namespace {

// Keeps a constant table of long options, each with a summary and a kind of value, and turns an
// entry into the words a completion can offer. A caller walks the table with option_values() or
// picks one entry with find_option_values(), then passes it to completed_values(). That splits the
// entry's own words or gathers names from the output forms or the colour names. The table never
// changes and each word list is built afresh, so the functions can be called in any order.
constexpr ValueKind kNone = ValueKind::none;
constexpr ValueKind kWords = ValueKind::words;
constexpr ValueKind kFree = ValueKind::free;

// Only kWords entries have their last field read, so the others leave it empty. Its words are
// separated by blanks and must be spelt as the option accepts them, since a test applies each one
// as --name=word. A range written "N to M" in a summary must also stand in that option's help
// text, or another test fails.
constexpr OptionValues OptionValuesTable[] = {
    {"encoding", "the text encoding", kWords, "utf8 euckr sjis"},
    {"latin", "keep Latin words Latin", kNone, ""},
    {"ym-roman", "read ASCII letters as YM-Roman", kNone, ""},
    {"all-syllables", "YM-Roman spells any modern syllable", kNone, ""},
    {"ks-syllables", "YM-Roman draws only the 2350 of KS X 1001", kNone, ""},
    {"no-option-lines", "draw every input line, also one beginning with //", kNone, ""},
    {"width", "banner width, 14 to 256", kFree, ""},
    {"terminal", "the width of the terminal", kNone, ""},
    {"termwidth", "the width of the terminal", kNone, ""},
    {"align", "where each block stands", kWords, "left center right"},
    {"spacing", "how characters follow each other", kWords, "cell proportional smush"},
    {"letter-spacing", "dots more between two characters", kFree, ""},
    {"line-gap", "blank rows between two banner lines", kFree, ""},
    {"wrap", "where a block ends", kWords, "char word"},
    {"font", "draw with an installed font", ValueKind::fonts, ""},
    {"size", "height of an outline font in dots, 8 to 256", kFree, ""},
    {"ink", "draw the dots with this character", kFree, ""},
    {"half", "half-height banners", kNone, ""},
    {"full", "full-height banners", kNone, ""},
    {"format", "the output form", ValueKind::forms, ""},
    {"color", "the ink colour", ValueKind::colors, ""},
    {"color-depth", "colours the ANSI escapes may name", kWords, "auto 24 256 16"},
    {"gradient", "which way a gradient runs", kWords, "horizontal vertical diagonal"},
    {"gradient-per", "what a gradient spans", kWords, "line block"},
    {"fragment", "html: only the pre element", kNone, ""},
    {"scale", "pixels per dot of an image, 1 to 64", kFree, ""},
    {"background", "the colour behind the dots", kWords,
     "white black red green yellow blue magenta cyan none"},
    {"list-fonts", "list the fonts --font takes", kNone, ""},
    {"sample", "with --list-fonts: a sample in each font", kNone, ""},
    {"control-file", "figlet's control file", kWords, "utf8"},
    {"full-width", "FIGlet: full width", kNone, ""},
    {"kern", "FIGlet: fitting", kNone, ""},
    {"smush", "FIGlet: smushing", kNone, ""},
    {"font-layout", "the font's own spacing", kNone, ""},
    {"overlap", "FIGlet: universal smushing", kNone, ""},
    {"layout-mode", "FIGlet: smushing by these rules", kFree, ""},
    {"center", "centre each block", kNone, ""},
    {"left", "each block on the left", kNone, ""},
    {"right", "each block on the right", kNone, ""},
    {"direction-align", "FIGlet: align as the font is written", kNone, ""},
    {"left-to-right", "FIGlet: left to right", kNone, ""},
    {"right-to-left", "FIGlet: right to left", kNone, ""},
    {"font-direction", "FIGlet: the font's direction", kNone, ""},
    {"paragraph", "FIGlet: join lines into paragraphs", kNone, ""},
    {"no-paragraph", "every line ends a line", kNone, ""},
    {"font-dir", "a folder of FIGlet fonts", kFree, ""},
    {"fallback-font", "the font of what a FIGlet font lacks", ValueKind::fonts, ""},
    {"export-font", "write the font as a FIGlet font", kWords, "flf tlf"},
    {"export-chars", "the characters to export", kFree, ""},
    {"info", "figlet's information codes", kWords, "0 1 2 3 4 5"},
    {"filter", "toilet's filters", kWords, "gay list"},
    {"export", "toilet's export formats", kWords, "utf8 ansi html svg list"},
    {"border", "a frame round each banner line", kWords, "single double rounded heavy ascii dots"},
    {"padding", "blank dots between the frame and the letters", kFree, ""},
    {"shadow", "the dots repeated behind, DX,DY", kFree, ""},
    {"shadow-ink", "the character of the shadow's dots", kFree, ""},
    {"shadow-color", "the colour of the shadow's dots", kFree, ""},
    {"border-color", "the colour of the frame's dots", kFree, ""},
    {"outline", "only the dots on the edge of the ink", kNone, ""},
    {"bold", "the ink one dot wider", kNone, ""},
    {"flip", "upside down", kNone, ""},
    {"flop", "mirrored", kNone, ""},
    {"rotate", "turned to the right", kWords, "90 180 270"},
    {"crop", "no blank rows or columns round the ink", kNone, ""},
    {"vertical", "each line a column", kWords, "mixed upright"},
    {"horizontal", "each line across", kNone, ""},
    {"help", "the help", kNone, ""},
    {"version", "the version and the licence", kNone, ""},
};

// Splits at blanks: "left center right" gives three words, in that order. Blanks in a row or at
// either end give no empty words, and an empty string gives an empty list. `words` must not be
// null.
std::vector<std::string> split(const char* words) {
  std::vector<std::string> out;
  std::string word;
  // The loop has no end condition because the closing NUL must still pass through the body: it
  // ends the last word, which has no blank after it. Testing for it here would lose that word.
  for (const char* p = words;; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (!word.empty()) out.push_back(word);
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  return out;
}

}  // namespace

// A view of the static table in its own order; nothing is copied and it stays valid for the whole
// run.
std::span<const OptionValues> option_values() {
  return OptionValuesTable;
}

// Searches from the top for the exact name. The pointer leads into the static table, so the caller
// may keep it and must not free it.
const OptionValues* find_option_values(const LongOption& option) {
  for (const OptionValues& values : OptionValuesTable) {
    if (std::strcmp(values.name, option.name) == 0) return &values;
  }
  return nullptr;
}

// A name added to color_names() brings two words here, the plain one and its bright form. With 8
// names the list has 8 + 8 + 2 = 18 words.
std::vector<std::string> color_words() {
  std::vector<std::string> words(color_names().begin(), color_names().end());
  for (const char* name : color_names()) words.push_back(std::string("bright-") + name);
  words.push_back("rainbow");
  words.push_back("default");
  return words;
}

std::vector<std::string> completed_values(const OptionValues& values) {
  switch (values.kind) {
    case ValueKind::words:
      return split(values.words);
    case ValueKind::forms: {
      std::vector<std::string> names;
      // The names come from output_forms() itself, so a form added there is completed with no
      // change to the table above.
      for (const OutputForm& form : output_forms()) names.push_back(form.name);
      return names;
    }
    case ValueKind::colors:
      return color_words();
    // Kinds none, free and fonts end here. An empty list therefore does not say that the option
    // takes no value; a caller that needs to know looks at `kind`.
    default:
      return {};
  }
}

}  // namespace muntal
