// The settings record shared by every layer: what the options set, and the
// typed setters through which the classic keywords and the long options both
// set it. The state of a run (line counter, scanner stretch) is kept apart, in
// base/run_state.h. A leaf header: it includes nothing of scanner/ or banner/,
// so that all of them can read it.
#pragma once

#include <cstdint>

namespace muntal {

// How inline option lines are handled: dropped, dropped when their keyword is
// a listed one and passed through otherwise, or all passed through.
enum class OptionLineMode : int16_t { drop = 0, drop_listed = 1, pass_all = 2 };

// How the text is read: Shift JIS (the classic reading), UTF-8 or EUC-KR.
enum class TextEncoding : uint8_t { sjis = 0, utf8 = 1, euc_kr = 2 };

// Where each block stands within the banner width.
enum class Align : uint8_t { left = 0, center = 1, right = 2 };

// How the banner is written: the position of its row in the forms' table
// (banner/output_form.h), where the names and renderers are. The forms that
// code names are named here (the table checks that each is at its row); any
// other form is its row's position alone.
enum class OutputFormat : uint8_t {
  text = 0,
  half = 1,
  ansi = 2,
  html = 3,
  svg = 4,
  braille = 5,
  quadrant = 6,
};

// The colour of the ink in the coloured forms: none (the default colour), one
// of the 8 ANSI colours (index 0-7: black, red, green, yellow, blue, magenta,
// cyan, white) or its bright form, a 24-bit colour, hues shaded across the
// columns, or a gradient through two or more colours.
enum class ColorKind : uint8_t {
  none = 0,
  named = 1,
  bright = 2,
  rgb = 3,
  rainbow = 4,
  gradient = 5
};
inline constexpr int kMaxGradientStops = 8;
struct ColorStop {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const ColorStop&) const = default;
};
struct InkColor {
  ColorKind kind = ColorKind::none;
  uint8_t index = 0;                     // named, bright
  uint8_t red = 0, green = 0, blue = 0;  // rgb
  // gradient: the colours it passes through, evenly spaced
  uint8_t stop_count = 0;
  ColorStop stops[kMaxGradientStops] = {};
  bool operator==(const InkColor&) const = default;
};

// Which way a gradient runs over the dots, and over what: each banner line
// (its width and its rows) or each block's own width.
enum class GradientDirection : uint8_t { horizontal = 0, vertical = 1, diagonal = 2 };
enum class GradientSpan : uint8_t { line = 0, block = 1 };

// How many colours the ANSI escapes may name: as many as the terminal shows
// (automatic: the environment's, else 24-bit), the 16 standard ones, the 256
// of xterm's palette, or any 24-bit colour.
enum class ColorDepth : uint8_t { automatic = 0, colors16 = 1, colors256 = 2, truecolor = 3 };

// What is done to the dots of each banner line, in the order the options
// were given: a frame, a shadow, the outline or a bolder stroke of the ink,
// the turns, and cutting the blank margins off.
enum class EffectKind : uint8_t {
  border = 0,
  shadow = 1,
  outline = 2,
  bold = 3,
  flip = 4,    // upside down
  flop = 5,    // mirrored
  rotate = 6,  // a quarter turn right `first` times
  crop = 7,
};
// The frame's lines: dots in the dot forms, these box-drawing characters in
// the text form (dots: dots in every form).
enum class BorderStyle : uint8_t {
  single = 0,
  double_line = 1,
  rounded = 2,
  heavy = 3,
  ascii = 4,
  dots = 5
};
struct EffectStep {
  EffectKind kind = EffectKind::border;
  int8_t first = 0;   // border: its style; shadow: across; rotate: quarter turns
  int8_t second = 0;  // shadow: down
};
inline constexpr int kMaxEffects = 16;
inline constexpr int kMaxBorderPadding = 16;
inline constexpr int kMaxShadowOffset = 16;
// How a line is set: across (the default), or as a column read top to
// bottom, Latin letters and digits turned a quarter right, or all upright.
enum class Setting : uint8_t { horizontal = 0, vertical = 1, vertical_upright = 2 };

