// The long option table, its parser and the --help text built around it. The
// actions that mirror a classic keyword call the same typed setter as that
// keyword, so that both spellings always do the same.
#include "driver/long_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
  // context.spelling is the option as apply_long_option recognised it, so the message names -w
  // after "-w" and --width after "--width". This call does not return, which is why the setters go
  // on after invalid_value without a return of their own.
  usage_error(_("muntal: invalid value '%s' for %s: %s\n"), echoed(value).c_str(), context.spelling,
              expected.c_str());
}

// "one of NAMES", translated.
std::string one_of(const char* names) {
  // The names are put in by replacement, not by printf, so a percent sign in them has no meaning.
  // A translation that lacks the %s is used as it stands, without the names.
  std::string text = _("one of: %s");
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, names);
  return text;
}

// True when `value`, folded from A-Z, equals `name`.
bool value_is(const char* value, const char* name) {
  // Only `value` is folded, so `name` must be given in small letters. The folding is by hand and
  // does not depend on the locale. Both strings must end together: "cent" is not "center", nor is
  // "centers". Neither pointer may be null, so setters with an optional value test for null first.
  for (; *value != '\0' && *name != '\0'; ++value, ++name) {
    char c = *value >= 'A' && *value <= 'Z' ? static_cast<char>(*value - 'A' + 'a') : *value;
    if (c != *name) return false;
  }
  return *value == '\0' && *name == '\0';
}

// Only writes and reports kHelpShown; it does not end the program itself. What follows is for the
// caller of apply_long_option to decide.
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
  // False from the start for an empty value and for a lone "+", which the loop below would
  // otherwise pass over as 0.
  bool digits = *p != '\0';
  long width = 0;
  for (; *p != '\0'; ++p) {
    digits = digits && *p >= '0' && *p <= '9';
    // Adding stops once width is above the maximum, so a long number cannot overflow, while the
    // loop still checks the remaining characters. With the maximum of 256 that the help names,
    // "99999" grows 9, 99, 999 and stays at 999, which is then refused as out of range.
    if (digits && width <= kMaxBannerWidth) width = width * 10 + (*p - '0');
  }
  // set_banner_width judges the bounds and reports a refusal by returning false, so they are not
  // tested here a second time. The minus of "-5" is no digit, and the setter is then not called at
  // all.
  if (!digits || !set_banner_width(context.state, static_cast<int>(width))) {
    char range[128];
    std::snprintf(range, sizeof range, _("a number from %d to %d"), kMinBannerWidth,
                  kMaxBannerWidth);
    invalid_value(context, value, range);
  }
  return SwitchOutcome::kApplied;
}

// Sets the same field as --width, so of the two the one given last decides.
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
  // Both flags are written together: align_given tells an explicit choice from the default, and
  // clearing align_by_direction undoes a -x given earlier. After "-x -c" the alignment is center,
  // as the last option says.
  context.font.align_given = true;
  context.font.align_by_direction = false;
  return SwitchOutcome::kApplied;
}

// figlet's and toilet's one-letter options.
SwitchOutcome set_center(LongOptionContext& context, const char*) {
  // Goes through set_align rather than setting state.align here, so that -c, -l and -r also keep
  // the two font flags right. The fixed names are ones set_align knows, so its error cannot be
  // reached from these three.
  return set_align(context, "center");
}
SwitchOutcome set_left(LongOptionContext& context, const char*) {
  return set_align(context, "left");
}
SwitchOutcome set_right(LongOptionContext& context, const char*) {
  return set_align(context, "right");
}
SwitchOutcome set_align_by_direction(LongOptionContext& context, const char*) {
  // state.align keeps whatever an earlier option put there; only the flag says that the direction
  // decides. Code that reads the alignment of a FIGlet font has to look at align_by_direction
  // first.
  context.font.align_given = true;
  context.font.align_by_direction = true;
  return SwitchOutcome::kApplied;
}
SwitchOutcome set_kern(LongOptionContext& context, const char*) {
  // The spacing options -k, -W, -S, -s, -o, -m and --spacing all write this one field, so the last
  // one given wins. No conflict between them is reported.
  context.state.spacing = Spacing::proportional;
  return SwitchOutcome::kApplied;
}
SwitchOutcome set_full_width(LongOptionContext& context, const char*) {
  context.state.spacing = Spacing::cell;
  return SwitchOutcome::kApplied;
}
SwitchOutcome set_smush(LongOptionContext& context, const char*) {
  context.state.spacing = Spacing::smush;
  return SwitchOutcome::kApplied;
}
SwitchOutcome set_font_layout(LongOptionContext& context, const char*) {
  context.state.spacing = Spacing::font_default;
  return SwitchOutcome::kApplied;
}
SwitchOutcome set_overlap(LongOptionContext& context, const char*) {
  context.state.spacing = Spacing::overlap;
  // Rule number 0 goes with Spacing::overlap as universal smushing. It must be written here
  // because -m N uses the same Spacing value with its own rules: after "-m 24 -o" the 24 would
  // otherwise stay in force.
  context.font.smush_rules = 0;
  return SwitchOutcome::kApplied;
}
// figlet's -m: -2 the font's layout, -1 full width, 0 fitting, 1 to 63
// smushing by exactly those rules (the sum of their bits).
SwitchOutcome set_layout_mode(LongOptionContext& context, const char* value) {
  // The sign is set aside, and the value is read as a magnitude of its own. A leading "+" is not
  // skipped, so it fails the digit test.
  const char* digits = value[0] == '-' ? value + 1 : value;
  int magnitude = 0;
  // At most two digits are allowed, which keeps magnitude at 99 or less without any overflow test.
  // It also means that "063" is refused although 63 is taken.
  bool number = *digits != '\0' && std::strlen(digits) <= 2;
  for (const char* p = digits; number && *p != '\0'; ++p) {
    number = *p >= '0' && *p <= '9';
    // For a character that is no digit this adds a meaningless amount, but number is false by then
    // and the value is refused below.
    magnitude = magnitude * 10 + (*p - '0');
  }
  const int mode = value[0] == '-' ? -magnitude : magnitude;
  // The bounds are tested on the signed mode: "-3" gives -3 and is refused, while "-0" gives 0 and
  // means fitting like "0".
  if (!number || mode < -2 || mode > 63) {
    invalid_value(context, value, _("a number from -2 to 63"));
  }
  if (mode == -2) {
    context.state.spacing = Spacing::font_default;
  } else if (mode == -1) {
    context.state.spacing = Spacing::cell;
  } else if (mode == 0) {
    context.state.spacing = Spacing::proportional;
  } else {
    // The same Spacing as --overlap, told apart by smush_rules, which is never 0 here. The number
    // is a sum of bits: "-m 24" stores 24, which is rules 8 and 16 together.
    context.state.spacing = Spacing::overlap;
    context.font.smush_rules = mode;
  }
  return SwitchOutcome::kApplied;
}
SwitchOutcome set_paragraph(LongOptionContext& context, const char*) {
  context.font.paragraph = true;
  return SwitchOutcome::kApplied;
}
SwitchOutcome set_normal(LongOptionContext& context, const char*) {
  // Undoes an earlier -p; nothing else in the font settings changes.
  context.font.paragraph = false;
  return SwitchOutcome::kApplied;
}
SwitchOutcome set_left_to_right(LongOptionContext& context, const char*) {
  // font.direction has three values: 0 for left to right, 1 for right to left and -1 for the
  // direction in the font's header. -L, -R and -X each overwrite it, so the last one counts.
  context.font.direction = 0;
  return SwitchOutcome::kApplied;
}
SwitchOutcome set_right_to_left(LongOptionContext& context, const char*) {
  context.font.direction = 1;
  return SwitchOutcome::kApplied;
}
SwitchOutcome set_font_direction(LongOptionContext& context, const char*) {
  context.font.direction = -1;
  return SwitchOutcome::kApplied;
}
SwitchOutcome set_font_dir(LongOptionContext& context, const char* value) {
  // An empty folder, as from "--font-dir=", is refused here. Since invalid_value does not return,
  // the assignment below runs for a real value only.
  if (*value == '\0') invalid_value(context, value, _("a folder of FIGlet fonts"));
  context.font.font_dir = value;
  return SwitchOutcome::kApplied;
}
SwitchOutcome set_fallback_font(LongOptionContext& context, const char* value) {
  if (*value == '\0')
    invalid_value(context, value, _("a font's name or file (muntal --list-fonts)"));
  context.font.fallback = value;
  return SwitchOutcome::kApplied;
}
SwitchOutcome set_info(LongOptionContext& context, const char* value) {
  // The order of the tests matters: value[1] is read only when value[0] is a digit from 0 to 5, so
  // an empty value is never read past its end. "05" is refused, since exactly one character is
  // allowed.
  if (value[0] < '0' || value[0] > '5' || value[1] != '\0') {
    invalid_value(context, value, _("a number from 0 to 5"));
  }
  // Only the number is kept here. write_info prints the answer later, when the options after this
  // one, such as --width or --font, have been applied too.
  context.info = value[0] - '0';
  return SwitchOutcome::kApplied;
}

