// The names and values of the output forms and ink colours, as the long
// options give them ("--format=NAME", "--color=NAME"), and the helpers the
// coloured forms share: colours as 24-bit values, markup escaping.
#pragma once

#include <string>
#include <string_view>

#include "base/option_state.h"

namespace muntal {

// The good names, for messages and the help.
inline constexpr const char kOutputFormatNames[] = "text, half, ansi, html, svg";
inline constexpr const char kColorNames[] =
    "black, red, green, yellow, blue, magenta, cyan, white, bright-NAME of these, "
    "#rrggbb, rainbow, default";

// Sets `format` from a form's name; false for an unknown name (nothing set).
bool parse_output_format(std::string_view name, OutputFormat& format);

// Sets `color` from a colour's name, "#rrggbb", "rainbow" or "default" (none),
// all in any letter case; false for anything else (nothing set).
bool parse_color(std::string_view text, InkColor& color);

struct Rgb {
  int red, green, blue;
};

// The 24-bit value of a named or 24-bit colour (the xterm palette for the 8
// names and their bright forms).
Rgb rgb_of(const InkColor& color);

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
