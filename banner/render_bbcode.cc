// The BBCode form: text rows with [color=#rrggbb] tags around the ink, for
// pasting into a forum post or a chat that reads BBCode; a --background as
// [bgcolor=#rrggbb], which many boards read.
#include <cstdio>

#include "banner/styled_renderer.h"

namespace muntal {

namespace {

void start_colour(const InkColor&, const Rgb& rgb, std::string& out) {
  char tag[24];
  std::snprintf(tag, sizeof tag, "[color=#%02x%02x%02x]", rgb.red, rgb.green, rgb.blue);
  out += tag;
}

void start_background(const InkColor& colour, std::string& out) {
  const Rgb rgb = rgb_of(colour);
  char tag[28];
  std::snprintf(tag, sizeof tag, "[bgcolor=#%02x%02x%02x]", rgb.red, rgb.green, rgb.blue);
  out += tag;
}

void plain(const OptionState&, const char* data, size_t size, std::string& out) {
  out.append(data, size);
}

constexpr StyledMarkup kBbcodeMarkup = {
    start_colour, "[/color]", start_background, "[/bgcolor]", plain, "", ""};

}  // namespace

std::unique_ptr<Renderer> make_bbcode_renderer(const OptionState& options) {
  return make_styled_renderer(options, kBbcodeMarkup);
}

}  // namespace muntal