// toilet's filters that muntal has: the rainbow of --color.
SwitchOutcome set_filter(LongOptionContext& context, const char* value) {
  // A request for information rather than a setting: the list is printed at once and kHelpShown is
  // returned, as for --help.
  if (value_is(value, "list")) {
    context.out.printf("%s", _("Available filters:\n"
                               "\"gay\": rainbow colours (--color=rainbow)\n"));
    return SwitchOutcome::kHelpShown;
  }
  if (value_is(value, "gay") || value_is(value, "rainbow")) {
    // Sets the same three fields as set_color does, so that finish_long_options treats this as
    // --color=rainbow. A conflict message then names "--color=rainbow", not the filter the user
    // typed. The result is not tested because the name is fixed.
    parse_color("rainbow", context.state.ink_color);
    context.color_given = true;
    context.color_typed = "rainbow";
    return SwitchOutcome::kApplied;
  }
  invalid_value(context, value, _("gay or list (muntal -F list)"));
}

// toilet's export formats, as muntal's forms.
SwitchOutcome set_export(LongOptionContext& context, const char* value) {
  static constexpr struct {
    const char* toilet;
    // Must be a name that find_output_form knows, since the pointer it returns is used below
    // without a test. When a form is renamed in the forms' table, the name has to change here as
    // well.
    const char* form;
  } kExports[] = {{"utf8", "text"}, {"ansi", "ansi"}, {"html", "html"}, {"svg", "svg"}};
  if (value_is(value, "list")) {
    context.out.printf("%s", _("Available export formats:\n"));
    for (const auto& e : kExports) context.out.printf("\"%s\": --format=%s\n", e.toilet, e.form);
    return SwitchOutcome::kHelpShown;
  }
  for (const auto& e : kExports) {
    if (!value_is(value, e.toilet)) continue;
    const OutputForm* form = find_output_form(e.form);
    context.state.output_format = form->format;
    context.format_given = true;
    // Keeps muntal's name for the form, not toilet's. After "-E utf8" a conflict message therefore
    // speaks of --format=text.
    context.format_typed = e.form;
    return SwitchOutcome::kApplied;
  }
  invalid_value(context, value, _("utf8, ansi, html, svg or list (muntal -E list)"));
}

