// PNG decoding for tests, with libpng's simplified reading interface.
#include "banner/testing/png_decode.h"

#include <cstring>

#ifdef MUNTAL_HAVE_PNG
#include <png.h>
#endif

namespace muntal {

// Built without MUNTAL_HAVE_PNG, this returns the default pixels, so every input reads as not
// valid.
PngPixels decode_png([[maybe_unused]] std::string_view png) {
  PngPixels pixels;
#ifdef MUNTAL_HAVE_PNG
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return pixels;
  // Must be set between the two read calls and before the size is taken: libpng converts the image
  // to this format, and PNG_IMAGE_SIZE counts its 4 bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  pixels.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return pixels;
  }
  pixels.valid = true;
  pixels.width = image.width;
  pixels.height = image.height;
#endif
  return pixels;
}

std::vector<std::string> png_picture(std::string_view png, char ink, int scale) {
  const PngPixels pixels = decode_png(png);
  std::vector<std::string> rows;
  if (!pixels.valid || scale < 1) return rows;
  auto inked = [&](long x, long y) {
    const unsigned char* p = &pixels.rgba[static_cast<size_t>((y * pixels.width + x) * 4)];
    return p[3] != 0 && !(p[0] == 255 && p[1] == 255 && p[2] == 255);
  };
  // Only whole dots are read: at scale 4 and width 10, x takes 0 and 4, and the last two pixel
  // columns are ignored.
  for (long y = 0; y + scale <= pixels.height; y += scale) {
    std::string row;
    for (long x = 0; x + scale <= pixels.width; x += scale) {
      const bool first = inked(x, y);
      bool same = true;
      for (long dy = 0; dy < scale; ++dy) {
        for (long dx = 0; dx < scale; ++dx) same = same && inked(x + dx, y + dy) == first;
      }
      row += !same ? '?' : first ? ink : ' ';
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    // A blank row is kept as an empty string, so a row's index remains its place in the picture.
    rows.push_back(row);
  }
  return rows;
}

}  // namespace muntal
