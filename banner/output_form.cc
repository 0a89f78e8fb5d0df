// Output form and colour names, colour values, markup escaping.
#include "banner/output_form.h"

#include "banner/classic_typeface.h"
#include "banner/renderer.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "banner/text_decode.h"
#include "base/text.h"

namespace muntal {

namespace {

// Keeps two sets of constant tables, the output forms with their properties and the 16 standard
// colours, and answers the questions the rest of the program asks of them. A colour's path starts
// at parse_color, which fills an InkColor; rgb_of, gradient_at and rainbow_at turn that into
// 24-bit values, and the escape functions into SGR sequences. For a block of many colours,
// shade_plan comes first and fixes the size of the colour table, then shade_colour fills each
// entry from that same plan. append_escaped stands apart and serves the markup forms. Nothing here
// changes after start-up, so no call depends on an earlier one.
constexpr const char* const kColorNameTable[8] = {"black", "red",     "green", "yellow",
                                                  "blue",  "magenta", "cyan",  "white"};

// The xterm palette: the 8 colours, then their bright forms.
constexpr Rgb kPalette[16] = {
    {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},   {0, 0, 238}, {205, 0, 205},
    {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// Gives 0 to 15 for a hexadecimal digit of either case and -1 for any other character, which
// parse_color takes as a refusal.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether a character above U+007F may stand in a page or an image as it is:
// not a C1 control (U+0080-U+009F, which a terminal obeys and HTML refuses),
// not U+FFFE or U+FFFF (which XML 1.0 forbids), nor another noncharacter
// (U+FDD0-U+FDEF and the last two of every plane, which XML discourages and
// HTML refuses). Surrogates never get here: they are not well-formed UTF-8.
bool markup_can_hold(uint32_t code_point) {
  // Refuses ASCII as well as C1; append_escaped deals with ASCII before it asks, so only
  // characters from U+0080 up depend on the answer.
  if (code_point <= 0x9F) return false;
  if (code_point >= 0xFDD0 && code_point <= 0xFDEF) return false;
  // The mask drops the lowest bit and the plane number, so one test covers every plane: 0x1FFFE
  // and 0x1FFFF both give 0xFFFE and are refused, while 0xFFFD gives 0xFFFC and stays.
  return (code_point & 0xFFFE) != 0xFFFE;
}

}  // namespace

// The forms' renderers, each made in its file banner/render_NAME.cc.
std::unique_ptr<Renderer> make_text_renderer(const OptionState&) {
  // Half height is chosen per block when it is laid out; the text renderer
  // draws both.
  return make_text_renderer();
}
// Declared here because kFormRows stores their addresses, and outside the unnamed namespace
// because their definitions are in other source files. Each signature has to match
// OutputForm::make_renderer exactly.
std::unique_ptr<Renderer> make_ansi_renderer(const OptionState& options);
std::unique_ptr<Renderer> make_html_renderer(const OptionState& options);
std::unique_ptr<Renderer> make_svg_renderer(const OptionState& options);
std::unique_ptr<Renderer> make_braille_renderer(const OptionState& options);
std::unique_ptr<Renderer> make_quadrant_renderer(const OptionState& options);
std::unique_ptr<Renderer> make_sextant_renderer(const OptionState& options);
std::unique_ptr<Renderer> make_irc_renderer(const OptionState& options);
std::unique_ptr<Renderer> make_bbcode_renderer(const OptionState& options);
std::unique_ptr<Renderer> make_png_renderer(const OptionState& options);

namespace {

// Marks a help line for the message catalogue (xgettext's keyword N_); the
// driver translates it where --help shows it.
#define N_(text) text

// The forms, in the order of the help; a row's position is its OutputFormat.
// clang-format off
constexpr OutputForm kFormRows[] = {
    // name, help,
    //   about (the manual's entry),
    //   renderer, lines apart, holds body, takes colour, honours half, always half, UTF-8 cells
    {"text", N_("the classic text rows (the default)"),
     N_("The classic text rows (the default)."),
     make_text_renderer, true, false, false, true, false, false},
    {"half", N_("half-height block characters, as --half"),
     N_("Half-height block characters, as `-banh`; with `--color` or `--background` the ansi "
        "form at half height."),
     make_text_renderer, true, false, false, true, true, true},
    {"ansi", N_("text with ANSI colour escapes around the ink"),
     N_("Text with SGR colour escapes around the ink; plain text keeps the terminal's default "
        "colour, and `-banh` works here too."),
     make_ansi_renderer, true, false, true, true, false, false},
    {"html", N_("an HTML page, the banner in a <pre>"),
     N_("A complete UTF-8 HTML page with the banner in a `<pre>`, every character of plain text "
        "escaped; with `--fragment` only the `<pre>`."),
     make_html_renderer, true, false, true, true, false, false},
    {"svg", N_("an SVG image, one unit per dot"),
     N_("A scalable image, one unit per dot, the ink as one path per block and plain text as "
        "`<text>` in its columns; a wide ink does not widen the dots, and half height is not used."),
     make_svg_renderer, true, true, true, false, false, false},
    {"braille", N_("braille patterns, 2x4 dots a character"),
     N_("Unicode Braille Patterns (U+2800 to U+28FF), 2 dots across and 4 down in a character, so "
        "that a glyph is 6 columns by 3 rows; a cell of a glyph without ink is U+2800, the blank "
        "pattern."),
     make_braille_renderer, true, false, true, false, false, true},
    {"quadrant", N_("quadrant blocks, 2x2 dots a character"),
     N_("The quadrant block characters, 2 by 2 dots in a character, so that a glyph is 6 columns "
        "by 6 rows."),
     make_quadrant_renderer, true, false, true, false, false, true},
    {"sextant", N_("block sextants, 2x3 dots a character"),
     N_("The block sextants of Unicode 13 (U+1FB00 to U+1FB3B), 2 dots across and 3 down in a "
        "character, so that a glyph is 6 columns by 4 rows."),
     make_sextant_renderer, true, false, true, false, false, true},
    {"irc", N_("text with mIRC colour codes around the ink"),
     N_("Text with mIRC colour codes around the ink, for pasting into a chat: a colour starts with "
        "^C and two digits and ends with ^C99, a `--background` with ^O; the 8 colour names and "
        "their bright forms take mIRC's 16 colours, a 24-bit colour and the rainbow the nearest of "
        "its 99; formatting codes of text passed through are written as `?`."),
     make_irc_renderer, true, false, true, true, false, false},
    {"bbcode", N_("text with BBCode [color] tags around the ink"),
     N_("Text with `[color=#rrggbb]` and `[/color]` around the ink, for a forum post; a "
        "`--background` as `[bgcolor=#rrggbb]`."),
     make_bbcode_renderer, true, false, true, true, false, false},
    {"png", N_("a PNG image, --scale pixels per dot"),
     N_("A PNG image of `--scale` pixels per dot, the ink in its colour on white, on the "
        "`--background` colour or transparent; plain text keeps its place blank. It is written at "
        "the end of the input: libpng and zlib are loaded then, and its rows deflated on up to 4 "
        "threads."),
     make_png_renderer, false, true, true, false, false, false},
};
// clang-format on

template <size_t N>
constexpr std::array<OutputForm, N> numbered(const OutputForm (&rows)[N]) {
  // With more rows the cast below would wrap, and row 256 would take the number of row 0.
  static_assert(N <= 256, "an OutputFormat is one byte");
  std::array<OutputForm, N> table{};
  for (size_t i = 0; i < N; ++i) {
    table[i] = rows[i];
    // Set after the copy, since the copied row brings the member's default, text, whatever its
    // position.
    table[i].format = static_cast<OutputFormat>(i);
  }
  return table;
}

// Built at compile time, so the assertions below can read it, and of static storage, so the
// references, pointers and spans handed out stay valid for the whole run.
constexpr std::array OutputFormTable = numbered(kFormRows);

// The range check comes first, so an enumerator without a row gives false instead of an index past
// the table. The name is compared by its characters, as one side is a string_view.
constexpr bool named_at_its_row(OutputFormat format, std::string_view name) {
  return static_cast<size_t>(format) < OutputFormTable.size() &&
         OutputFormTable[static_cast<size_t>(format)].name == name;
}
// A row moved without its enumerator stops the build here for each form listed; otherwise
// output_form would return another form's renderer and properties.
static_assert(named_at_its_row(OutputFormat::text, "text") &&
                  named_at_its_row(OutputFormat::half, "half") &&
                  named_at_its_row(OutputFormat::ansi, "ansi") &&
                  named_at_its_row(OutputFormat::html, "html") &&
                  named_at_its_row(OutputFormat::svg, "svg") &&
                  named_at_its_row(OutputFormat::braille, "braille") &&
                  named_at_its_row(OutputFormat::quadrant, "quadrant"),
              "the OutputFormat names are the rows of their forms");

}  // namespace

std::span<const OutputForm> output_forms() {
  return OutputFormTable;
}

// A value beyond the table falls back to row 0, the text form, so the reference is good for any
// argument.
const OutputForm& output_form(OutputFormat format) {
  const size_t row = static_cast<size_t>(format);
  return row < OutputFormTable.size() ? OutputFormTable[row] : OutputFormTable[0];
}

// Compares letter case too, unlike parse_color: "half" finds its row, "Half" gives null. The
// pointer is into the static table and is not the caller's to free.
const OutputForm* find_output_form(std::string_view name) {
  for (const OutputForm& form : OutputFormTable) {
    if (name == form.name) return &form;
  }
  return nullptr;
}

std::string output_form_names() {
  std::string names;
  for (const OutputForm& form : OutputFormTable) {
    // The string is empty only before the first name, so the separator goes between names and
    // never at either end.
    if (!names.empty()) names += ", ";
    names += form.name;
  }
  return names;
}

// Forms that hold no separable lines leave at the first test, and every other form but SVG passes
// at the second. SVG needs all three further conditions: a classic typeface with a rainbow ink
// passes, but one gradient or one effect is enough to keep the lines in sequence.
bool draws_lines_apart(const OptionState& options, const Typeface& typeface) {
  if (!output_form(options.output_format).lines_apart) return false;
  if (options.output_format != OutputFormat::svg) return true;
  // (the effects' blocks, like a gradient's, are paths the image draws in turn)
  return is_classic(typeface) && options.ink_color.kind != ColorKind::gradient &&
         options.effect_count == 0;
}

// The option counts only where the form honours it: braille is at half height even with
// half_height 0, and svg is not even with it set.
bool lays_out_half(const OptionState& options) {
  const OutputForm& form = output_form(options.output_format);
  return form.always_half || (form.honours_half && options.half_height != 0);
}

// A name's position is the index parse_color stores in an InkColor, and also its place in the
// palette, so the order is part of the meaning.
std::span<const char* const> color_names() {
  return kColorNameTable;
}

// Entry i + 8 is the bright form of entry i; nearest_of_16 and rgb_of both count on that.
std::span<const Rgb> palette() {
  return kPalette;
}

// Tries the single words, then a gradient, then hex digits, then the names. `color` is written
// only just before a return of true, so a refused text leaves the caller's value as it was.
bool parse_color(std::string_view given, InkColor& color) {
  // Names in any letter case, as the encodings' names are taken.
  std::string folded(given);
  // Only ASCII letters are folded, by arithmetic, so the result does not depend on the locale.
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // A view into `folded`, which must therefore stay unchanged for the rest of the function.
  std::string_view text = folded;
  if (text == "rainbow") {
    color = InkColor{ColorKind::rainbow};
    return true;
  }
  if (text == "default") {
    color = InkColor{};
    return true;
  }
  if (text.find(':') != std::string_view::npos) {
    // A gradient: two or more colours, each a name or a 24-bit colour.
    InkColor gradient{ColorKind::gradient};
    // The bound is <= so that an empty last part is still visited: for "red:" the second pass has
    // start 4, equal to the size, and the empty text is refused by the inner call. After the last
    // part start is size + 1 and the loop ends.
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find(':', start);
      if (end == std::string_view::npos) end = text.size();
      InkColor stop;
      // The count is tested before anything is stored, so the stops array cannot overflow; one
      // colour too many refuses the whole text. A part holds no colon, so the recursion goes one
      // level deep. "default" and "rainbow" parse but have no single value to blend, so
      // "red:default" is refused.
      if (gradient.stop_count == kMaxGradientStops ||
          !parse_color(text.substr(start, end - start), stop) || stop.kind == ColorKind::none ||
          stop.kind == ColorKind::rainbow || stop.kind == ColorKind::gradient) {
        return false;
      }
      // Stops keep only their 24-bit value, not the name: "red:#00f" stores 205,0,0 and 0,0,255.
      const Rgb rgb = rgb_of(stop);
      gradient.stops[gradient.stop_count++] = {static_cast<uint8_t>(rgb.red),
                                               static_cast<uint8_t>(rgb.green),
                                               static_cast<uint8_t>(rgb.blue)};
      start = end + 1;
    }
    if (gradient.stop_count < 2) return false;
    color = gradient;
    return true;
  }
  if ((text.size() == 7 || text.size() == 4) && text[0] == '#') {
    // #rrggbb, or #rgb for #rrggbb with each digit twice.
    const bool short_form = text.size() == 4;
    int v[6];
    for (int i = 0; i < 6; ++i) {
      // The + 1 skips the #. In the short form i / 2 reads each digit twice: #1af gives
      // 1,1,10,10,15,15 and so 17, 170, 255.
      v[i] = hex_digit(text[static_cast<size_t>(short_form ? i / 2 : i) + 1]);
      if (v[i] < 0) return false;
    }
    color = InkColor{ColorKind::rgb};
    color.red = static_cast<uint8_t>(v[0] * 16 + v[1]);
    color.green = static_cast<uint8_t>(v[2] * 16 + v[3]);
    color.blue = static_cast<uint8_t>(v[4] * 16 + v[5]);
    return true;
  }
  ColorKind kind = ColorKind::named;
  constexpr std::string_view kBright = "bright-";
  // substr shortens its length to what is there, so a text shorter than the prefix simply does not
  // match. One prefix is removed and only the 8 names are tried after it, so "bright-rainbow" and
  // "bright-bright-red" are refused.
  if (text.substr(0, kBright.size()) == kBright) {
    kind = ColorKind::bright;
    text.remove_prefix(kBright.size());
  }
  for (int i = 0; i < 8; ++i) {
    if (text == kColorNameTable[i]) {
      color = InkColor{kind, static_cast<uint8_t>(i)};
      return true;
    }
  }
  return false;
}

// The mask keeps any index inside its half of the palette. None, rainbow and gradient have no
// single value and give black, so a caller with a changing colour goes through shade_colour.
Rgb rgb_of(const InkColor& color) {
  switch (color.kind) {
    case ColorKind::named:
      return kPalette[color.index & 7];
    case ColorKind::bright:
      return kPalette[8 + (color.index & 7)];
    case ColorKind::rgb:
      return {color.red, color.green, color.blue};
    default:
      return {0, 0, 0};
  }
}

namespace {

// The square of the distance, without the root, because results are only compared with each other.
// The largest, 3 * 255 * 255 = 195075, fits an int easily.
int distance(const Rgb& a, const Rgb& b) {
  const int r = a.red - b.red, g = a.green - b.green, b2 = a.blue - b.blue;
  return r * r + g * g + b2 * b2;
}

// xterm's palette of 256: the 16 standard colours, a 6x6x6 cube of these
// levels and 24 greys from 8 to 238.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// Returns the level's index, not its value. A tie keeps the lower level: 115 is 20 away from both
// 95 and 135 and gives index 1.
int nearest_cube_level(int value) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - value) < std::abs(kCubeLevels[best] - value)) best = i;
  }
  return best;
}