// Banner widths the options accept, in columns, and the default.
inline constexpr int kMinBannerWidth = 14;
inline constexpr int kMaxBannerWidth = 256;
inline constexpr int kDefaultBannerWidth = 80;
// Columns at the right end of the banner width that no item may end in: a
// block is printed when its next item would end past the width less these.
inline constexpr int kBannerFitMargin = 2;

// How characters follow one another in a block: each in a cell as wide as the
// font's widest syllable (the classic layout), or each as wide as itself with
// one blank column between; `font_default` is the font's own choice (cells
// for the classic font, proportional for the others).
// A FIGlet font also smushes: `smush` by its rules (universal smushing when
// it has none), `overlap` by universal smushing; other fonts take both as
// proportional. With a FIGlet font `cell` is full width and `proportional`
// is fitting (kerning).
enum class Spacing : uint8_t {
  font_default = 0,
  cell = 1,
  proportional = 2,
  smush = 3,
  overlap = 4
};
// Where a block ends when the width runs out: before the character that does
// not fit (the classic rule), or before the word; `font_default` as above
// (characters for the classic font, words for the others).
enum class Wrap : uint8_t { font_default = 0, character = 1, word = 2 };

// Pixels per dot of the image forms that --scale accepts, and the default.
inline constexpr int kMinImageScale = 1;
inline constexpr int kMaxImageScale = 64;
inline constexpr int kDefaultImageScale = 4;
// The letter spacing and line gap the options take, in dots and rows.
inline constexpr int kMaxLetterSpacing = 256;
inline constexpr int kMaxLineGap = 256;

// Capacity of a word parameter (a marker text): 19 characters and a NUL.
inline constexpr int kWordFieldSize = 20;

// Settings. Flags hold 0 or 1. Fields marked "stored only"
// are set by their keyword and read by nothing in this program; the option set
// is shared with the other YM-Roman tools, so every keyword is accepted.
struct OptionState {
  uint8_t transliterate = 1;  // ordinary lines are drawn (1) or passed through (0)
  uint8_t trans_copy = 1;     // stored only
  OptionLineMode option_line_mode = OptionLineMode::drop;
  char delim_char = '-';
  char jamo_mark_char = '*';
  uint8_t capitals = 1;
  char ym_on_marker[kWordFieldSize] = "]";
  char ym_off_marker[kWordFieldSize] = "[";
  uint8_t archaic_letters = 0;
  uint8_t delim_changed = 0;      // stored only
  uint8_t jamo_mark_changed = 0;  // stored only
  uint8_t capitals_changed = 0;   // stored only
  uint8_t ym_on_changed = 0;      // stored only
  uint8_t ym_off_changed = 0;     // stored only
  uint8_t archaic_changed = 0;    // stored only
  uint8_t norm = 0;               // stored only
  uint8_t vvoice = 0;             // stored only
  uint8_t dosv = 0;               // stored only
  uint8_t ks_code_chosen = 0;     // stored only
  uint8_t kw = 0;
  uint8_t jh = 0;
  uint8_t ks_marker_chosen = 0;  // stored only
  uint8_t an = 0;
  uint8_t kh = 0;
  uint8_t vtrig = 0;                        // stored only
  char ks_on_marker[kWordFieldSize] = "";   // stored only
  char ks_off_marker[kWordFieldSize] = "";  // stored only
  uint8_t ks_on_changed = 0;                // stored only
  uint8_t ks_off_changed = 0;               // stored only
  uint8_t jnew = 0;                         // stored only
  uint8_t dump = 0;                         // stored only
  uint8_t quiet = 0;                        // no notes from the KS reconciliation
  uint8_t output_enabled = 1;               // 0: nothing reaches standard output
  char banner_char = '@';                   // the ink dot
  // Columns, kMinBannerWidth .. kMaxBannerWidth.
  int16_t banner_width = kDefaultBannerWidth;
  uint8_t debug1 = 0;  // line total at the end
  uint8_t debug2 = 0;  // token trace
  uint8_t debug3 = 0;  // echo of word parameters
  uint8_t debug4 = 0;  // nothing
  uint8_t debug5 = 0;  // syllable parser trace