SwitchOutcome set_export_font(LongOptionContext& context, const char* value) {
  if (!value_is(value, "flf") && !value_is(value, "tlf")) {
    invalid_value(context, value, _("flf or tlf"));
  }
  // Stores one of two fixed spellings in small letters, whatever case was typed: "FLF" becomes
  // "flf". Code that reads export_form can compare it exactly.
  context.export_form = value_is(value, "flf") ? "flf" : "tlf";
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_export_chars(LongOptionContext& context, const char* value) {
  // The ranges are kept as typed and are not parsed here, so this setter reports no mistake in
  // them.
  context.export_chars = value;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_encoding(LongOptionContext& context, const char* value) {
  // Letter case does not matter, as value_is folds it, but the hyphen and the underscore count as
  // written. Each accepted spelling therefore needs a test of its own.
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

// figlet's -C: of its control files only utf8, the reading muntal has.
SwitchOutcome set_control_file(LongOptionContext& context, const char* value) {
  if (!value_is(value, "utf8") && !value_is(value, "utf8.flc")) {
    invalid_value(context, value, _("utf8 (figlet's control file for UTF-8 input)"));
  }
  // The same call as for --encoding=utf8, so -C utf8 and --encoding override one another, and the
  // last given decides.
  set_text_encoding(context.state, TextEncoding::utf8);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_ink(LongOptionContext& context, const char* value) {
  // One character: one byte, one whole UTF-8 character, or one EUC-KR
  // character (a pair of bytes 0xA1-0xFE, as an EUC-KR terminal types it).
  size_t length = std::strlen(value);
  // The code treats 0 as "no UTF-8 sequence here". For 한, three bytes in UTF-8, sequence and
  // length are both 3 and the value is taken.
  int sequence = utf8_sequence_length(value, static_cast<long>(length));
  // The pair is tried only when the bytes are not UTF-8, so UTF-8 comes first where both readings
  // fit.
  if (sequence == 0 && length == 2 && is_euc_kr_pair(value)) sequence = 2;
  // The whole value must be used up by one character. With sequence 0 exactly one byte is allowed,
  // so a single byte of another encoding passes; for "ab" the sequence is 1 but the length 2, and
  // the value is refused.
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
  // After this line form is not null, because invalid_value does not return. The names come from
  // the forms' table, so a form added there appears in this message too.
  if (form == nullptr) invalid_value(context, value, one_of(output_form_names().c_str()));
  context.state.output_format = form->format;
  context.format_given = true;
  // The user's own spelling is kept for the conflict messages of finish_long_options. Whether the
  // form agrees with the other options is tested there, since those may still follow.
  context.format_typed = value;
  return SwitchOutcome::kApplied;
}

// Whether --color and --background may go with the form: those that colour
// their ink, and half, which is then the ansi form at half height (as --half
// --color is).
bool takes_a_colour(const OutputForm& form) {
  // Used for the help of --color and for the list in the colour conflict message, so that the two
  // name the same forms.
  return form.takes_colour || form.format == OutputFormat::half;
}

// The names of the forms that are images (their body held to the end), from
// the forms' table, `between` each two.
std::string image_form_names(const char* between) {
  std::string names;
  for (const OutputForm& form : output_forms()) {
    // `between` goes before every name but the first, so the list has no separator at its end.
    // When no form is an image, the result is empty.
    if (form.holds_body) names += std::string(names.empty() ? "" : between) + form.name;
  }
  return names;
}

SwitchOutcome set_color(LongOptionContext& context, const char* value) {
  // Parses straight into the state. On a failure the program ends in invalid_value, so a colour
  // left half written is never drawn with.
  if (!parse_color(value, context.state.ink_color)) {
    invalid_value(context, value,
                  _("black, red, green, yellow, blue, magenta, cyan, white, bright-NAME, "
                    "#rrggbb, #rgb, rainbow, default, or a gradient COLOUR:COLOUR[:...] "
                    "of 2 to 8 colours"));
  }
  // Set for every accepted value, "default" included. Without --format, finish_long_options then
  // chooses the ansi form.
  context.color_given = true;
  context.color_typed = value;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_color_depth(LongOptionContext& context, const char* value) {
  // Only the wish is stored. What "auto" amounts to is not decided here, so the option can stand
  // anywhere among the others.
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
  // The value is parsed into a local colour first, because parse_color accepts more than a
  // background may be. The state is written after all the tests have passed.
  InkColor colour;
  if (value_is(value, "none")) {
    // "none" and "default" must stay distinct. Both leave background without a colour, but "none"
    // sets background_none to 1, for no background at all, while "default" leaves it at 0, for the
    // form's own.
    context.state.background = InkColor{};
    context.state.background_none = 1;
    return SwitchOutcome::kApplied;
  }
  // Rainbow and gradients are valid for --color, so parse_color takes them, but a background is
  // one plain colour. They are sorted out by their kind.
  if (!parse_color(value, colour) || colour.kind == ColorKind::rainbow ||
      colour.kind == ColorKind::gradient) {
    invalid_value(context, value,
                  _("black, red, green, yellow, blue, magenta, cyan, white, bright-NAME, "
                    "#rrggbb, #rgb, default or none"));
  }
  context.state.background = colour;
  context.state.background_none = 0;
  // A colour of kind none does not count as given. It must not make finish_long_options switch to
  // the ansi form, or report a conflict with a form that has no colour.
  context.background_given = colour.kind != ColorKind::none;
  context.background_typed = value;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_gradient(LongOptionContext& context, const char* value) {
  // The way is stored whether or not the ink is a gradient. "--gradient=vertical" without a
  // gradient in --color is no error here, nor in finish_long_options.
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
  // An empty font.name means that no font was chosen, and write_info prints the classic font's
  // name for it. Refusing an empty value keeps that meaning free.
  if (*value == '\0')
    invalid_value(context, value, _("a font's name or file (muntal --list-fonts)"));
  context.font.name = value;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_size(LongOptionContext& context, const char* value) {
  int size = 0;
  const char* p = value;
  // Stops at the first character that is no digit, or as soon as size is above the maximum, so it
  // cannot overflow. With the help's maximum of 256, "99999" stops at 999 with digits left over.
  for (; *p >= '0' && *p <= '9' && size <= kMaxFontSize; ++p) size = size * 10 + (*p - '0');
  // p == value catches an empty value and a leading sign, since the loop then read nothing.
  // Something left at p is either a stray character, as in "16px", or the rest of a number already
  // too large; both are refused.
  if (p == value || *p != '\0' || size < kMinFontSize || size > kMaxFontSize) {
    char range[128];
    std::snprintf(range, sizeof range, _("a number of dots from %d to %d"), kMinFontSize,
                  kMaxFontSize);
    invalid_value(context, value, range);
  }
  context.font.size = size;
  return SwitchOutcome::kApplied;
}

// A whole number from `low` to `high`, with an optional sign; false for
// anything else.
bool read_number(const char* value, int low, int high, int& number) {
  const char* p = value;
  // The sign is noted before p moves past it. A sign alone is caught below by p == digits.
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  long n = 0;
  const char* digits = p;
  // n grows to 1000009 at most, which fits any long. For "1234567" the loop ends at 123456 with
  // the 7 unread, and the next line refuses it. `low` and `high` must therefore lie within 100000
  // either way; leading zeros do no harm.
  for (; *p >= '0' && *p <= '9' && n <= 100000; ++p) n = n * 10 + (*p - '0');
  if (p == digits || *p != '\0') return false;
  if (negative) n = -n;
  if (n < low || n > high) return false;
  // Written only on success, so after a false the caller's variable still has its old value.
  number = static_cast<int>(n);
  return true;
}

SwitchOutcome set_letter_spacing(LongOptionContext& context, const char* value) {
  int dots = 0;
  if (!read_number(value, -kMaxLetterSpacing, kMaxLetterSpacing, dots)) {
    char range[128];
    std::snprintf(range, sizeof range, _("a number of dots from %d to %d"), -kMaxLetterSpacing,
                  kMaxLetterSpacing);
    invalid_value(context, value, range);
  }
  // The cast loses nothing, because read_number has kept dots within kMaxLetterSpacing either way.
  // That constant must go on fitting 16 bits if it is raised.
  context.state.letter_spacing = static_cast<int16_t>(dots);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_line_gap(LongOptionContext& context, const char* value) {
  int rows = 0;
  // The lower bound is 0 although read_number accepts a minus: "-0" passes as 0 and "-1" is
  // refused.
  if (!read_number(value, 0, kMaxLineGap, rows)) {
    char range[128];
    std::snprintf(range, sizeof range, _("a number of rows from %d to %d"), 0, kMaxLineGap);
    invalid_value(context, value, range);
  }
  context.state.line_gap = static_cast<int16_t>(rows);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_spacing(LongOptionContext& context, const char* value) {
  // The same field as -W, -k and -S write. There is no name here for the font's own layout; -s
  // brings that back.
  if (value_is(value, "cell")) {
    context.state.spacing = Spacing::cell;
  } else if (value_is(value, "proportional")) {
    context.state.spacing = Spacing::proportional;
  } else if (value_is(value, "smush")) {
    context.state.spacing = Spacing::smush;
  } else {
    invalid_value(context, value, _("cell, proportional or smush"));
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
  // Only a flag: the listing is not made here. So --sample may stand before or after --list-fonts,
  // and finish_long_options tests that the two came together.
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
  // Whether the form is html is tested in finish_long_options and not here, because --format may
  // come later on the command line.
  context.fragment_given = true;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_scale(LongOptionContext& context, const char* value) {
  int scale = 0;
  const char* p = value;
  // The same guard against overflow as in set_size: reading ends once scale is above the maximum.
  // With the help's maximum of 64, "100" becomes 100 and is refused by the bounds.
  for (; *p >= '0' && *p <= '9' && scale <= kMaxImageScale; ++p) scale = scale * 10 + (*p - '0');
  if (p == value || *p != '\0' || scale < kMinImageScale || scale > kMaxImageScale) {
    char range[128];
    std::snprintf(range, sizeof range, _("a number from %d to %d"), kMinImageScale, kMaxImageScale);
    invalid_value(context, value, range);
  }
  context.state.image_scale = static_cast<uint8_t>(scale);
  // Keeps the option's name, not its value. finish_long_options takes a name here as the sign that
  // an image is wanted, and names it when the form is not one.
  context.image_given = "--scale";
  return SwitchOutcome::kApplied;
}

// Options that are a classic keyword without a parameter: the keyword's
// setter with the keyword's value.
SwitchOutcome set_latin(LongOptionContext& context, const char*) {
  // The setter of the classic -outym, so both spellings change the same run state. It touches
  // run_state, not the option state that most setters write.
  set_in_romanized(context.run_state, false);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_ym_roman(LongOptionContext& context, const char*) {
  set_in_romanized(context.run_state, true);
  // YM-Roman is the default, so the run state alone cannot tell whether it was asked for. This
  // flag records that it was.
  context.font.ym_roman_given = true;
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
  // Lets finish_long_options refuse --half with a form that has no half height. set_half_height
  // alone leaves no trace of who asked for it.
  context.half_given = true;
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_full(LongOptionContext& context, const char*) {
  set_half_height(context.state, false);
  return SwitchOutcome::kApplied;
}

// How apply_long_option treats a value: for kNone a value is an error, for kValue it may also be
// the next word, and for kOptional it is taken only after "=", the setter getting a null pointer
// without one.
constexpr LongOptionValue kNone = LongOptionValue::none;
constexpr LongOptionValue kValue = LongOptionValue::required;
constexpr LongOptionValue kOptional = LongOptionValue::optional;

// Adds an effect after those given before it.
void add_effect(LongOptionContext& context, EffectKind kind, int first = 0, int second = 0) {
  OptionState& state = context.state;
  // Tested before the write, as state.effects is an array of fixed size. usage_error does not
  // return, so the step below always has room.
  if (state.effect_count >= kMaxEffects) {
    usage_error(_("muntal: too many effects (at most %d)\n"), kMaxEffects);
  }
  // Steps are appended and never merged, which keeps the order the user gave: "--bold --shadow"
  // and "--shadow --bold" are different lists, and "--bold --bold" makes two steps.
  EffectStep& step = state.effects[state.effect_count++];
  step.kind = kind;
  // What the two numbers mean depends on the kind: the style's index for a border, across and down
  // for a shadow, quarter turns for a rotation. Other kinds leave them 0. They are kept in 8 bits,
  // so callers must check the range first.
  step.first = static_cast<int8_t>(first);
  step.second = static_cast<int8_t>(second);
}

// A whole number from `low` to `high`, with an optional sign; false otherwise.
bool small_number(const char* text, int low, int high, int& number) {
  const char* p = text;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if (*p == '\0') return false;
  long n = 0;
  for (; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = n * 10 + (*p - '0');
    // Gives up as soon as n passes 1000, so a number of any length is refused without overflow.
    // `low` and `high` must therefore stay within 1000 either way.
    if (n > 1000) return false;
  }
  if (negative) n = -n;
  if (n < low || n > high) return false;
  number = static_cast<int>(n);
  return true;
}

SwitchOutcome set_border(LongOptionContext& context, const char* value) {
  static constexpr const char* kStyles[] = {"single", "double", "rounded",
                                            "heavy",  "ascii",  "dots"};
  // Style 0, the first name in the list, is also what "--border" without a value means.
  int style = 0;
  if (value != nullptr) {
    style = -1;
    for (int i = 0; i < 6; ++i) {
      // The position in kStyles is what goes into the effect step, so "heavy" is stored as 3. A
      // new name belongs at the end, with the loop's 6 raised to match; moving the names would
      // change the stored numbers.
      if (value_is(value, kStyles[i])) style = i;
    }
    if (style < 0)
      invalid_value(context, value, _("single, double, rounded, heavy, ascii or dots"));
  }
  add_effect(context, EffectKind::border, style);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_padding(LongOptionContext& context, const char* value) {
  int padding = 0;
  // small_number reads "-0" as 0, so a leading minus is refused separately. "+2" is accepted as 2.
  if (!small_number(value, 0, kMaxBorderPadding, padding) || *value == '-') {
    char range[128];
    std::snprintf(range, sizeof range, _("a number from %d to %d"), 0, kMaxBorderPadding);
    invalid_value(context, value, range);
  }
  context.state.border_padding = static_cast<uint8_t>(padding);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_shadow(LongOptionContext& context, const char* value) {
  // The offsets of "--shadow" without a value. When there is a value, both are replaced or the
  // program ends with the message.
  int dx = 1, dy = 1;
  if (value != nullptr) {
    const char* comma = std::strchr(value, ',');
    // The part before the comma is copied because small_number needs a string that ends there. For
    // "2,1" it reads "2" into dx and, from comma + 1, "1" into dy.
    std::string across =
        comma != nullptr ? std::string(value, static_cast<size_t>(comma - value)) : "";
    // The comma test must come first, as comma + 1 is used in the last one. "2" has no comma, ",1"
    // has an empty first part, and in "2,1,3" the second part is "1,3"; all three are refused.
    if (comma == nullptr ||
        !small_number(across.c_str(), -kMaxShadowOffset, kMaxShadowOffset, dx) ||
        !small_number(comma + 1, -kMaxShadowOffset, kMaxShadowOffset, dy)) {
      char expected[160];
      std::snprintf(expected, sizeof expected,
                    _("two numbers from %d to %d, across and down, as 2,1"), -kMaxShadowOffset,
                    kMaxShadowOffset);
      invalid_value(context, value, expected);
    }
  }
  add_effect(context, EffectKind::shadow, dx, dy);
  return SwitchOutcome::kApplied;
}

// A colour of one kind of the effects' dots: a name or a 24-bit colour, or
// "default" for the ink's.
void set_dot_colour(LongOptionContext& context, const char* value, InkColor& colour) {
  InkColor parsed;
  // An effect's dots take one plain colour, so rainbow and gradients are refused though
  // parse_color knows them. The caller's colour is written only after this test.
  if (!parse_color(value, parsed) || parsed.kind == ColorKind::rainbow ||
      parsed.kind == ColorKind::gradient) {
    invalid_value(context, value,
                  _("black, red, green, yellow, blue, magenta, cyan, white, bright-NAME, "
                    "#rrggbb, #rgb or default"));
  }
  colour = parsed;
  if (parsed.kind != ColorKind::none) {
    // The text is made now because context.spelling holds only while the setter runs. It serves
    // twice: finish_long_options takes any text here as a sign that a colour is wanted, and prints
    // it in a conflict, as "--shadow-color=red". "default" leaves it alone.
    context.dot_colour_typed = std::string(context.spelling) + "=" + echoed(value);
  }
}

SwitchOutcome set_shadow_color(LongOptionContext& context, const char* value) {
  set_dot_colour(context, value, context.state.shadow_color);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_border_color(LongOptionContext& context, const char* value) {
  set_dot_colour(context, value, context.state.border_color);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_shadow_ink(LongOptionContext& context, const char* value) {
  // One character, as for the ink.
  size_t length = std::strlen(value);
  int sequence = utf8_sequence_length(value, static_cast<long>(length));
  if (length == 0 || length != static_cast<size_t>(sequence == 0 ? 1 : sequence)) {
    invalid_value(context, value, _("one character"));
  }
  // length is 1 or that of one UTF-8 character here, so shadow_ink must have room for the longest
  // such character and the zero after it.
  std::memcpy(context.state.shadow_ink, value, length);
  context.state.shadow_ink[length] = '\0';
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_outline(LongOptionContext& context, const char*) {
  // Outline, bold, flip, flop and crop need no numbers, so each is just a step in the list. Their
  // place among the other effects is all the user can choose.
  add_effect(context, EffectKind::outline);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_bold(LongOptionContext& context, const char*) {
  add_effect(context, EffectKind::bold);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_flip(LongOptionContext& context, const char*) {
  add_effect(context, EffectKind::flip);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_flop(LongOptionContext& context, const char*) {
  add_effect(context, EffectKind::flop);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_rotate(LongOptionContext& context, const char* value) {
  int turns = -1;
  // The text is compared as a whole, so "090" and "+90" are refused. What is stored is the number
  // of quarter turns to the right: 270 gives 3.
  if (std::strcmp(value, "90") == 0) turns = 1;
  if (std::strcmp(value, "180") == 0) turns = 2;
  if (std::strcmp(value, "270") == 0) turns = 3;
  if (turns < 0) invalid_value(context, value, _("90, 180 or 270"));
  add_effect(context, EffectKind::rotate, turns);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_crop(LongOptionContext& context, const char*) {
  add_effect(context, EffectKind::crop);
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_vertical(LongOptionContext& context, const char* value) {
  // "--vertical" alone arrives as a null pointer, which must be tested before value_is reads it.
  if (value == nullptr || value_is(value, "mixed")) {
    // Though listed with the effects, the setting is a field of its own and not a step in their
    // list. Its place among them does not matter, and the last of --vertical and --horizontal
    // wins.
    context.state.setting = Setting::vertical;
  } else if (value_is(value, "upright")) {
    context.state.setting = Setting::vertical_upright;
  } else {
    invalid_value(context, value, _("mixed or upright"));
  }
  return SwitchOutcome::kApplied;
}

SwitchOutcome set_horizontal(LongOptionContext& context, const char*) {
  context.state.setting = Setting::horizontal;
  return SwitchOutcome::kApplied;
}

// A row holds the long name, the letter (0 for none), how a value is given, its name in the help,
// the group, the help text and the setter. Letters must be unique, since apply_long_option stops
// at the first match. Row order sets the order within each help group and that of suggested names.
// Help lines break with a newline but must not end with one, and the %s of color and scale are
// filled in by write_option_help.
constexpr LongOption LongOptionTable[] = {
    {"encoding", 0, kValue, "NAME", OptionGroup::text,
     N_("read the text as utf8, euckr or sjis (-utf8, -euckr,\n"
        "-sjis); the default is the locale's: UTF-8 or EUC-KR,\n"
        "else the classic Shift JIS"),
     set_encoding},
    {"control-file", 'C', kValue, "NAME", OptionGroup::text,
     N_("as figlet -C: utf8 reads the text as UTF-8 (the same\n"
        "as --encoding=utf8); figlet's other control files are\n"
        "not read"),
     set_control_file},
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
        "widest character (CJK and Hangul: the em), centred in\n"
        "it; proportional: the font's own advances and kerning\n"
        "(default: cell for the classic font, proportional for\n"
        "the others); a FIGlet font: cell is full width (-W),\n"
        "proportional fitting (-k), smush smushing (-S); its\n"
        "own layout by default"),
     set_spacing},
    {"letter-spacing", 0, kValue, "N", OptionGroup::layout,
     N_("N dots more between two characters; a negative N\n"
        "sets them closer (the classic font: down to no gap;\n"
        "default 0)"),
     set_letter_spacing},
    {"line-gap", 0, kValue, "N", OptionGroup::layout,
     N_("N blank rows between two banner lines (default: one\n"
        "empty line under each, and the input's line end)"),
     set_line_gap},
    {"full-width", 'W', kNone, nullptr, OptionGroup::layout, N_("the same as --spacing=cell"),
     set_full_width},
    {"kern", 'k', kNone, nullptr, OptionGroup::layout, N_("the same as --spacing=proportional"),
     set_kern},
    {"smush", 'S', kNone, nullptr, OptionGroup::layout, N_("the same as --spacing=smush"),
     set_smush},
    {"font-layout", 's', kNone, nullptr, OptionGroup::layout,
     N_("the font's own spacing (the default)"), set_font_layout},
    {"overlap", 'o', kNone, nullptr, OptionGroup::layout,
     N_("a FIGlet font: universal smushing, each character\n"
        "overlapping the one before"),
     set_overlap},
    {"layout-mode", 'm', kValue, "N", OptionGroup::layout,
     N_("a FIGlet font, as figlet -m: smushing by the rules\n"
        "N, 1 to 63 (the sum of their bits); 0 is -k, -1 -W,\n"
        "-2 -s"),
     set_layout_mode},
    {"center", 'c', kNone, nullptr, OptionGroup::layout, N_("the same as --align=center"),
     set_center},
    {"left", 'l', kNone, nullptr, OptionGroup::layout, N_("the same as --align=left"), set_left},
    {"right", 'r', kNone, nullptr, OptionGroup::layout, N_("the same as --align=right"), set_right},
    {"direction-align", 'x', kNone, nullptr, OptionGroup::layout,
     N_("a FIGlet font: left or right as it is written (the\n"
        "default)"),
     set_align_by_direction},
    {"left-to-right", 'L', kNone, nullptr, OptionGroup::layout,
     N_("a FIGlet font: set from left to right"), set_left_to_right},
    {"right-to-left", 'R', kNone, nullptr, OptionGroup::layout,
     N_("a FIGlet font: set from right to left"), set_right_to_left},
    {"font-direction", 'X', kNone, nullptr, OptionGroup::layout,
     N_("a FIGlet font: set in the direction its header names\n"
        "(the default)"),
     set_font_direction},
    {"paragraph", 'p', kNone, nullptr, OptionGroup::layout,
     N_("a FIGlet font: join lines into paragraphs, as figlet\n"
        "-p; a line that is empty or begins with a blank\n"
        "starts a new one"),
     set_paragraph},
    {"no-paragraph", 'n', kNone, nullptr, OptionGroup::layout,
     N_("every line ends a line (the default)"), set_normal},
    {"wrap", 0, kValue, "HOW", OptionGroup::layout,
     N_("char: a line ends before the character that does not\n"
        "fit; word: where the Unicode line breaking rules allow,\n"
        "Korean between words (default: word, but char for the\n"
        "classic font in the C locale)"),
     set_wrap},
    {"font", 'f', kValue, "NAME", OptionGroup::drawing,
     N_("draw with an installed font: a fontconfig family\n"
        "(NanumGothic, 'NanumMyeongjo:bold'), a bitmap font\n"
        "of the X11 folders or $MUNTAL_FONT_PATH (gulim16,\n"
        "unifont), or a font file; classic (the default) is\n"
        "the built-in 12-dot font; a FIGlet or TOIlet font\n"
        "(NAME.flf, NAME.tlf) of -d, $FIGLET_FONTDIR,\n"
        "/usr/share/figlet or $MUNTAL_FONT_PATH"),
     set_font},
    {"font-dir", 'd', kValue, "DIR", OptionGroup::drawing, N_("look for FIGlet fonts in DIR first"),
     set_font_dir},
    {"fallback-font", 0, kValue, "NAME", OptionGroup::drawing,
     N_("with a FIGlet font: the font of the characters it\n"
        "lacks, such as Hangul (default: classic)"),
     set_fallback_font},
    {"size", 0, kValue, "PX", OptionGroup::drawing,
     N_("height of an outline font in dots, 8 to 256 (default\n"
        "16); a bitmap font has its own"),
     set_size},
    {"ink", 0, kValue, "C", OptionGroup::drawing,
     N_("draw the dots with the character C (-banc; default @);\n"
        "any one character when the text is UTF-8 or EUC-KR"),
     set_ink},
    {"half", 0, kNone, nullptr, OptionGroup::drawing,
     N_("half height: 6 rows of block characters (-banh)"), set_half},
    {"full", 0, kNone, nullptr, OptionGroup::drawing,
     N_("full-height banners of 12 rows (-banf; the default)"), set_full},
    {"format", 0, kValue, "NAME", OptionGroup::drawing, N_("the output form, one of:"), set_format},
    {"color", 0, kValue, "NAME", OptionGroup::drawing,
     N_("ink colour of every form but %s: black red green\n"
        "yellow blue magenta cyan white, bright-NAME, #rrggbb,\n"
        "rainbow, default; alone it means --format=ansi"),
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
    {"border", 0, kOptional, "STYLE", OptionGroup::effects,
     N_("a frame round each banner line: single (the\n"
        "default), double, rounded, heavy, ascii, dots"),
     set_border},
    {"padding", 0, kValue, "N", OptionGroup::effects,
     N_("blank dots between the frame and the letters\n"
        "(default 0)"),
     set_padding},
    {"shadow", 0, kOptional, "DX,DY", OptionGroup::effects,
     N_("the dots repeated behind, DX across and DY down\n"
        "(default 1,1)"),
     set_shadow},
    {"shadow-ink", 0, kValue, "C", OptionGroup::effects,
     N_("the character of the shadow's dots (default: the\n"
        "ink)"),
     set_shadow_ink},
    {"shadow-color", 0, kValue, "COLOUR", OptionGroup::effects,
     N_("the colour of the shadow's dots (default: the\n"
        "ink's)"),
     set_shadow_color},
    {"border-color", 0, kValue, "COLOUR", OptionGroup::effects,
     N_("the colour of the frame's dots (default: the\n"
        "ink's)"),
     set_border_color},
    {"outline", 0, kNone, nullptr, OptionGroup::effects, N_("only the dots on the edge of the ink"),
     set_outline},
    {"bold", 0, kNone, nullptr, OptionGroup::effects, N_("the ink one dot wider"), set_bold},
    {"flip", 0, kNone, nullptr, OptionGroup::effects, N_("upside down"), set_flip},
    {"flop", 0, kNone, nullptr, OptionGroup::effects, N_("mirrored"), set_flop},
    {"rotate", 0, kValue, "DEG", OptionGroup::effects,
     N_("turned to the right by 90, 180 or 270 degrees"), set_rotate},
    {"crop", 0, kNone, nullptr, OptionGroup::effects, N_("no blank rows or columns round the ink"),
     set_crop},
    {"vertical", 0, kOptional, "HOW", OptionGroup::effects,
     N_("each line a column read top to bottom, the\n"
        "columns right to left: mixed (the default) turns\n"
        "Latin letters and digits, upright keeps them"),
     set_vertical},
    {"horizontal", 0, kNone, nullptr, OptionGroup::effects, N_("each line across (the default)"),
     set_horizontal},
    {"fragment", 0, kNone, nullptr, OptionGroup::drawing,
     N_("html: only the <pre> block, for pasting into a page"), set_fragment},
    {"scale", 0, kValue, "N", OptionGroup::drawing,
     N_("pixels per dot of an image, 1 to 64 (default 4);\n"
        "the forms that are images: %s"),
     set_scale},
    {"list-fonts", 0, kNone, nullptr, OptionGroup::program,
     N_("list the fonts --font takes: name, kind and size,\n"
        "syllables drawn, file"),
     set_list_fonts},
    {"export-font", 0, kValue, "FORM", OptionGroup::program,
     N_("write the chosen font as a FIGlet font (flf) or a\n"
        "TOIlet font (tlf) on standard output"),
     set_export_font},
    {"export-chars", 0, kValue, "RANGES", OptionGroup::program,
     N_("with --export-font: the characters to write, as\n"
        "U+AC00-U+D7A3,A-Z,0x41 (default: all the font draws)"),
     set_export_chars},
    {"info", 'I', kValue, "N", OptionGroup::program,
     N_("as figlet -I: 0 version, 1 version number, 2 FIGlet\n"
        "font folder, 3 font, 4 width, 5 font formats"),
     set_info},
    {"sample", 0, kNone, nullptr, OptionGroup::program,
     N_("with --list-fonts: draw a sample in each font"), set_sample},
    {"help", 'h', kNone, nullptr, OptionGroup::program, N_("this help, on standard output"),
     show_help},
    {"filter", 'F', kValue, "NAME", OptionGroup::drawing,
     N_("toilet's filters that muntal has: gay (--color=rainbow);\n"
        "list lists them"),
     set_filter},
    {"export", 'E', kValue, "FORM", OptionGroup::drawing,
     N_("toilet's export formats: utf8, ansi, html, svg; list\n"
        "lists them"),
     set_export},
    {"version", 'v', kNone, nullptr, OptionGroup::program,
     N_("the version, the licence and the credits"), show_version},
};

// Ties a heading of --help to a group value that the options carry. An option whose group has no
// row in GroupHelpTable would still work but would not appear in the help.
struct GroupHelp {
  OptionGroup group;
  const char* heading;
  // The classic keywords of the group that have no long name, or whose long
  // name's line does not say all; two columns as the long options have.
  const char* classic_lines;
};

// The order of the rows is the order of the headings. classic_lines must not be null, because
// write_long_help looks at its first character; a group with no such lines has an empty text.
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
    {OptionGroup::effects, N_("Effects on the dots (in the order given):\n"), ""},
    {OptionGroup::program, N_("Help and debugging:\n"),
     N_("  --                    end of the options: every later word is text, even\n"
        "                        one beginning with - or //\n"
        "  -?                    the classic help, on standard error (a shell pattern:\n"
        "                        quote it; --help and -h need no quotes)\n"
        "  -debug1 ... -debug5   on standard error: the line total, the token trace,\n"
        "                        marker words, nothing, the syllable reader's trace\n")},
};

// N_ only marks the text here; the translation is looked up when write_long_help prints it. The
// whole head is one message, so a translation has to replace all of it.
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
  // Brackets show that the value may be left out: "  --border[=STYLE]". An option without a value
  // has a null value_name and shows its name alone, as "  --help, -h".
  if (option.value == kOptional) {
    names += std::string("[=") + option.value_name + "]";
  } else if (option.value_name != nullptr) {
    names += std::string("=") + option.value_name;
  }
  if (option.short_name != 0) {
    names += std::string(", -") + option.short_name;
    // After a letter the value is shown behind a blank, without "=", because apply_long_option
    // does not split the one-letter form at "=".
    if (option.value_name != nullptr) names += std::string(" ") + option.value_name;
  }
  return names;
}

// Descriptions begin in column 25 (counted from 1).
constexpr size_t kHelpColumn = 24;

void write_text(Output& out, const std::string& text) {
  // Written by length and not as a printf format, so percent signs in help texts and translations
  // come out as they are.
  out.write(text.data(), text.size());
}

void write_option_help(Output& out, const LongOption& option) {
  std::string names = help_names(option);
  std::string text = names;
  // At least one blank must stand before the description, so names of up to 23 characters share
  // its line. "  --export-chars=RANGES" has 23 and just fits; "  --font-dir=DIR, -d DIR" has 24
  // and gets a line to itself.
  if (names.size() + 1 > kHelpColumn) {
    text += "\n" + std::string(kHelpColumn, ' ');
  } else {
    text += std::string(kHelpColumn - names.size(), ' ');
  }
  std::string help = _(option.help);
  // The forms without colour, or those that are images, from the forms'
  // table.
  if (option.apply == set_color || option.apply == set_scale) {
    std::string forms;
    for (const OutputForm& form : output_forms()) {
      // The two lists are opposites in sense: for --color the forms that take no colour, as its
      // text says "every form but", and for --scale the forms that are images.
      if (option.apply == set_color ? !takes_a_colour(form) : form.holds_body) {
        const char* between = option.apply == set_color ? ", " : " ";
        forms += std::string(forms.empty() ? "" : between) + form.name;
      }
    }
    // Must come before the loop below, so that the list is part of the text being indented. A
    // translation without the %s simply has no list.
    const size_t at = help.find("%s");
    if (at != std::string::npos) help.replace(at, 2, forms);
  }
  // Each line after the first gets 24 blanks, so that it stands under the start of the
  // description. The blanks are added here so that table and translations need not hold them.
  for (const char* p = help.c_str(); *p != '\0'; ++p) {
    text += *p;
    if (*p == '\n') text += std::string(kHelpColumn, ' ');
  }
  write_text(out, text + "\n");
}

// The forms of --format, from the forms' table: a name and its line each.
void write_form_list(Output& out) {
  constexpr size_t kNameColumns = 10;
  for (const OutputForm& form : output_forms()) {
    // Two columns further in than the descriptions, so that the forms read as belonging to the
    // line of --format above them.
    std::string line(kHelpColumn + 2, ' ');
    line += form.name;
    // The cap of 9 keeps the subtraction from going below 1: a short name is padded to 10 columns,
    // and one of nine letters or more still gets a blank. Without it a name longer than 10 would
    // wrap the unsigned difference to a huge count.
    line.append(kNameColumns - std::min(kNameColumns - 1, std::strlen(form.name)), ' ');
    write_text(out, line + _(form.help) + "\n");
  }
}

// The edit distance of `a` and `b` with a swap of two neighbours as one edit
// (optimal string alignment): "widht" is one edit from "width".
size_t edit_distance(std::string_view a, std::string_view b) {
  // d[i][j] is the number of edits from the first i letters of `a` to the first j of `b`. The
  // first row and column are the cases where one side is empty, which take as many edits as the
  // other has letters.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      // The cheapest of dropping a letter, adding one, and keeping or replacing one. Each entry
      // needs those above and to the left, so the rows must be filled in this order.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two neighbours swapped count as one edit from the state before both. For "widht" and
      // "width" at i = j = 5, d[3][3] is 0, which gives 1; single edits alone would give 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// toilet's options that muntal spells otherwise, and what muntal calls them
// (its --export and --filter are muntal's too, with toilet's values).
struct ForeignOption {
  const char* name;
  const char* ours;
};
// `ours` carries its own quotes because the message puts none round it. A name belongs here only
// while muntal has no long option so called, as named_option looks for its own names first.
constexpr ForeignOption ForeignOptionTable[] = {
    {"html", "'--format=html'"},
    {"irc", "'--format=ansi'"},
    {"gay", "'--color=rainbow'"},
    {"metal", "'--color=NAME'"},
};

// The option in `arg` (after its "--"), with or without its "=value".
const LongOption* named_option(const char* name, size_t length, const char* arg) {
  // Returns only with an option found; every other way ends in usage_error, so the caller needs no
  // null test. `length` leaves out "=value", while `arg` is the whole word, for the messages.
  const LongOption* option = find_long_option(name, length);
  if (option != nullptr) return option;
  // Only whole names are taken, so that adding an option never changes what
  // an abbreviation meant; the names it begins are suggested.
  std::string guesses;
  for (const LongOption& candidate : long_options()) {
    // An empty name, as in "--=x", would begin every option, so it suggests none. "--shad"
    // collects '--shadow', '--shadow-ink' and '--shadow-color'.
    if (length == 0 || std::strncmp(candidate.name, name, length) != 0) continue;
    guesses += std::string(guesses.empty() ? "" : ", ") + "'--" + candidate.name + "'";
  }
  std::string_view typed(name, length);
  for (const ForeignOption& foreign : ForeignOptionTable) {
    // Comes after the search for beginnings but has precedence over it: the message here ends the
    // program before any guesses are shown.
    if (typed != foreign.name) continue;
    usage_error(_("muntal: unknown option '%s' (toilet's); in muntal: %s\n"), echoed(arg).c_str(),
                foreign.ours);
  }
  // Else the names a slip away, the nearest only: one letter for a short
  // name, two for a name of five letters or more.
  if (guesses.empty() && length >= 3) {
    const size_t most = length < 5 ? 1 : 2;
    // Starts one above the limit, so it stays above it when no name is near enough, and the second
    // loop then adds nothing.
    size_t nearest = most + 1;
    for (const LongOption& candidate : long_options()) {
      nearest = std::min(nearest, edit_distance(typed, candidate.name));
    }
    // A second pass is needed because the smallest distance is known only after the first. All
    // names at that distance are listed: for "--widht" it is 1, so names two edits away are left
    // out.
    for (const LongOption& candidate : long_options()) {
      if (nearest > most || edit_distance(typed, candidate.name) != nearest) continue;
      guesses += std::string(guesses.empty() ? "" : ", ") + "'--" + candidate.name + "'";
    }
  }
  if (!guesses.empty()) {
    usage_error(_("muntal: unknown option '%s'; did you mean %s?\n"), echoed(arg).c_str(),
                guesses.c_str());
  }
  usage_error(_("muntal: unknown option '%s'\n"), echoed(arg).c_str());
}

}  // namespace

std::span<const LongOption> long_options() {
  // A view of the constant table, valid for the whole run; nobody has to free it.
  return LongOptionTable;
}

const LongOption* find_long_option(const char* name, size_t length) {
  for (const LongOption& option : LongOptionTable) {
    // The name may go on after `length`, as in "width=40", so it cannot be compared as a whole
    // string. The length test is needed as well: strncmp alone would take "form" for "format".
    if (std::strlen(option.name) == length && std::strncmp(option.name, name, length) == 0) {
      return &option;
    }
  }
  return nullptr;
}

int apply_long_option(LongOptionContext& context, const char* const* args, int count,
                      SwitchOutcome& outcome) {
  // args[0] must exist, and count is the number of words from it on. The result is how many were
  // used: 1, or 2 when the value was the next word. 0 means that this is none of these options and
  // nothing was changed but outcome, so the caller can try the classic switches.
  const char* arg = args[0];
  outcome = SwitchOutcome::kApplied;
  const LongOption* option = nullptr;
  const char* value = nullptr;  // given after "=" or attached
  std::string spelling;
  if (arg[0] == '-' && arg[1] == '-') {
    const char* name = arg + 2;
    // The first "=" separates, so a value may contain more of them: "--ink==" sets the ink to "=".
    // "--font=" gives an empty value, which differs from none; the setter decides whether it is
    // allowed.
    const char* equals = std::strchr(name, '=');
    size_t length = equals != nullptr ? static_cast<size_t>(equals - name) : std::strlen(name);
    // A bare "--" would end here as an unknown option with an empty name. The caller must have
    // dealt with the end of the options before.
    option = named_option(name, length, arg);
    if (equals != nullptr) value = equals + 1;
    spelling = std::string("--") + option->name;
  } else if (arg[0] == '-' && arg[1] != '\0') {
    // The one-letter spellings; every other "-x..." stays a classic switch.
    for (const LongOption& candidate : LongOptionTable) {
      if (candidate.short_name != arg[1]) continue;
      // A value attached to the letter is taken only when it is a number
      // (-w100, -I4, -m-1), since no classic keyword is one.
      const char* rest = arg + 2;
      // One minus is passed over for the digit test, so that "-m-1" counts as a number; value
      // still starts at rest and keeps the sign. A minus with nothing after it has no digits and
      // fails.
      const char* number = *rest == '-' ? rest + 1 : rest;
      bool digits = *number != '\0';
      for (const char* p = number; *p != '\0'; ++p) digits = digits && *p >= '0' && *p <= '9';
      // Either the letter stands alone, or it takes a value and a number follows. "-w100" passes;
      // "-x5" does not, as -x takes no value, nor does "-fmono", since that is no number.
      if (*rest == '\0' || (candidate.value == kValue && digits)) {
        option = &candidate;
        if (*rest != '\0') value = rest;
      }
      // No other row can have this letter. If its rest was not accepted, option is still null and
      // the word goes back to the caller.
      break;
    }
    if (option == nullptr) return 0;
    spelling = std::string("-") + option->short_name;
  } else {
    // Plain words and a single "-" come here and are left to the caller.
    return 0;
  }

  // Points into a string local to this call. It holds only while the setter runs, which is why it
  // is emptied again before the return.
  context.spelling = spelling.c_str();
  int used = 1;
  // Only the long form with "=" can get here, as in "--flip=1". A letter with something attached
  // was already turned down above when it takes no value.
  if (option->value == kNone && value != nullptr) {
    usage_error(_("muntal: option '%s' takes no value\n"), spelling.c_str());
  }
  // An optional value is never sought in the next word: in "--border heavy" the word heavy stays
  // text to draw, and the setter gets a null pointer.
  if (option->value == kValue && value == nullptr) {
    if (count < 2) usage_error(_("muntal: option '%s' needs a value\n"), spelling.c_str());
    // The next word is taken whatever it begins with, so that "--letter-spacing -2" works. It also
    // means that a forgotten value swallows the option that follows.
    value = args[1];
    used = 2;
  }
  outcome = option->apply(context, value);
  context.spelling = "";
  return used;
}

void finish_long_options(LongOptionContext& context) {
  // To be called once all options have been applied. The setters record what was given, and only
  // here are combinations judged, so that the order on the command line does not matter.
  OptionState& state = context.state;
  const std::string format = "--format=" + echoed(context.format_typed.c_str());
  if (context.fragment_given && state.output_format != OutputFormat::html) {
    // The message depends on whether the user chose a form: if so it names the two options that
    // clash, otherwise it says what is still needed.
    if (context.format_given) {
      usage_error(
          _("muntal: options '--fragment' and '%s' conflict: only the html form has a fragment\n"),
          format.c_str());
    }
    usage_error(_("muntal: option '--fragment' needs --format=html\n"));
  }
  // A colour of the ink, the background, the shadow or the frame.
  const bool coloured =
      context.color_given || context.background_given || !context.dot_colour_typed.empty();
  // The half form is the text form at half height; with a colour or a
  // background it is the coloured one at half height, as --half --color is.
  if (coloured && state.output_format == OutputFormat::half) {
    state.output_format = OutputFormat::ansi;
    set_half_height(state, true);
  }
  if (context.font.sample && !context.font.list) {
    usage_error(_("muntal: option '--sample' needs --list-fonts\n"));
  }
  const OutputForm& form = output_form(state.output_format);
  // Only a form the user chose can clash with a colour. Without --format the form is changed to
  // ansi at the end.
  if (coloured && context.format_given && !form.takes_colour) {
    std::string coloured;
    for (const OutputForm& other : output_forms()) {
      if (takes_a_colour(other)) coloured += std::string(coloured.empty() ? "" : ", ") + other.name;
    }
    // Several colour options may have been given, but the message names one: the ink's before the
    // background's, and that before the colour of shadow or frame.
    const std::string option =
        context.color_given        ? "--color=" + echoed(context.color_typed.c_str())
        : context.background_given ? "--background=" + echoed(context.background_typed.c_str())
                                   : context.dot_colour_typed;
    usage_error(_("muntal: options '%s' and '%s' conflict: that form has no colour (the forms "
                  "with colour: %s)\n"),
                option.c_str(), format.c_str(), coloured.c_str());
  }
  // Without --format the form is still the one the state began with, and the message calls it
  // "--format=text", so that the user sees which form stands in the way.
  if (!context.image_given.empty() && !form.holds_body) {
    usage_error(_("muntal: options '%s' and '%s' conflict: that form is no image (the images: "
                  "%s)\n"),
                context.image_given.c_str(),
                context.format_given ? format.c_str() : "--format=text",
                image_form_names(", ").c_str());
  }
  if (context.half_given && !form.honours_half) {
    usage_error(_("muntal: options '--half' and '%s' conflict: that form has no half height\n"),
                format.c_str());
  }
  // A colour alone asks for the coloured text form.
  if (coloured && !context.format_given) {
    state.output_format = OutputFormat::ansi;
  }
}

void write_info(const LongOptionContext& context, Output& out) {
  switch (context.info) {
    case 0:
      out.printf("muntal %s\n", kProgramVersion);
      return;
    case 1: {
      // The zeros stand for parts the version string does not have, since sscanf leaves those
      // alone. A version 2.3.4 would print 2*10000 + 3*100 + 4 = 20304, so numbers grow with
      // versions as long as the last two parts stay below 100.
      int parts[3] = {0, 0, 0};
      std::sscanf(kProgramVersion, "%d.%d.%d", &parts[0], &parts[1], &parts[2]);
      out.printf("%d\n", parts[0] * 10000 + parts[1] * 100 + parts[2]);
      return;
    }
    case 2:
      // front() needs at least one folder in the list, so figlet_font_folders must never give an
      // empty one.
      out.printf("%s\n", figlet_font_folders(context.font).front().c_str());
      return;
    case 3:
      // The temporary string lives until the printf call is over, so the pointer from c_str() is
      // still good there.
      out.printf("%s\n", context.font.name.empty() ? std::string(kClassicFontName).c_str()
                                                   : context.font.name.c_str());
      return;
    case 4:
      out.printf("%d\n", context.state.banner_width);
      return;
    // Takes 5, the last value set_info lets through. Any number without a case lands here too, so
    // this function should be called only when --info was given.
    default:
      out.printf("flf2 tlf2\n");
      return;
  }
}

void write_long_help(Output& out) {
  write_text(out, _(kHelpHead));
  for (const GroupHelp& group : GroupHelpTable) {
    write_text(out, std::string("\n") + _(group.heading));
    // The whole table is walked for each group, so the rows of a group need not stand together:
    // fragment, scale, filter and export are drawing options listed after the effects.
    for (const LongOption& option : LongOptionTable) {
      if (option.group != group.group) continue;
      write_option_help(out, option);
      // The list of forms must follow its option at once, since the help of --format ends in "one
      // of:". As in write_option_help, the option is known by its setter.
      if (option.apply == set_format) write_form_list(out);
    }
    if (group.classic_lines[0] != '\0') write_text(out, _(group.classic_lines));
  }
  write_text(out, std::string("\n") + _(kHelpTail));
}

}  // namespace muntal