// The nearest of xterm's colours 16-255 (the 16 standard ones are left out:
// terminals let users change them).
int nearest_of_256(const Rgb& rgb) {
  // Rounding each channel by itself finds the nearest colour of the whole cube, since the distance
  // is a sum over the channels.
  const int r = nearest_cube_level(rgb.red), g = nearest_cube_level(rgb.green),
            b = nearest_cube_level(rgb.blue);
  const Rgb cube{kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]};
  int grey = (rgb.red + rgb.green + rgb.blue) / 3;
  // Adding 5 rounds to the nearest step of 10: a mean of 128 gives 125 / 10 = 12, whose level is
  // 128. Means below 8 are held at step 0, and 250 would give 24, so the next line holds it at the
  // last grey.
  int step = grey < 8 ? 0 : (grey - 8 + 5) / 10;
  if (step > 23) step = 23;
  const int level = 8 + 10 * step;
  const Rgb grey_rgb{level, level, level};
  // A tie goes to the cube. For 250,250,250 the cube's white is at 75 and the grey 238 at 432, so
  // white wins.
  if (distance(grey_rgb, rgb) < distance(cube, rgb)) return 232 + step;
  return 16 + 36 * r + 6 * g + b;
}

// On a tie the lower index stays, so a normal colour is preferred to a bright one.
int nearest_of_16(const Rgb& rgb) {
  int best = 0;
  for (int i = 1; i < 16; ++i) {
    if (distance(kPalette[i], rgb) < distance(kPalette[best], rgb)) best = i;
  }
  return best;
}

}  // namespace

