// The IRC form: text rows with mIRC colour codes around the ink, for pasting
// into a chat. A colour starts with ^C and two digits (always two, so that an
// ink digit after it is not read as part of the number).
// The 8 colour names and their bright forms take mIRC's 16 colours; a 24-bit
// colour and the rainbow the nearest of its 99. The ink's colour ends with
// ^C99 (the default foreground), a --background with ^O.
#include <cstdio>

#include "banner/styled_renderer.h"

namespace muntal {

namespace {

// mIRC's colours 0-98.
constexpr int kIrcPalette[99] = {
    0xffffff, 0x000000, 0x00007f, 0x009300, 0xff0000, 0x7f0000, 0x9c009c, 0xfc7f00, 0xffff00,
    0x00fc00, 0x009393, 0x00ffff, 0x0000fc, 0xff00ff, 0x7f7f7f, 0xd2d2d2, 0x470000, 0x472100,
    0x474700, 0x324700, 0x004700, 0x00472c, 0x004747, 0x002747, 0x000047, 0x2e0047, 0x470047,
    0x47002a, 0x740000, 0x743a00, 0x747400, 0x517400, 0x007400, 0x007449, 0x007474, 0x004074,
    0x000074, 0x4b0074, 0x740074, 0x740045, 0xb50000, 0xb56300, 0xb5b500, 0x7db500, 0x00b500,
    0x00b571, 0x00b5b5, 0x0063b5, 0x0000b5, 0x7500b5, 0xb500b5, 0xb5006b, 0xff0000, 0xff8c00,
    0xffff00, 0xb2ff00, 0x00ff00, 0x00ffa0, 0x00ffff, 0x008cff, 0x0000ff, 0xa500ff, 0xff00ff,
    0xff0098, 0xff5959, 0xffb459, 0xffff71, 0xcfff60, 0x6fff6f, 0x65ffc9, 0x6dffff, 0x59b4ff,
    0x5959ff, 0xc459ff, 0xff66ff, 0xff59bc, 0xff9c9c, 0xffd39c, 0xffff9c, 0xe2ff9c, 0x9cff9c,
    0x9cffdb, 0x9cffff, 0x9cd3ff, 0x9c9cff, 0xdc9cff, 0xff9cff, 0xff94d3, 0x000000, 0x131313,
    0x282828, 0x363636, 0x4d4d4d, 0x656565, 0x818181, 0x9f9f9f, 0xbcbcbc, 0xe2e2e2, 0xffffff,
};

// The mIRC colour of each ANSI colour (black, red, ... white), and of each
// bright one.
constexpr int kNamedCodes[8] = {1, 5, 3, 7, 2, 6, 10, 15};
constexpr int kBrightCodes[8] = {14, 4, 9, 8, 12, 13, 11, 0};

int nearest_code(const Rgb& rgb) {
  int best = 0;
  long best_distance = -1;
  for (int code = 0; code < 99; ++code) {
    const long dr = (kIrcPalette[code] >> 16) - rgb.red;
    const long dg = (kIrcPalette[code] >> 8 & 0xff) - rgb.green;
    const long db = (kIrcPalette[code] & 0xff) - rgb.blue;
    const long distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = code;
      best_distance = distance;
    }
  }
  return best;
}

int code_of(const InkColor& colour, const Rgb& rgb) {
  if (colour.kind == ColorKind::named) return kNamedCodes[colour.index & 7];
  if (colour.kind == ColorKind::bright) return kBrightCodes[colour.index & 7];
  return nearest_code(rgb);
}

// A background with the default foreground (99), so that the ink's colour
// starts and ends within it.
void start_background(const InkColor& colour, std::string& out) {
  char escape[12];
  std::snprintf(escape, sizeof escape,
                "\x03"
                "99,%02d",
                code_of(colour, rgb_of(colour)));
  out += escape;
}

void start_colour(const InkColor& colour, const Rgb& rgb, std::string& out) {
  int code;
  if (colour.kind == ColorKind::named) {
    code = kNamedCodes[colour.index & 7];
  } else if (colour.kind == ColorKind::bright) {
    code = kBrightCodes[colour.index & 7];
  } else {
    code = nearest_code(rgb);
  }
  char escape[8];
  std::snprintf(escape, sizeof escape, "\x03%02d", code);
  out += escape;
}

// The formatting codes a chat client obeys (bold, colour, hex colour,
// monospace, reset, reverse, italic, strike, underline) are written as "?"
// in text passed through, so that the only ones are the form's.
void plain(const OptionState&, const char* data, size_t size, std::string& out) {
  for (size_t i = 0; i < size; ++i) {
    const char c = data[i];
    switch (c) {
      case 0x02:
      case 0x03:
      case 0x04:
      case 0x0F:
      case 0x11:
      case 0x16:
      case 0x1D:
      case 0x1E:
      case 0x1F:
        out += '?';
        break;
      default:
        out += c;
    }
  }
}

// The ink ends with the default foreground (^C99), which keeps a background
// in force; the background with ^O.
constexpr StyledMarkup kIrcMarkup = {start_colour,
                                     "\x03"
                                     "99",
                                     start_background,
                                     "\x0f",
                                     plain,
                                     "",
                                     ""};

}  // namespace

std::unique_ptr<Renderer> make_irc_renderer(const OptionState& options) {
  return make_styled_renderer(options, kIrcMarkup);
}

}  // namespace muntal
