// The output forms as one table (OutputFormTable: name, help line, renderer,
// properties), which the option parser, the help, the renderer choice and the
// line workers all read; the ink colours' names ("--color=NAME"); and the
// helpers the coloured forms share: colours as 24-bit values, markup escaping.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/option_state.h"

namespace muntal {

class Renderer;
class Typeface;

// One output form. A new form is its renderer file (banner/render_NAME.cc,
// which the build finds by its name), one row of the forms' table in
// output_form.cc, its decoder (banner/testing/NAME_decode.cc and a row of
// banner/testing/form_decoders.cc) and the Korean of its help line and its
// entry in po/ko.po; the lists of forms elsewhere are made from the table
// (driver/lists.h) or read it. It takes the options of its run (colour,
// width, encoding, scale) as its renderer is made.
struct OutputForm {
  const char* name;  // as --format=NAME takes it
  const char* help;  // its line in --help
  // Its entry in the manual pages and the READMEs, a few sentences; a word in
  // backquotes (`--scale`) is set in bold. Translated as the help line is.
  const char* about;
  // The renderer, which reads `options` for the colour, width and encoding as
  // it writes.
  std::unique_ptr<Renderer> (*make_renderer)(const OptionState& options);
  // Lines may be drawn apart (by the line workers) and their bytes joined in
  // order: a block's bytes depend on nothing written before it, or the
  // renderer places a part drawn apart where its body has come to
  // (Renderer::write_part; the SVG form's rows).
  bool lines_apart;
  // The body is held until the end of the input (an image whose size is
  // known only then).
  bool holds_body;
  bool takes_colour;  // --color colours its ink
  // Draws blocks at half height when the settings ask for it (-banh,
  // --half); `always_half` forms draw every block at half height.
  bool honours_half;
  bool always_half;
  // Its dots are block or braille characters of UTF-8, which EUC-KR lacks.
  bool utf8_cells;
  // Its row's position in the table, which numbers the rows itself.
  OutputFormat format = OutputFormat::text;
};

// Whether lines drawn with `options` in `typeface` may be drawn apart: the
// form's lines_apart, and for the SVG form blocks that it keeps as their
// glyphs (the classic font's, with no gradient), which a drawer can draw
// before it knows the rows they will stand on.
bool draws_lines_apart(const OptionState& options, const Typeface& typeface);

// Every output form, the default (text) first, in the order the help lists them.
std::span<const OutputForm> output_forms();

// The form of `format`.
const OutputForm& output_form(OutputFormat format);

// The form named `name` (exactly), or null.
const OutputForm* find_output_form(std::string_view name);

// The forms' names, "text, half, ...", for messages.
std::string output_form_names();

// Whether the blocks laid out now with `options` are at half height: the form
// draws every block so, or honours the half-height setting and it is on.
bool lays_out_half(const OptionState& options);

// The good colour names, for messages and the help.
inline constexpr const char kColorNames[] =
    "black, red, green, yellow, blue, magenta, cyan, white, bright-NAME of these, "
    "#rrggbb, rainbow, default";

// The 8 colour names, black to white, as --color takes them (and with
// "bright-" before them).
std::span<const char* const> color_names();

// Sets `color` from a colour's name, "#rrggbb", "rainbow" or "default" (none),
// all in any letter case; false for anything else (nothing set).
bool parse_color(std::string_view text, InkColor& color);

struct Rgb {
  int red, green, blue;
};

// The 24-bit value of a named or 24-bit colour (the xterm palette for the 8
// names and their bright forms).
Rgb rgb_of(const InkColor& color);

// The xterm palette of the 8 colours and then their bright forms.
std::span<const Rgb> palette();

// The hue of the rainbow's last column, in degrees (its first is red, 0).
inline constexpr int kRainbowLastHue = 270;

// The SGR escape that starts `colour` (whose 24-bit value at this dot is
// `rgb`: a rainbow's changes) at `depth`: the 8 names and their bright forms
// as the 16 standard colours at every depth; any other colour as itself in
// 24 bits (and at automatic), else as the nearest colour of xterm's 256 (the
// 6x6x6 cube and the 24 greys) or of the 16.
std::string ansi_colour_escape(const InkColor& colour, const Rgb& rgb, ColorDepth depth);

// Where the cells of a block take their colours from a table of `count`:
// cell (r, column) takes entry column_step * (column - origin) + row_step * r,
// within the table. One colour has one entry; the rainbow one per column of
// the banner width; a gradient runs across the banner width or the block's
// (horizontal), down its rows (vertical), or both, an output row counting as
// two columns, as a character cell is twice as tall as it is wide (diagonal).
struct ShadePlan {
  long origin = 0;
  long column_step = 0;
  long row_step = 0;
  long count = 1;
  long index(long r, long column) const {
    const long i = column_step * (column - origin) + row_step * r;
    return i < 0 ? 0 : i >= count ? count - 1 : i;
  }
  bool operator==(const ShadePlan&) const = default;
};

// The plan for a block `width` columns wide and `rows` output rows tall,
// `pad` columns in; `banner_width` is the rainbow's width in columns.
ShadePlan shade_plan(const OptionState& options, long banner_width, long width, int rows, long pad);

// The colour of entry `i` of the plan's table.
Rgb shade_colour(const InkColor& colour, const ShadePlan& plan, long i);

// A gradient's colour `position` of the way along it (0 its first colour, 1
// its last), its colours evenly spaced.
Rgb gradient_at(const InkColor& gradient, double position);

// The SGR escape that gives blank and ink cells `colour` behind them at
// `depth` (ansi_colour_escape's choice, as a background), and the one that
// ends it; empty for no background colour.
std::string ansi_background_escape(const InkColor& colour, ColorDepth depth);
inline constexpr const char* kAnsiBackgroundStop = "\x1b[49m";

// The rainbow's colour at `column` of a banner `width` columns wide: hues
// from red to violet across the width.
Rgb rainbow_at(long column, long width);

// `size` bytes of text in `encoding` as markup text (HTML and XML, in UTF-8):
// &, <, >, " and ' as references; every character of the encoding as UTF-8
// (banner/text_decode.h); as U+FFFD a byte that is no character, every control
// character but tab and line feed (C1 included) and the noncharacters (U+FFFE,
// U+FFFF and their kin), none of which a page or an image may hold.
void append_escaped(std::string& out, TextEncoding encoding, const char* text, size_t size);

}  // namespace muntal