std::string ansi_colour_escape(const InkColor& colour, const Rgb& rgb, ColorDepth depth) {
  // The longest sequence, a 24-bit one with three digits in each channel, takes 19 characters and
  // the terminating zero.
  char escape[32];
  // Tested before the depth, so a named colour ignores both `depth` and `rgb` and the terminal
  // shows its own version of it.
  if (colour.kind == ColorKind::named || colour.kind == ColorKind::bright) {
    std::snprintf(escape, sizeof escape, "\x1b[%dm",
                  (colour.kind == ColorKind::named ? 30 : 90) + colour.index);
  } else if (depth == ColorDepth::colors256) {
    std::snprintf(escape, sizeof escape, "\x1b[38;5;%dm", nearest_of_256(rgb));
  } else if (depth == ColorDepth::colors16) {
    const int index = nearest_of_16(rgb);
    // Indexes 8 to 15 already include the 8 of the bright half, hence 90 - 8: index 9 gives 91.
    std::snprintf(escape, sizeof escape, "\x1b[%dm", (index < 8 ? 30 : 90 - 8) + index);
  } else {
    std::snprintf(escape, sizeof escape, "\x1b[38;2;%d;%d;%dm", rgb.red, rgb.green, rgb.blue);
  }
  return escape;
}

Rgb gradient_at(const InkColor& gradient, double position) {
  const int stops = gradient.stop_count;
  if (stops == 0) return {0, 0, 0};
  // Also catches a single stop at any position, since the blend below needs two.
  if (stops == 1 || position <= 0) {
    const ColorStop& s = gradient.stops[0];
    return {s.red, s.green, s.blue};
  }
  if (position >= 1) {
    const ColorStop& s = gradient.stops[stops - 1];
    return {s.red, s.green, s.blue};
  }
  const double scaled = position * (stops - 1);
  // Rounding in the product could bring a position just under 1 up to the last stop; the limit
  // keeps from + 1 inside the stops. With three stops, position 0.75 scales to 1.5: from is 1 and
  // f is 0.5.
  const int from = std::min(static_cast<int>(scaled), stops - 2);
  const double f = scaled - from;
  const ColorStop& a = gradient.stops[from];
  const ColorStop& b = gradient.stops[from + 1];
  // The added 0.5 makes the cast round to nearest; the blend is never negative, so this holds for
  // falling channels too: 205 to 0 at one half is 102.5 and gives 103.
  auto mix = [f](int x, int y) { return static_cast<int>(x + (y - x) * f + 0.5); };
  return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)};
}

