// The long option table, its parser and the --help text built around it. The
// actions that mirror a classic keyword call the same typed setter as that
// keyword, so that both spellings always do the same.
#include "driver/long_options.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "banner/char_width.h"
#include "banner/output_form.h"
#include "base/fatal.h"
#include "base/text.h"
#include "driver/diagnostics.h"
#include "driver/translation.h"

namespace muntal {

namespace {

// `expected` says what would be valid, translated.
[[noreturn]] void invalid_value(const LongOptionContext& context, const char* value,
                                const std::string& expected) {
  usage_error(_("muntal: invalid value '%s' for %s: %s\n"), echoed(value).c_str(), context.spelling,
              expected.c_str());
}

// "one of NAMES", translated.
std::string one_of(const char* names) {
  std::string text = _("one of: %s");
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, names);
  return text;
}

// True when `value`, folded from A-Z, equals `name`.
bool value_is(const char* value, const char* name) {
  for (; *value != '\0' && *name != '\0'; ++value, ++name) {
    char c = *value >= 'A' && *value <= 'Z' ? static_cast<char>(*value - 'A' + 'a') : *value;
    if (c != *name) return false;
  }
  return *value == '\0' && *name == '\0';
}

SwitchOutcome show_help(LongOptionContext& context, const char*) {
  write_long_help(context.out);
  return SwitchOutcome::kHelpShown;
}

SwitchOutcome show_version(LongOptionContext& context, const char*) {
  write_version(context.out);
  return SwitchOutcome::kHelpShown;
}

SwitchOutcome set_width(LongOptionContext& context, const char* value) {
  // A whole number, with an optional "+"; the message names the value as
  // typed, however large.
  const char* p = value;
  if (*p == '+') ++p;
  bool digits = *p != '\0';
  long width = 0;
  for (; *p != '\0'; ++p) {
    digits = digits && *p >= '0' && *p <= '9';
    if (digits && width <= kMaxBannerWidth) width = width * 10 + (*p - '0');
  }
  if (!digits || !set_banner_width(context.state, static_cast<int>(width))) {
    char range[128];
    std::snprintf(range, sizeof range, _("a number from %d to %d"), kMinBannerWidth,
                  kMaxBannerWidth);
    invalid_value(context, value, range);
  }
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_terminal_width(LongOptionContext& context, const char*) {
  // Always within the bounds: the terminal's columns are brought into them.
  set_banner_width(context.state, terminal_banner_width(context.environment));
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_align(LongOptionContext& context, const char* value) {
  if (value_is(value, "left")) {
    context.state.align = Align::left;
  } else if (value_is(value, "center") || value_is(value, "centre")) {
    context.state.align = Align::center;
  } else if (value_is(value, "right")) {
    context.state.align = Align::right;
  } else {
    invalid_value(context, value, _("left, center or right"));
  }
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_encoding(LongOptionContext& context, const char* value) {
  if (value_is(value, "utf8") || value_is(value, "utf-8")) {
    set_text_encoding(context.state, TextEncoding::utf8);
  } else if (value_is(value, "euckr") || value_is(value, "euc-kr")) {
    set_text_encoding(context.state, TextEncoding::euc_kr);
  } else if (value_is(value, "sjis") || value_is(value, "shift-jis") ||
             value_is(value, "shift_jis")) {
    set_text_encoding(context.state, TextEncoding::sjis);
  } else {
    invalid_value(context, value, _("utf8, euckr or sjis"));
  }
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_ink(LongOptionContext& context, const char* value) {
  // One character: one byte, or one whole UTF-8 character.
  size_t length = std::strlen(value);
  int sequence = utf8_sequence_length(value, static_cast<long>(length));
  if (length == 0 || length != static_cast<size_t>(sequence == 0 ? 1 : sequence)) {
    invalid_value(context, value, _("one character"));
  }
  // A character of no width (a combining mark, a zero-width space, a
  // direction mark) would draw dots that take no columns.
  if (sequence > 0 && char_columns(utf8_decode(value, sequence)) == 0) {
    invalid_value(context, value, _("one character that takes a column (this one has no width)"));
  }
  set_banner_ink(context.state, value);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_format(LongOptionContext& context, const char* value) {
  const OutputForm* form = find_output_form(value);
  if (form == nullptr) invalid_value(context, value, one_of(output_form_names().c_str()));
  context.state.output_format = form->format;
  context.format_given = true;
  context.format_typed = value;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_color(LongOptionContext& context, const char* value) {
  if (!parse_color(value, context.state.ink_color)) {
    invalid_value(context, value,
                  _("black, red, green, yellow, blue, magenta, cyan, white, bright-NAME, "
                    "#rrggbb, #rgb, rainbow, default, or a gradient COLOUR:COLOUR[:...] "
                    "of 2 to 8 colours"));
  }
  context.color_given = true;
  context.color_typed = value;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_color_depth(LongOptionContext& context, const char* value) {
  if (value_is(value, "auto")) {
    context.state.color_depth = ColorDepth::automatic;
  } else if (value_is(value, "24") || value_is(value, "truecolor")) {
    context.state.color_depth = ColorDepth::truecolor;
  } else if (value_is(value, "256")) {
    context.state.color_depth = ColorDepth::colors256;
  } else if (value_is(value, "16")) {
    context.state.color_depth = ColorDepth::colors16;
  } else {
    invalid_value(context, value, _("auto, 24, 256 or 16"));
  }
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_background(LongOptionContext& context, const char* value) {
  InkColor colour;
  if (value_is(value, "none")) {
    context.state.background = InkColor{};
    context.state.background_none = 1;
    return SwitchOutcome::kApplied;
  }
  if (!parse_color(value, colour) || colour.kind == ColorKind::rainbow ||
      colour.kind == ColorKind::gradient) {
    invalid_value(context, value,
                  _("black, red, green, yellow, blue, magenta, cyan, white, bright-NAME, "
                    "#rrggbb, #rgb, default or none"));
  }
  context.state.background = colour;
  context.state.background_none = 0;
  context.background_given = colour.kind != ColorKind::none;
  context.background_typed = value;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_gradient(LongOptionContext& context, const char* value) {
  if (value_is(value, "horizontal")) {
    context.state.gradient = GradientDirection::horizontal;
  } else if (value_is(value, "vertical")) {
    context.state.gradient = GradientDirection::vertical;
  } else if (value_is(value, "diagonal")) {
    context.state.gradient = GradientDirection::diagonal;
  } else {
    invalid_value(context, value, _("horizontal, vertical or diagonal"));
  }
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_gradient_per(LongOptionContext& context, const char* value) {
  if (value_is(value, "line")) {
    context.state.gradient_per = GradientSpan::line;
  } else if (value_is(value, "block")) {
    context.state.gradient_per = GradientSpan::block;
  } else {
    invalid_value(context, value, _("line or block"));
  }
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_font(LongOptionContext& context, const char* value) {
  if (*value == '\0')
    invalid_value(context, value, _("a font's name or file (muntal --list-fonts)"));
  context.font.name = value;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_size(LongOptionContext& context, const char* value) {
  int size = 0;
  const char* p = value;
  for (; *p >= '0' && *p <= '9' && size <= kMaxFontSize; ++p) size = size * 10 + (*p - '0');
  if (p == value || *p != '\0' || size < kMinFontSize || size > kMaxFontSize) {
    char range[128];
    std::snprintf(range, sizeof range, _("a number of dots from %d to %d"), kMinFontSize,
                  kMaxFontSize);
    invalid_value(context, value, range);
  }
  context.font.size = size;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_spacing(LongOptionContext& context, const char* value) {
  if (value_is(value, "cell")) {
    context.state.spacing = Spacing::cell;
  } else if (value_is(value, "proportional")) {
    context.state.spacing = Spacing::proportional;
  } else {
    invalid_value(context, value, _("cell or proportional"));
  }
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_wrap(LongOptionContext& context, const char* value) {
  if (value_is(value, "char")) {
    context.state.wrap = Wrap::character;
  } else if (value_is(value, "word")) {
    context.state.wrap = Wrap::word;
  } else {
    invalid_value(context, value, _("char or word"));
  }
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_list_fonts(LongOptionContext& context, const char*) {
  context.font.list = true;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_sample(LongOptionContext& context, const char*) {
  context.font.sample = true;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_no_option_lines(LongOptionContext& context, const char*) {
  context.state.option_lines = 0;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_fragment(LongOptionContext& context, const char*) {
  context.state.html_fragment = 1;
  context.fragment_given = true;
  return SwitchOutcome::kApplied;
}

// Options that are a classic keyword without a parameter: the keyword's
// setter with the keyword's value.
SwitchOutcome set_latin(LongOptionContext& context, const char*) {
  set_in_romanized(context.run_state, false);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_ym_roman(LongOptionContext& context, const char*) {
  set_in_romanized(context.run_state, true);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_all(LongOptionContext& context, const char*) {
  set_all_syllables(context.state, true);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_ks(LongOptionContext& context, const char*) {
  set_all_syllables(context.state, false);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_half(LongOptionContext& context, const char*) {
  set_half_height(context.state, true);
  context.half_given = true;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_full(LongOptionContext& context, const char*) {
  set_half_height(context.state, false);
  return SwitchOutcome::kApplied;
}

constexpr LongOptionValue kNone = LongOptionValue::none;
constexpr LongOptionValue kValue = LongOptionValue::required;

constexpr LongOption LongOptionTable[] = {
    {"encoding", 0, kValue, "NAME", OptionGroup::text,
     N_("read the text as utf8, euckr or sjis (-utf8, -euckr,\n"
        "-sjis); the default is the locale's: UTF-8 or EUC-KR,\n"
        "else the classic Shift JIS"),
     set_encoding},
    {"latin", 0, kNone, nullptr, OptionGroup::text,
     N_("keep Latin words Latin: ASCII letters are not read\n"
        "as YM-Roman, Hangul is still drawn (-outym); a ]\n"
        "in the text turns YM-Roman on, a [ off again"),
     set_latin},
    {"ym-roman", 0, kNone, nullptr, OptionGroup::text,
     N_("read ASCII letters as YM-Roman (-inym; the default)"), set_ym_roman},
    {"all-syllables", 0, kNone, nullptr, OptionGroup::text,
     N_("YM-Roman may spell any of the 11172 modern syllables,\n"
        "as ttom for 똠 (-modern); without it only the 2350 of\n"
        "KS X 1001 are drawn, the others written as spelled"),
     set_all},
    {"ks-syllables", 0, kNone, nullptr, OptionGroup::text,
     N_("YM-Roman draws only the 2350 syllables of KS X 1001\n"
        "(-nomodern; the default)"),
     set_ks},
    {"no-option-lines", 0, kNone, nullptr, OptionGroup::text,
     N_("read every input line as text to draw: a line that\n"
        "begins with // is drawn too, not applied as options"),
     set_no_option_lines},
    {"width", 'w', kValue, "N", OptionGroup::layout,
     N_("banner width, 14 to 256 columns (-banw; default 80)"), set_width},
    {"terminal", 't', kNone, nullptr, OptionGroup::layout,
     N_("the terminal's width (else $COLUMNS, else 80)"), set_terminal_width},
    {"termwidth", 0, kNone, nullptr, OptionGroup::layout, N_("the same as --terminal"),
     set_terminal_width},
    {"align", 0, kValue, "WHERE", OptionGroup::layout,
     N_("place each block left (the default), center or right\n"
        "within the width"),
     set_align},
    {"spacing", 0, kValue, "HOW", OptionGroup::layout,
     N_("cell: every character in a cell as wide as the font's\n"
        "widest syllable; proportional: each as wide as itself,\n"
        "one blank column between (default: cell for the\n"
        "classic font, proportional for the others)"),
     set_spacing},
    {"wrap", 0, kValue, "HOW", OptionGroup::layout,
     N_("char: a block ends before the character that does\n"
        "not fit; word: before the word (default: char for the\n"
        "classic font, word for the others)"),
     set_wrap},
    {"font", 0, kValue, "NAME", OptionGroup::drawing,
     N_("draw with an installed font: a fontconfig family\n"
        "(NanumGothic, 'NanumMyeongjo:bold'), a bitmap font\n"
        "of the X11 folders or $MUNTAL_FONT_PATH (gulim16,\n"
        "unifont), or a font file; classic (the default) is\n"
        "the built-in 12-dot font"),
     set_font},
    {"size", 0, kValue, "PX", OptionGroup::drawing,
     N_("height of an outline font in dots, 8 to 256 (default\n"
        "16); a bitmap font has its own"),
     set_size},
    {"ink", 0, kValue, "C", OptionGroup::drawing,
     N_("draw the dots with the character C (-banc; default @);\n"
        "any one character when the text is UTF-8"),
     set_ink},
    {"half", 0, kNone, nullptr, OptionGroup::drawing,
     N_("half height: 6 rows of block characters (-banh)"), set_half},
    {"full", 0, kNone, nullptr, OptionGroup::drawing,
     N_("full-height banners of 12 rows (-banf; the default)"), set_full},
    {"format", 0, kValue, "NAME", OptionGroup::drawing, N_("the output form, one of:"), set_format},
    {"color", 0, kValue, "NAME", OptionGroup::drawing,
     N_("ink colour for ansi, html and svg: black red green\n"
        "yellow blue magenta cyan white, bright-NAME,\n"
        "#rrggbb, rainbow, default; alone it means --format=ansi"),
     set_color},
    {"background", 0, kValue, "COLOUR", OptionGroup::drawing,
     N_("the colour behind each block's dots in ansi, html,\n"
        "svg and the compact forms; none: no background, a\n"
        "transparent image (default: the form's own)"),
     set_background},
    {"gradient", 0, kValue, "WAY", OptionGroup::drawing,
     N_("a gradient's way (--color=COLOUR:COLOUR[:...], 2 to\n"
        "8 colours): horizontal (the default), vertical,\n"
        "diagonal"),
     set_gradient},
    {"gradient-per", 0, kValue, "SPAN", OptionGroup::drawing,
     N_("line: a gradient runs across the banner width (the\n"
        "default); block: across each block's own width"),
     set_gradient_per},
    {"color-depth", 0, kValue, "N", OptionGroup::drawing,
     N_("colours the ANSI escapes may name: 24 (bits), 256,\n"
        "16; auto (the default): what the terminal shows\n"
        "($COLORTERM, $TERM), 24 into a pipe or a file"),
     set_color_depth},
    {"fragment", 0, kNone, nullptr, OptionGroup::drawing,
     N_("html: only the <pre> block, for pasting into a page"), set_fragment},
    {"list-fonts", 0, kNone, nullptr, OptionGroup::program,
     N_("list the fonts --font takes: name, kind and size,\n"
        "syllables drawn, file"),
     set_list_fonts},
    {"sample", 0, kNone, nullptr, OptionGroup::program,
     N_("with --list-fonts: draw a sample in each font"), set_sample},
    {"help", 'h', kNone, nullptr, OptionGroup::program, N_("this help, on standard output"),
     show_help},
    {"version", 0, kNone, nullptr, OptionGroup::program,
     N_("the version, the licence and the credits"), show_version},
};

struct GroupHelp {
  OptionGroup group;
  const char* heading;
  // The classic keywords of the group that have no long name, or whose long
  // name's line does not say all; two columns as the long options have.
  const char* classic_lines;
};

const GroupHelp GroupHelpTable[] = {
    {OptionGroup::text, N_("Text and reading:\n"),
     N_("  -capoff, -capon       read capitals like small letters; or let them begin\n"
        "                        syllables, words in capitals staying Latin (default)\n"
        "  -delim[=C]            the character that cuts syllables (default -)\n"
        "  -nath=C               the mark before a stand-alone letter (default *)\n"
        "  -ymon[=S], -ymoff[=S] the markers that begin YM-Roman and literal text\n"
        "                        (default ] and [)\n"
        "  -seox                 accept archaic letters\n")},
    {OptionGroup::layout, N_("Size and layout:\n"), ""},
    {OptionGroup::drawing, N_("Drawing:\n"),
     N_("  -notra, -trans        copy the text unchanged instead of drawing it; or\n"
        "                        draw it again (default)\n"
        "  -silent               write nothing to standard output\n")},
    {OptionGroup::program, N_("Help and debugging:\n"),
     N_("  --                    end of the options: every later word is text, even\n"
        "                        one beginning with - or //\n"
        "  -?                    the classic help, on standard error (a shell pattern:\n"
        "                        quote it; --help and -h need no quotes)\n"
        "  -debug1 ... -debug5   on standard error: the line total, the token trace,\n"
        "                        marker words, nothing, the syllable reader's trace\n")},
};

const char* const kHelpHead =
    N_("Usage: muntal [OPTION]... [--] WORD...\n"
       "  or:  muntal [OPTION]... < FILE\n"
       "Draws text as banner letters of 12x12 dots: Hangul, or YM-Roman (a plain-ASCII\n"
       "romanization of Korean), with Latin letters, digits and symbols. The words\n"
       "given are drawn; without words, standard input is drawn line by line.\n"
       "\n"
       "Examples:\n"
       "  muntal 한글                       # Hangul, in a UTF-8 terminal\n"
       "  muntal --terminal --align=center 안녕하세요\n"
       "  muntal --latin '서울 Seoul 2026'  # Latin words stay Latin\n"
       "  muntal han-geul                   # YM-Roman: the same banner as 한글\n"
       "  muntal -w 40 --ink='#' < notes.txt\n"
       "\n"
       "Long options take a value as --name=VALUE or --name VALUE. The classic options\n"
       "are keywords after - or // (-banw=40 is //banw=40), matched by their beginning\n"
       "in any letter case; they also work on input lines of their own that begin with\n"
       "// (all but ?, silent and debug); --no-option-lines draws such lines instead.\n");

const char* const kHelpTail =
    N_("What becomes of option lines (on an input line of their own; with\n"
       "--no-option-lines there are none, every line is drawn):\n"
       "  //optrm               drop them (the default)\n"
       "  //optdft              drop those of delim, capon, capoff, nath, ymon, ymoff,\n"
       "                        inym, outym, vvoice, nvoice, norm, trans, notra,\n"
       "                        optdft, dump and q, and copy the others\n"
       "  //optthru             copy them all\n"
       "\n"
       "Kept for the other YM-Roman tools; they do not change the banner:\n"
       "  -kw -jh -an -kh -kson[=S] -ksoff[=S] -q -jnew -jold -vtrig -ntrig -vvoice\n"
       "  -nvoice -norm -dosv -dump\n"
       "\n"
       "Exit status: 0 when done, 1 after an error (one message on standard error).\n"
       "Manual: man muntal.\n");

// The left column of an option's help line: "  --width=N, -w N".
std::string help_names(const LongOption& option) {
  std::string names = std::string("  --") + option.name;
  if (option.value_name != nullptr) names += std::string("=") + option.value_name;
  if (option.short_name != 0) {
    names += std::string(", -") + option.short_name;
    if (option.value_name != nullptr) names += std::string(" ") + option.value_name;
  }
  return names;
}

// Descriptions begin in column 25 (counted from 1).
constexpr size_t kHelpColumn = 24;

void write_text(Output& out, const std::string& text) {
  out.write(text.data(), text.size());
}

void write_option_help(Output& out, const LongOption& option) {
  std::string names = help_names(option);
  std::string text = names;
  if (names.size() + 1 > kHelpColumn) {
    text += "\n" + std::string(kHelpColumn, ' ');
  } else {
    text += std::string(kHelpColumn - names.size(), ' ');
  }
  for (const char* p = _(option.help); *p != '\0'; ++p) {
    text += *p;
    if (*p == '\n') text += std::string(kHelpColumn, ' ');
  }
  write_text(out, text + "\n");
}

// The forms of --format, from the forms' table: a name and its line each.
void write_form_list(Output& out) {
  constexpr size_t kNameColumns = 10;
  for (const OutputForm& form : output_forms()) {
    std::string line(kHelpColumn + 2, ' ');
    line += form.name;
    line.append(kNameColumns - std::min(kNameColumns - 1, std::strlen(form.name)), ' ');
    write_text(out, line + _(form.help) + "\n");
  }
}

// The option in `arg` (after its "--"), with or without its "=value".
const LongOption* named_option(const char* name, size_t length, const char* arg) {
  const LongOption* option = find_long_option(name, length);
  if (option != nullptr) return option;
  // Only whole names are taken, so that adding an option never changes what
  // an abbreviation meant; the names it begins are suggested.
  std::string guesses;
  for (const LongOption& candidate : long_options()) {
    if (length == 0 || std::strncmp(candidate.name, name, length) != 0) continue;
    guesses += std::string(guesses.empty() ? "" : ", ") + "'--" + candidate.name + "'";
  }
  if (!guesses.empty()) {
    usage_error(_("muntal: unknown option '%s'; did you mean %s?\n"), echoed(arg).c_str(),
                guesses.c_str());
  }
  usage_error(_("muntal: unknown option '%s'\n"), echoed(arg).c_str());
}

}  // namespace

std::span<const LongOption> long_options() {
  return LongOptionTable;
}

const LongOption* find_long_option(const char* name, size_t length) {
  for (const LongOption& option : LongOptionTable) {
    if (std::strlen(option.name) == length && std::strncmp(option.name, name, length) == 0) {
      return &option;
    }
  }
  return nullptr;
}

int apply_long_option(LongOptionContext& context, const char* const* args, int count,
                      SwitchOutcome& outcome) {
  const char* arg = args[0];
  outcome = SwitchOutcome::kApplied;
  const LongOption* option = nullptr;
  const char* value = nullptr;  // given after "=" or attached
  std::string spelling;
  if (arg[0] == '-' && arg[1] == '-') {
    const char* name = arg + 2;
    const char* equals = std::strchr(name, '=');
    size_t length = equals != nullptr ? static_cast<size_t>(equals - name) : std::strlen(name);
    option = named_option(name, length, arg);
    if (equals != nullptr) value = equals + 1;
    spelling = std::string("--") + option->name;
  } else if (arg[0] == '-' && arg[1] != '\0') {
    // The one-letter spellings; every other "-x..." stays a classic switch.
    for (const LongOption& candidate : LongOptionTable) {
      if (candidate.short_name != arg[1]) continue;
      const char* rest = arg + 2;
      bool digits = *rest != '\0';
      for (const char* p = rest; *p != '\0'; ++p) digits = digits && *p >= '0' && *p <= '9';
      if (*rest == '\0' || (candidate.value == kValue && digits)) {
        option = &candidate;
        if (*rest != '\0') value = rest;
      }
      break;
    }
    if (option == nullptr) return 0;
    spelling = std::string("-") + option->short_name;
  } else {
    return 0;
  }

  context.spelling = spelling.c_str();
  int used = 1;
  if (option->value == kNone && value != nullptr) {
    usage_error(_("muntal: option '%s' takes no value\n"), spelling.c_str());
  }
  if (option->value == kValue && value == nullptr) {
    if (count < 2) usage_error(_("muntal: option '%s' needs a value\n"), spelling.c_str());
    value = args[1];
    used = 2;
  }
  outcome = option->apply(context, value);
  context.spelling = "";
  return used;
}

void finish_long_options(LongOptionContext& context) {
  OptionState& state = context.state;
  const std::string format = "--format=" + echoed(context.format_typed.c_str());
  if (context.fragment_given && state.output_format != OutputFormat::html) {
    if (context.format_given) {
      usage_error(
          _("muntal: options '--fragment' and '%s' conflict: only the html form has a fragment\n"),
          format.c_str());
    }
    usage_error(_("muntal: option '--fragment' needs --format=html\n"));
  }
  const OutputForm& form = output_form(state.output_format);
  if ((context.color_given || context.background_given) && context.format_given &&
      !form.takes_colour) {
    std::string coloured;
    for (const OutputForm& other : output_forms()) {
      if (other.takes_colour) coloured += std::string(coloured.empty() ? "" : ", ") + other.name;
    }
    const std::string option = context.color_given
                                   ? "--color=" + echoed(context.color_typed.c_str())
                                   : "--background=" + echoed(context.background_typed.c_str());
    usage_error(_("muntal: options '%s' and '%s' conflict: that form has no colour (the forms "
                  "with colour: %s)\n"),
                option.c_str(), format.c_str(), coloured.c_str());
  }
  if (context.half_given && !form.honours_half) {
    usage_error(_("muntal: options '--half' and '%s' conflict: that form has no half height\n"),
                format.c_str());
  }
  // A colour alone asks for the coloured text form.
  if ((context.color_given || context.background_given) && !context.format_given) {
    state.output_format = OutputFormat::ansi;
  }
}

void write_long_help(Output& out) {
  write_text(out, _(kHelpHead));
  for (const GroupHelp& group : GroupHelpTable) {
    write_text(out, std::string("\n") + _(group.heading));
    for (const LongOption& option : LongOptionTable) {
      if (option.group != group.group) continue;
      write_option_help(out, option);
      if (option.apply == set_format) write_form_list(out);
    }
    if (group.classic_lines[0] != '\0') write_text(out, _(group.classic_lines));
  }
  write_text(out, std::string("\n") + _(kHelpTail));
}

}  // namespace muntal
