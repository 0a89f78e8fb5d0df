// The long options' summaries and values, for the completions.
#include "driver/option_values.h"

#include <cstring>

#include "banner/output_form.h"

namespace muntal {

namespace {

constexpr ValueKind kNone = ValueKind::none;
constexpr ValueKind kWords = ValueKind::words;
constexpr ValueKind kFree = ValueKind::free;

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
    {"spacing", "how characters follow each other", kWords, "cell proportional"},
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
    {"help", "the help", kNone, ""},
    {"version", "the version and the licence", kNone, ""},
};

std::vector<std::string> split(const char* words) {
  std::vector<std::string> out;
  std::string word;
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

std::span<const OptionValues> option_values() {
  return OptionValuesTable;
}

const OptionValues* find_option_values(const LongOption& option) {
  for (const OptionValues& values : OptionValuesTable) {
    if (std::strcmp(values.name, option.name) == 0) return &values;
  }
  return nullptr;
}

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
      for (const OutputForm& form : output_forms()) names.push_back(form.name);
      return names;
    }
    case ValueKind::colors:
      return color_words();
    default:
      return {};
  }
}

}  // namespace muntal