ShadePlan shade_plan(const OptionState& options, long banner_width, long width, int rows,
                     long pad) {
  const InkColor& colour = options.ink_color;
  ShadePlan plan;
  // Origin stays 0, so the hue follows the column in the banner and blocks side by side continue
  // one rainbow.
  if (colour.kind == ColorKind::rainbow) {
    plan.column_step = 1;
    plan.count = std::max<long>(banner_width, 1);
    return plan;
  }
  // Any other colour keeps the default plan, whose zero steps send every cell to entry 0 of 1.
  if (colour.kind != ColorKind::gradient) return plan;
  const bool per_block = options.gradient_per == GradientSpan::block;
  // Held to at least 1, because shade_colour divides by the count.
  const long across = std::max<long>(per_block ? width : options.banner_width, 1);
  // With a span per block, the block's first column, `pad`, takes entry 0, so each block starts
  // the gradient anew.
  plan.origin = per_block ? pad : 0;
  switch (options.gradient) {
    case GradientDirection::horizontal:
      plan.column_step = 1;
      plan.count = across;
      break;
    case GradientDirection::vertical:
      plan.row_step = 1;
      plan.count = std::max(rows, 1);
      break;
    case GradientDirection::diagonal:
      plan.column_step = 1;
      plan.row_step = 2;
      // Leaves room for both directions: 10 columns and 3 rows give 16 entries, and the last cell
      // uses 9 + 2 * 2 = 13.
      plan.count = across + 2L * std::max(rows, 1);
      break;
  }
  return plan;
}

