// Made by muntal-lists from the program's tables (driver/lists.cc): do not
// edit; cmake --build build --target lists writes it again.

// The output forms, in the order of the program's table: name, help line,
// whether --color colours it, whether it is an image (its body held to the
// end), whether its lines are drawn apart.
export const kFormTable = [
  { name: "text", help: "the classic text rows (the default)", colour: false, image: false, linesApart: true },
  { name: "half", help: "half-height block characters, as --half", colour: false, image: false, linesApart: true },
  { name: "ansi", help: "text with ANSI colour escapes around the ink", colour: true, image: false, linesApart: true },
  { name: "html", help: "an HTML page, the banner in a <pre>", colour: true, image: false, linesApart: true },
  { name: "svg", help: "an SVG image, one unit per dot", colour: true, image: true, linesApart: true },
  { name: "braille", help: "braille patterns, 2x4 dots a character", colour: true, image: false, linesApart: true },
  { name: "quadrant", help: "quadrant blocks, 2x2 dots a character", colour: true, image: false, linesApart: true },
  { name: "sextant", help: "block sextants, 2x3 dots a character", colour: true, image: false, linesApart: true },
  { name: "irc", help: "text with mIRC colour codes around the ink", colour: true, image: false, linesApart: true },
  { name: "bbcode", help: "text with BBCode [color] tags around the ink", colour: true, image: false, linesApart: true },
  { name: "png", help: "a PNG image, --scale pixels per dot", colour: true, image: true, linesApart: false },
];

// The colour names of --color=NAME (and bright-NAME), black to white.
export const kColorNames = ["black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"];

// Their palette (the xterm one): the 8, then their bright forms.
export const kPalette = [
  [0, 0, 0],
  [205, 0, 0],
  [0, 205, 0],
  [205, 205, 0],
  [0, 0, 238],
  [205, 0, 205],
  [0, 205, 205],
  [229, 229, 229],
  [127, 127, 127],
  [255, 0, 0],
  [0, 255, 0],
  [255, 255, 0],
  [92, 92, 255],
  [255, 0, 255],
  [0, 255, 255],
  [255, 255, 255],
];

// The rainbow: hues from 0 (red) to this many degrees over the banner's width.
export const kRainbowLastHue = 270;

// The longest line the program reads: its line buffer of 8000 bytes holds
// the line, its line feed and a NUL, and a line that fills it is an error.
export const kLineLimit = 7997;