  // Settings beyond the classic set; the defaults keep the classic behaviour.
  TextEncoding text_encoding = TextEncoding::sjis;
  uint8_t half_height = 0;  // 1: two dot rows per output row
  // The ink as one whole UTF-8 character, drawn under TextEncoding::utf8, or
  // as a pair of EUC-KR bytes (0xA1-0xFE each), drawn under
  // TextEncoding::euc_kr (banner_char is drawn otherwise): "banc" sets both
  // from its parameter.
  char banner_ink[5] = "@";
  Align align = Align::left;  // each block within the banner width
  OutputFormat output_format = OutputFormat::text;
  InkColor ink_color;
  ColorDepth color_depth = ColorDepth::automatic;  // of the ANSI escapes
  // The colour of the blank dots of each block: none for the form's own (the
  // terminal's, the page's; white in an image); `background_none` for no
  // background at all (a transparent image).
  InkColor background;
  uint8_t background_none = 0;
  GradientDirection gradient = GradientDirection::horizontal;
  GradientSpan gradient_per = GradientSpan::line;
  uint8_t html_fragment = 0;  // 1: the HTML form is a fragment, not a whole page
  // 1: a romanized syllable outside the 2350 of KS X 1001 is drawn with its
  // glyph like any other modern syllable ("modern"); 0: as its spelling.
  uint8_t all_syllables = 0;
  Spacing spacing = Spacing::font_default;
  Wrap wrap = Wrap::font_default;
  // Dots added between two characters of a shaped font (negative: taken
  // away, never more than a character's advance less one).
  int16_t letter_spacing = 0;
  // Blank rows between two banner lines; -1: the form's own (one empty
  // line in the text forms).
  int16_t line_gap = -1;
  // The effects on the dots, in order, and the blank dots between a border
  // and what it frames.
  uint8_t effect_count = 0;
  EffectStep effects[kMaxEffects] = {};
  uint8_t border_padding = 0;
  // The colours of a shadow's dots and of a frame's in the coloured forms
  // (none: the ink's), and the character of a shadow's dots in the forms of
  // characters (empty: the ink).
  InkColor shadow_color;
  InkColor border_color;
  char shadow_ink[5] = "";
  Setting setting = Setting::horizontal;
  // 0: every input line is text to draw, also one that begins with "//"
  // ("--no-option-lines"); 1: such a line is an option line.
  uint8_t option_lines = 1;
  // Pixels per dot of the image forms (svg, png).
  uint8_t image_scale = kDefaultImageScale;
  // 1 once an option chose the reading (set_text_encoding); the locale's
  // reading is taken without it.
  uint8_t encoding_chosen = 0;
};

// The typed setters. Each checks its value against what the setting allows
// and reports a refusal to its caller, which words the message: the classic
// keywords and the long options speak differently.

// Sets the banner width; false, and nothing changed, when `width` is outside
// kMinBannerWidth .. kMaxBannerWidth.
bool set_banner_width(OptionState& state, int width);

// The ink from the first character of `text`: its first byte is the ink of
// the Shift JIS reading; the whole UTF-8 character there, when it is one, is
// the ink under TextEncoding::utf8, and a pair of bytes 0xA1-0xFE, when it
// is one, the ink under TextEncoding::euc_kr (else the byte). False, and
// nothing changed, for an empty text.
bool set_banner_ink(OptionState& state, const char* text);

// Whether `text` begins with a pair of bytes 0xA1-0xFE: one character of
// KS X 1001 in EUC-KR.
bool is_euc_kr_pair(const char* text);

void set_text_encoding(OptionState& state, TextEncoding encoding);
void set_half_height(OptionState& state, bool half);
// Whether a romanized syllable may be any modern syllable, or only one of
// the 2350 of KS X 1001.
void set_all_syllables(OptionState& state, bool all);

}  // namespace muntal