// `plan` must be the one shade_plan made for this colour. With 4 entries a gradient is sampled at
// 0.125, 0.375, 0.625 and 0.875, so its end colours are approached but not met exactly.
Rgb shade_colour(const InkColor& colour, const ShadePlan& plan, long i) {
  if (colour.kind == ColorKind::rainbow) return rainbow_at(i, plan.count);
  if (colour.kind == ColorKind::gradient) {
    // Each entry takes the colour at its middle.
    return gradient_at(colour, (static_cast<double>(i) + 0.5) / static_cast<double>(plan.count));
  }
  return rgb_of(colour);
}

std::string ansi_background_escape(const InkColor& colour, ColorDepth depth) {
  // Without this return no colour would come out as black, the value rgb_of gives for it.
  if (colour.kind == ColorKind::none) return {};
  // The foreground's escape, turned: 3x to 4x, 9x to 10x, 38 to 48.
  std::string escape = ansi_colour_escape(colour, rgb_of(colour), depth);
  // Characters 0 and 1 are ESC and the bracket, so 2 is the first digit of the code. 31 becomes
  // 41, 91 becomes 101, and 38;5;196 becomes 48;5;196 with the rest untouched.
  if (escape[2] == '3') {
    escape[2] = '4';
  } else if (escape[2] == '9') {
    escape.replace(2, 1, "10");
  }
  return escape;
}

