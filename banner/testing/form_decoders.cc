// The output forms' decoders as one table.
#include "banner/testing/form_decoders.h"

#include "banner/testing/chat_decode.h"
#include "banner/testing/compact_decode.h"
#include "banner/testing/format_decode.h"
#include "banner/testing/png_decode.h"

namespace muntal {

namespace {

// Returns a string of its own, since the to_text pointer yields a std::string and not a view.
std::string as_is(std::string_view output) {
  return std::string(output);
}

std::vector<std::string> svg_dots(std::string_view svg) {
  return svg_picture(svg, '@');
}

// Besides the ink, this fixes the scale at png_picture's default of 4: a default argument is no
// part of a function's type, so png_picture itself would not fit the to_picture pointer.
std::vector<std::string> png_dots(std::string_view png) {
  return png_picture(png, '@');
}

// Text as the irc form writes it: its formatting codes as "?".
std::string irc_text(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // The set holds no zero byte, which would end the literal early. Each code becomes one
    // character, so the length stays the same: a, 0x02, b reads a?b.
    if (std::string_view("\x02\x03\x04\x0f\x11\x16\x1d\x1e\x1f").find(c) != std::string_view::npos)
      c = '?';
  }
  return out;
}

// The compact forms colour their cells as the ansi form does.
// clang-format off
constexpr FormDecoder FormDecoderTable[] = {
    {"text", DecodedAs::text, as_is, nullptr},
    {"half", DecodedAs::text, as_is, nullptr},
    {"ansi", DecodedAs::text, [](std::string_view s) { return strip_ansi(s); }, nullptr},
    {"html", DecodedAs::markup, [](std::string_view s) { return html_to_text(s); }, nullptr},
    {"svg", DecodedAs::picture, nullptr, svg_dots},
    {"braille", DecodedAs::compact, [](std::string_view s) { return braille_to_text(strip_ansi(s)); }, nullptr},
    {"quadrant", DecodedAs::compact, [](std::string_view s) { return quadrant_to_text(strip_ansi(s)); }, nullptr},
    {"sextant", DecodedAs::compact, [](std::string_view s) { return sextant_to_text(strip_ansi(s)); }, nullptr},
    {"irc", DecodedAs::text, irc_to_text, nullptr, irc_text},
    {"bbcode", DecodedAs::text, bbcode_to_text, nullptr},
    {"png", DecodedAs::dots, nullptr, png_dots},
};
// clang-format on

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run.
std::span<const FormDecoder> form_decoders() {
  return FormDecoderTable;
}

// Compares whole names, case included, so PNG finds nothing where png does. The pointer leads into
// the constant table and is not the caller's to free.
const FormDecoder* find_form_decoder(std::string_view name) {
  for (const FormDecoder& decoder : FormDecoderTable) {
    if (name == decoder.name) return &decoder;
  }
  return nullptr;
}

}  // namespace muntal
