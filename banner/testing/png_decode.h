// Test support: reads a PNG image of the png form back into its dots.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace muntal {

struct PngPixels {
  bool valid = false;
  long width = 0, height = 0;
  std::vector<unsigned char> rgba;  // 4 bytes a pixel, rows top down
};

// The image's pixels as RGBA, decoded by libpng; not valid when it is no PNG.
PngPixels decode_png(std::string_view png);

// The picture of the dots, one string per row of dots as svg_picture gives
// it (banner/testing/format_decode.h): a dot of `scale` by `scale` pixels as
// `ink` where they are neither white nor transparent, "?" where its pixels
// differ, blanks else; trailing blanks dropped. Empty when it is no PNG.
std::vector<std::string> png_picture(std::string_view png, char ink, int scale = 4);

}  // namespace muntal