Rgb rainbow_at(long column, long width) {
  // A width of at least 1 avoids a division by zero, and the column is held inside it, so the
  // scaled hue stays in 0 to just under 4.5 and the default case below is sector 4.
  if (width < 1) width = 1;
  if (column < 0) column = 0;
  if (column >= width) column = width - 1;
  // Hue 0 (red) to 270 (violet) degrees, full saturation and value.
  double hue =
      double{kRainbowLastHue} * static_cast<double>(column) / static_cast<double>(width) / 60.0;
  // A sector is 60 degrees in which one channel is full, one is zero and the third rises or falls.
  // Column 30 of 90 gives 1.5: sector 1, up 128, down 127, so 127,255,0.
  int sector = static_cast<int>(hue);
  double f = hue - sector;
  int up = static_cast<int>(255 * f + 0.5);
  int down = 255 - up;
  switch (sector) {
    case 0:
      return {255, up, 0};
    case 1:
      return {down, 255, 0};
    case 2:
      return {0, 255, up};
    case 3:
      return {0, down, 255};
    default:
      return {up, 0, 255};
  }
}

// Adds to `out` without clearing it. `size` alone sets the end, so a zero byte is replaced like
// any other control character and does not stop the text.
void append_escaped(std::string& out, TextEncoding encoding, const char* text, size_t size) {
  const char* end = text + size;
  for (const char* p = text; p < end;) {
    unsigned char c = static_cast<unsigned char>(*p);
    // `p` moves by whole characters, so this sees only a character's first byte and never the
    // second byte of a pair.
    switch (c) {
      case '&':
        out += "&amp;";
        ++p;
        continue;
      case '<':
        out += "&lt;";
        ++p;
        continue;
      case '>':
        out += "&gt;";
        ++p;
        continue;
      case '"':
        out += "&quot;";
        ++p;
        continue;
      case '\'':
        // The numeric reference is known to XML and to every HTML, while the name &apos; is not
        // defined in HTML 4.
        out += "&#39;";
        ++p;
        continue;
      default:
        break;
    }
    if (c < 0x80) {
      // Carriage return counts among the refused controls; only tab and line feed pass.
      if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
        out += "\xEF\xBF\xBD";
      } else {
        out += static_cast<char>(c);
      }
      ++p;
      continue;
    }
    DecodedChar d = decode_char(encoding, p, end);
    if (d.valid && markup_can_hold(d.code_point)) {
      // Well-formed UTF-8 is copied byte for byte; any other encoding is written anew from its
      // code point.
      if (encoding == TextEncoding::utf8) {
        out.append(p, static_cast<size_t>(d.length));
      } else {
        put_utf8(out, d.code_point);
      }
    } else {
      out += "\xEF\xBF\xBD";
    }
    // The only step forward on this path, for refused characters too, so decode_char has to report
    // a length of at least 1 or the loop would not end.
    p += d.length;
  }
}

}  // namespace muntal
