// Tests of the effects on the dots: each effect on a small raster, and each
// through the banner in every output form, decoded back into dots and
// compared with the effect applied to the dots of the text form without it;
// two effects compose in their order; the text form's frame of characters.
#include "banner/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "banner/canvas.h"
#include "banner/output_form.h"
#include "banner/testing/compact_decode.h"
#include "banner/testing/form_decoders.h"
#include "banner/testing/format_decode.h"
#include "banner/testing/tokens.h"

namespace muntal {
namespace {

DotRaster raster_of(const std::vector<std::string>& picture) {
  DotRaster raster;
  int cols = 0;
  for (const std::string& row : picture) cols = std::max(cols, static_cast<int>(row.size()));
  raster.reset(static_cast<int>(picture.size()), cols);
  for (int r = 0; r < raster.rows; ++r) {
    const std::string& row = picture[static_cast<size_t>(r)];
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      if (row[static_cast<size_t>(c)] != ' ') raster.at(r, c) = kInkDot;
    }
  }
  return raster;
}

// The picture of `raster`: '@' for ink, trailing blanks and empty rows dropped.
std::vector<std::string> picture_of(const DotRaster& raster) {
  std::vector<std::string> rows;
  for (int r = 0; r < raster.rows; ++r) {
    std::string row;
    for (int c = 0; c < raster.cols; ++c) row += raster.at(r, c) != 0 ? '@' : ' ';
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

EffectStep step(EffectKind kind, int first = 0, int second = 0) {
  EffectStep s;
  s.kind = kind;
  s.first = static_cast<int8_t>(first);
  s.second = static_cast<int8_t>(second);
  return s;
}

TEST(Effects, EachChangesTheDotsAsItSays) {
  const std::vector<std::string> l = {"@  ", "@  ", "@@@"};  // an L, 3 x 3
  struct Case {
    const char* name;
    std::vector<EffectStep> steps;
    int padding;
    std::vector<std::string> from;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"border", {step(EffectKind::border)}, 0, l, {"@@@@@", "@@  @", "@@  @", "@@@@@", "@@@@@"}},
      {"border padding",
       {step(EffectKind::border, static_cast<int>(BorderStyle::single))},
       1,
       {"@"},
       {"@@@@@", "@   @", "@ @ @", "@   @", "@@@@@"}},
      {"rounded",
       {step(EffectKind::border, static_cast<int>(BorderStyle::rounded))},
       0,
       {"@"},
       {" @", "@@@", " @"}},
      {"heavy",
       {step(EffectKind::border, static_cast<int>(BorderStyle::heavy))},
       0,
       {" "},
       {"@@@@@", "@@@@@", "@@ @@", "@@@@@", "@@@@@"}},
      {"double",
       {step(EffectKind::border, static_cast<int>(BorderStyle::double_line))},
       0,
       {" "},
       {"@@@@@@@", "@     @", "@ @@@ @", "@ @ @ @", "@ @@@ @", "@     @", "@@@@@@@"}},
      {"dots",
       {step(EffectKind::border, static_cast<int>(BorderStyle::dots))},
       0,
       {" ", " ", " "},
       {"@ @", "", "@ @", "", "@ @"}},
      {"shadow", {step(EffectKind::shadow, 1, 1)}, 0, l, {"@", "@@", "@@@", " @@@"}},
      {"shadow up left", {step(EffectKind::shadow, -2, -1)}, 0, {"@"}, {"@", "  @"}},
      {"outline", {step(EffectKind::outline)}, 0, {"@@@", "@@@", "@@@"}, {"@@@", "@ @", "@@@"}},
      {"bold", {step(EffectKind::bold)}, 0, l, {"@@", "@@", "@@@@"}},
      {"flip", {step(EffectKind::flip)}, 0, l, {"@@@", "@", "@"}},
      {"flop", {step(EffectKind::flop)}, 0, l, {"  @", "  @", "@@@"}},
      {"rotate 90", {step(EffectKind::rotate, 1)}, 0, l, {"@@@", "@", "@"}},
      {"rotate 180", {step(EffectKind::rotate, 2)}, 0, l, {"@@@", "  @", "  @"}},
      {"rotate 270", {step(EffectKind::rotate, 3)}, 0, l, {"  @", "  @", "@@@"}},
      {"rotate 90 of a row", {step(EffectKind::rotate, 1)}, 0, {"@@ "}, {"@", "@"}},
      {"crop", {step(EffectKind::crop)}, 0, {"    ", " @  ", " @@ ", "    "}, {"@", "@@"}},
      {"crop of nothing", {step(EffectKind::crop)}, 0, {"  ", "  "}, {}},
      // Two effects in their order: mirrored then turned is not turned then
      // mirrored.
      {"flop then rotate",
       {step(EffectKind::flop), step(EffectKind::rotate, 1)},
       0,
       l,
       {"@", "@", "@@@"}},
      {"rotate then flop",
       {step(EffectKind::rotate, 1), step(EffectKind::flop)},
       0,
       l,
       {"@@@", "  @", "  @"}},
      {"shadow then border",
       {step(EffectKind::shadow, 1, 0), step(EffectKind::border)},
       0,
       {"@"},
       {"@@@@", "@@@@", "@@@@"}},
      {"border then crop",
       {step(EffectKind::border), step(EffectKind::crop)},
       0,
       {" "},
       {"@@@", "@ @", "@@@"}},
      {"outline then bold",
       {step(EffectKind::outline), step(EffectKind::bold)},
       0,
       {"@@@", "@@@", "@@@"},
       {"@@@@", "@@@@", "@@@@"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DotRaster raster = raster_of(c.from);
    for (const EffectStep& s : c.steps) apply_effect(s, c.padding, raster);
    EXPECT_EQ(picture_of(raster), c.want);
  }
}

TEST(Effects, ShadowDotsAreToldFromTheInk) {
  DotRaster raster = raster_of({"@"});
  apply_effect(step(EffectKind::shadow, 1, 0), 0, raster);
  ASSERT_EQ(raster.cols, 2);
  EXPECT_EQ(raster.at(0, 0), kInkDot);
  EXPECT_EQ(raster.at(0, 1), kShadowDot);
}

TEST(Effects, RasterWiderThanAGlyphIsCutIntoStrips) {
  DotRaster raster;
  raster.reset(2, kMaxGlyphWidth + 70);
  raster.at(0, 0) = kInkDot;
  raster.at(1, kMaxGlyphWidth + 69) = kInkDot;
  RasterTypeface face(raster);
  ASSERT_EQ(face.strips(), 2);
  EXPECT_EQ(face.height(), 2);
  EXPECT_EQ(face.shape(0).width, kMaxGlyphWidth);
  EXPECT_EQ(face.shape(1).width, 70);
  EXPECT_TRUE(face.shape(0).dot(0, 0));
  EXPECT_TRUE(face.shape(1).dot(1, 69));
  EXPECT_FALSE(face.shape(1).dot(0, 69));
}

using Settings = std::function<void(OptionState&)>;

std::string render(OutputFormat format, const Settings& setup) {
  OptionState options;
  options.text_encoding = TextEncoding::utf8;
  setup(options);
  options.output_format = format;
  std::string out_text, err_text;
  Output out(&out_text), err(&err_text);
  {
    Banner banner(options, out, err);
    banner.emit(syllable_token("han"));
    banner.emit(line_end_token());
    banner.emit(end_of_input_token());
  }
  out.flush();
  return out_text;
}

std::vector<std::string> text_rows(const std::string& text) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < text.size();) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) eol = text.size();
    rows.push_back(text.substr(at, eol - at));
    at = eol + 1;
  }
  return rows;
}

std::vector<std::string> trimmed(std::vector<std::string> rows) {
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// The dots of `output` in `format`, as a picture of '@' and blanks.
std::vector<std::string> decoded(OutputFormat format, const std::string& output) {
  switch (format) {
    case OutputFormat::text:
      return trimmed(text_rows(output));
    case OutputFormat::half:
      return half_picture(output, '@');
    case OutputFormat::ansi:
      return trimmed(text_rows(strip_ansi(output)));
    case OutputFormat::html:
      return trimmed(text_rows(html_to_text(output)));
    case OutputFormat::svg:
      return trimmed(svg_picture(output, '@'));
    case OutputFormat::braille:
      return braille_picture(output, '@');
    case OutputFormat::quadrant:
      return quadrant_picture(output, '@');
  }
  if (std::string_view(output_form(format).name) == "sextant") return sextant_picture(output, '@');
  // The other forms through their decoders (banner/testing/form_decoders.h).
  const FormDecoder* decoder = find_form_decoder(output_form(format).name);
  if (decoder == nullptr) return {};
  if (decoder->to_picture != nullptr) return trimmed(decoder->to_picture(output));
  return trimmed(text_rows(decoder->to_text(output)));
}

TEST(Effects, EveryFormDrawsEveryEffect) {
  // The dots of the syllable as the text form draws it, the whole block.
  const std::string plain = render(OutputFormat::text, [](OptionState&) {});
  std::vector<std::string> rows = text_rows(plain);
  rows.resize(kGlyphRows);
  const DotRaster dots = raster_of(rows);
  ASSERT_EQ(dots.cols, kGlyphColumns);

  struct Case {
    const char* name;
    std::vector<EffectStep> steps;
    int padding = 0;
  };
  const std::vector<Case> cases = {
      {"border then flip", {step(EffectKind::border), step(EffectKind::flip)}},
      {"heavy border, padding 2, then crop",
       {step(EffectKind::border, static_cast<int>(BorderStyle::heavy)), step(EffectKind::crop)},
       2},
      {"dotted border", {step(EffectKind::border, static_cast<int>(BorderStyle::dots))}},
      {"shadow", {step(EffectKind::shadow, 1, 1)}},
      {"shadow 3,-2", {step(EffectKind::shadow, 3, -2)}},
      {"outline", {step(EffectKind::outline)}},
      {"bold", {step(EffectKind::bold)}},
      {"flip", {step(EffectKind::flip)}},
      {"flop", {step(EffectKind::flop)}},
      {"rotate 90", {step(EffectKind::rotate, 1)}},
      {"rotate 180", {step(EffectKind::rotate, 2)}},
      {"rotate 270", {step(EffectKind::rotate, 3)}},
      {"crop", {step(EffectKind::crop)}},
      {"flop then rotate 90", {step(EffectKind::flop), step(EffectKind::rotate, 1)}},
      {"rotate 90 then flop", {step(EffectKind::rotate, 1), step(EffectKind::flop)}},
      {"shadow then outline", {step(EffectKind::shadow, 2, 0), step(EffectKind::outline)}},
  };
  for (const Case& c : cases) {
    DotRaster want = dots;
    for (const EffectStep& s : c.steps) apply_effect(s, c.padding, want);
    for (const OutputForm& form : output_forms()) {
      SCOPED_TRACE(std::string(c.name) + " in " + form.name);
      const std::string output = render(form.format, [&c](OptionState& o) {
        o.effect_count = static_cast<uint8_t>(c.steps.size());
        for (size_t i = 0; i < c.steps.size(); ++i) o.effects[i] = c.steps[i];
        o.border_padding = static_cast<uint8_t>(c.padding);
      });
      EXPECT_EQ(decoded(form.format, output), picture_of(want)) << output;
    }
  }
}

TEST(Effects, ColouredFormsKeepTheirColoursAndGradients) {
  // A gradient over the framed block in ansi at 256 colours: only 256-colour
  // escapes; HTML and SVG name the same 24-bit colours as each other.
  auto setup = [](OptionState& o) {
    parse_color("#ff5f6d:#ffc371", o.ink_color);
    o.color_depth = ColorDepth::colors256;
    o.effect_count = 2;
    o.effects[0] = step(EffectKind::border, static_cast<int>(BorderStyle::rounded));
    o.effects[1] = step(EffectKind::shadow, 1, 1);
  };
  const std::string ansi = render(OutputFormat::ansi, setup);
  EXPECT_EQ(ansi.find("\x1b[38;2;"), std::string::npos);
  EXPECT_NE(ansi.find("\x1b[38;5;"), std::string::npos);
  EXPECT_EQ(decoded(OutputFormat::ansi, ansi).size(), static_cast<size_t>(kGlyphRows + 3));
}

// The colour of every ink cell of the ANSI form (24-bit escapes) or of the
// page, in order: "#rrggbb", or empty for an uncoloured cell.
std::vector<std::string> ink_colours(const std::string& out, bool html) {
  std::vector<std::string> colours;
  std::string in_force;
  for (size_t i = 0; i < out.size(); ++i) {
    if (html && out.compare(i, 19, "<span style=\"color:") == 0) {
      in_force = out.substr(i + 19, 7);
      i = out.find('>', i);
    } else if (html && out.compare(i, 7, "</span>") == 0) {
      in_force.clear();
      i += 6;
    } else if (!html && out.compare(i, 6, "\x1b[38;2") == 0) {
      int r = 0, g = 0, b = 0;
      std::sscanf(out.c_str() + i, "\x1b[38;2;%d;%d;%dm", &r, &g, &b);
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02x%02x%02x", r, g, b);
      in_force = hex;
      i = out.find('m', i);
    } else if (!html && out[i] == '\x1b') {
      i = out.find('m', i);  // a background's escape: not the ink's colour
    } else if (out[i] == '@') {
      colours.push_back(in_force);
    }
  }
  return colours;
}

// Gradients and backgrounds lie over the dots the effects leave: a frame and
// a shadow take the ink's colour where they stand, a turned block takes the
// gradient along its new width and rows, and the background stands behind
// every row of the block the effects made. Every dot has the same colour in
// the ANSI form and in the page, each way and span of the gradient.
TEST(Effects, GradientsAndBackgroundsLieOverTheEffectsDots) {
  struct Case {
    const char* name;
    std::vector<EffectStep> steps;
  };
  const std::vector<Case> cases = {
      {"rounded border, shadow", {step(EffectKind::border, 2), step(EffectKind::shadow, 1, 1)}},
      {"rotate 90", {step(EffectKind::rotate, 1)}},
      {"flop, crop", {step(EffectKind::flop), step(EffectKind::crop)}},
      {"outline, bold", {step(EffectKind::outline), step(EffectKind::bold)}},
  };
  InkColor gradient;
  ASSERT_TRUE(parse_color("#ff5f6d:#ffc371:#2080ff", gradient));
  for (const Case& c : cases) {
    for (GradientDirection way : {GradientDirection::horizontal, GradientDirection::vertical,
                                  GradientDirection::diagonal}) {
      for (GradientSpan span : {GradientSpan::line, GradientSpan::block}) {
        for (bool background : {false, true}) {
          SCOPED_TRACE(std::string(c.name) + " way " + std::to_string(static_cast<int>(way)) +
                       " span " + std::to_string(static_cast<int>(span)) +
                       (background ? " on a background" : ""));
          Settings setup = [&](OptionState& o) {
            o.ink_color = gradient;
            o.gradient = way;
            o.gradient_per = span;
            o.align = Align::center;
            if (background) o.background = {ColorKind::rgb, 0, 0x10, 0x20, 0x30};
            o.effect_count = static_cast<uint8_t>(c.steps.size());
            for (size_t i = 0; i < c.steps.size(); ++i) o.effects[i] = c.steps[i];
          };
          const std::string ansi_out = render(OutputFormat::ansi, setup);
          const std::vector<std::string> ansi = ink_colours(ansi_out, false);
          EXPECT_EQ(ink_colours(render(OutputFormat::html, setup), true), ansi);
          EXPECT_EQ(std::find(ansi.begin(), ansi.end(), ""), ansi.end()) << "an uncoloured dot";
          // As many coloured cells as the effects leave dots.
          size_t dots = 0;
          for (const std::string& row : decoded(OutputFormat::ansi, ansi_out)) {
            dots += static_cast<size_t>(std::count(row.begin(), row.end(), '@'));
          }
          EXPECT_EQ(ansi.size(), dots);
          std::vector<std::string> distinct = ansi;
          std::sort(distinct.begin(), distinct.end());
          EXPECT_GT(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 2);
          if (!background) continue;
          // Every row of the block, the frame's and the shadow's included,
          // stands on the background from its first column to its last.
          // (a braille character holds four dot rows)
          int dot_rows = 0;
          for (OutputFormat format : {OutputFormat::ansi, OutputFormat::braille}) {
            const std::string out = render(format, setup);
            int rows = 0;
            for (const std::string& row : text_rows(out)) {
              if (row.empty()) continue;
              ++rows;
              const size_t start = row.find("\x1b[48;2;16;32;48m");
              ASSERT_NE(start, std::string::npos) << row;
              EXPECT_EQ(row.find_first_not_of(' '), start) << row;
              EXPECT_EQ(row.substr(row.size() - 5), "\x1b[49m") << row;
            }
            if (format == OutputFormat::ansi) {
              dot_rows = rows;
              EXPECT_GE(rows, static_cast<int>(decoded(format, out).size()));
            } else {
              EXPECT_EQ(rows, (dot_rows + 3) / 4);
            }
          }
          EXPECT_NE(render(OutputFormat::svg, setup).find("fill=\"#102030\""), std::string::npos);
        }
      }
    }
  }
}

// The colour of every ink cell of the ANSI form with its place: row, column
// and "#rrggbb" (empty: no colour), read from 24-bit escapes.
struct PlacedColour {
  int row;
  int column;
  std::string colour;
  bool operator==(const PlacedColour&) const = default;
};
std::vector<PlacedColour> placed_colours(const std::string& ansi) {
  std::vector<PlacedColour> placed;
  int row = 0, column = 0;
  std::string in_force;
  for (size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '\x1b') {
      const size_t m = ansi.find('m', i);
      int r = 0, g = 0, b = 0;
      if (std::sscanf(ansi.c_str() + i, "\x1b[38;2;%d;%d;%dm", &r, &g, &b) == 3) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", r, g, b);
        in_force = hex;
      } else if (ansi.compare(i, 5, "\x1b[39m") == 0) {
        in_force.clear();
      }
      i = m;
    } else if (ansi[i] == '\n') {
      ++row;
      column = 0;
    } else {
      if (ansi[i] != ' ') placed.push_back({row, column, in_force});
      ++column;
    }
  }
  return placed;
}

// A shadow and a frame in colours and a character of their own: every dot
// of the frame in its colour and of the shadow in its own, whatever effects
// came after them, in ANSI and HTML alike; the image paints each kind's
// dots over the ink's; a compact form's cell of ink stays the ink's; the
// text form draws the shadow in its character. The dots stay where they
// were in every form.
TEST(Effects, ShadowAndFrameInColoursAndCharactersOfTheirOwn) {
  const std::string plain = render(OutputFormat::text, [](OptionState&) {});
  std::vector<std::string> rows = text_rows(plain);
  rows.resize(kGlyphRows);
  const DotRaster dots = raster_of(rows);
  InkColor shadow_colour, frame_colour, gradient;
  ASSERT_TRUE(parse_color("#0000ff", shadow_colour));
  ASSERT_TRUE(parse_color("#f00", frame_colour));
  ASSERT_TRUE(parse_color("#00ff00:#00ffff", gradient));
  struct Case {
    const char* name;
    std::vector<EffectStep> steps;
  };
  const std::vector<Case> cases = {
      {"border, shadow", {step(EffectKind::border), step(EffectKind::shadow, 1, 1)}},
      {"shadow, border, rotate 90, flop",
       {step(EffectKind::shadow, 2, 1), step(EffectKind::border), step(EffectKind::rotate, 1),
        step(EffectKind::flop)}},
      {"border, shadow, outline, crop",
       {step(EffectKind::border, static_cast<int>(BorderStyle::heavy)),
        step(EffectKind::shadow, -1, 2), step(EffectKind::outline), step(EffectKind::crop)}},
  };
  for (const Case& c : cases) {
    DotRaster want = dots;
    for (const EffectStep& s : c.steps) apply_effect(s, 0, want);
    for (bool ink_coloured : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (ink_coloured ? ", ink in a gradient" : ""));
      Settings setup = [&](OptionState& o) {
        o.effect_count = static_cast<uint8_t>(c.steps.size());
        for (size_t i = 0; i < c.steps.size(); ++i) o.effects[i] = c.steps[i];
        o.shadow_color = shadow_colour;
        o.border_color = frame_colour;
        o.color_depth = ColorDepth::truecolor;
        if (ink_coloured) o.ink_color = gradient;
      };
      const std::string ansi = render(OutputFormat::ansi, setup);
      const std::vector<PlacedColour> placed = placed_colours(ansi);
      size_t shadow_dots = 0;
      for (const PlacedColour& dot : placed) {
        ASSERT_LT(dot.row, want.rows);
        ASSERT_LT(dot.column, want.cols);
        const uint8_t kind = want.at(dot.row, dot.column);
        ASSERT_NE(kind, 0) << "a cell drawn where there is no dot";
        shadow_dots += kind == kShadowDot;
        if (kind == kShadowDot) {
          EXPECT_EQ(dot.colour, "#0000ff");
        } else if (kind == kFrameDot) {
          EXPECT_EQ(dot.colour, "#ff0000");
        } else if (ink_coloured) {
          EXPECT_TRUE(dot.colour != "" && dot.colour != "#0000ff" && dot.colour != "#ff0000")
              << dot.colour;
        } else {
          EXPECT_EQ(dot.colour, "") << dot.row << "," << dot.column;
        }
      }
      EXPECT_GT(shadow_dots, 0u);
      EXPECT_EQ(decoded(OutputFormat::ansi, ansi), picture_of(want));
      // The page: the same colour in the same order.
      std::vector<std::string> from_ansi;
      for (const PlacedColour& dot : placed) from_ansi.push_back(dot.colour);
      EXPECT_EQ(ink_colours(render(OutputFormat::html, setup), true), from_ansi);
      // The image: the shadow's path holds its dots and nothing else.
      const std::string svg = render(OutputFormat::svg, setup);
      const std::string head = "<path fill=\"#0000ff\" d=\"";
      const size_t at = svg.find(head);
      ASSERT_NE(at, std::string::npos);
      const size_t end = svg.find('"', at + head.size());
      const std::vector<std::string> shadow = svg_picture(
          "<path d=\"" + svg.substr(at + head.size(), end - at - head.size()) + "\"/>", '@');
      DotRaster only_shadow;
      only_shadow.reset(want.rows, want.cols);
      for (int r = 0; r < want.rows; ++r) {
        for (int x = 0; x < want.cols; ++x) {
          if (want.at(r, x) == kShadowDot) only_shadow.at(r, x) = kInkDot;
        }
      }
      EXPECT_EQ(trimmed(shadow), picture_of(only_shadow));
      EXPECT_NE(svg.find("<path fill=\"#ff0000\" d=\"M"), std::string::npos);
      // Braille: the same dots; the frame's colour where a cell holds no ink.
      const std::string braille = render(OutputFormat::braille, setup);
      EXPECT_EQ(decoded(OutputFormat::braille, strip_ansi(braille)),
                decoded(OutputFormat::braille, render(OutputFormat::braille, [&](OptionState& o) {
                          o.effect_count = static_cast<uint8_t>(c.steps.size());
                          for (size_t i = 0; i < c.steps.size(); ++i) o.effects[i] = c.steps[i];
                        })));
      EXPECT_NE(braille.find("\x1b[38;2;255;0;0m"), std::string::npos);
    }
    // The text form: the shadow in its own character, the rest as before.
    const std::string text = render(OutputFormat::text, [&](OptionState& o) {
      o.effect_count = static_cast<uint8_t>(c.steps.size());
      for (size_t i = 0; i < c.steps.size(); ++i) o.effects[i] = c.steps[i];
      std::strcpy(o.shadow_ink, ".");
    });
    std::vector<std::string> picture = picture_of(want);
    for (int r = 0; r < static_cast<int>(picture.size()); ++r) {
      for (int x = 0; x < static_cast<int>(picture[static_cast<size_t>(r)].size()); ++x) {
        if (want.at(r, x) == kShadowDot)
          picture[static_cast<size_t>(r)][static_cast<size_t>(x)] = '.';
      }
    }
    EXPECT_EQ(trimmed(text_rows(text)), picture);
    // The coloured forms of characters draw it too, the page and ANSI alike.
    Settings dotted = [&](OptionState& o) {
      o.effect_count = static_cast<uint8_t>(c.steps.size());
      for (size_t i = 0; i < c.steps.size(); ++i) o.effects[i] = c.steps[i];
      std::strcpy(o.shadow_ink, ".");
      parse_color("#00ff00", o.ink_color);
    };
    EXPECT_EQ(trimmed(text_rows(strip_ansi(render(OutputFormat::ansi, dotted)))), picture);
    EXPECT_EQ(trimmed(text_rows(html_to_text(render(OutputFormat::html, dotted)))), picture);
  }
  // A shadow's character of two columns under an ink of one is not taken,
  // nor one equal to the ink: the shadow stays in the ink.
  for (const char* wide : {"\xED\x95\x9C", "@"}) {
    const std::string text = render(OutputFormat::text, [&](OptionState& o) {
      o.effect_count = 1;
      o.effects[0] = step(EffectKind::shadow, 1, 1);
      std::strcpy(o.shadow_ink, wide);
    });
    DotRaster want = dots;
    apply_effect(step(EffectKind::shadow, 1, 1), 0, want);
    EXPECT_EQ(trimmed(text_rows(text)), picture_of(want));
  }
}

// The image's gradients read back: for each linearGradient, its line and
// stops, and the dots of the path drawn with it; each dot's colour is the
// gradient's at the dot's middle, projected onto the line.
std::map<std::pair<int, int>, Rgb> svg_gradient_colours(const std::string& svg) {
  std::map<std::pair<int, int>, Rgb> colours;
  auto number = [](const std::string& element, const char* name) {
    const std::string key = std::string(" ") + name + "=\"";
    const size_t at = element.find(key);
    return at == std::string::npos ? 0.0 : std::strtod(element.c_str() + at + key.size(), nullptr);
  };
  for (size_t at = svg.find("<linearGradient id=\"g"); at != std::string::npos;
       at = svg.find("<linearGradient id=\"g", at + 1)) {
    const size_t end = svg.find("</linearGradient>", at);
    const std::string element = svg.substr(at, end - at);
    const double x1 = number(element, "x1"), y1 = number(element, "y1");
    const double x2 = number(element, "x2"), y2 = number(element, "y2");
    InkColor gradient{ColorKind::gradient};
    for (size_t stop = element.find("stop-color=\"#"); stop != std::string::npos;
         stop = element.find("stop-color=\"#", stop + 1)) {
      unsigned r = 0, g = 0, b = 0;
      std::sscanf(element.c_str() + stop + 13, "%02x%02x%02x", &r, &g, &b);
      gradient.stops[gradient.stop_count++] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                               static_cast<uint8_t>(b)};
    }
    const size_t d = svg.find(" d=\"", end) + 4;
    const std::vector<std::string> dots =
        svg_picture("<path d=\"" + svg.substr(d, svg.find('"', d) - d) + "\"/>", '@');
    const double dx = x2 - x1, dy = y2 - y1, length = dx * dx + dy * dy;
    for (int y = 0; y < static_cast<int>(dots.size()); ++y) {
      for (int x = 0; x < static_cast<int>(dots[static_cast<size_t>(y)].size()); ++x) {
        if (dots[static_cast<size_t>(y)][static_cast<size_t>(x)] != '@') continue;
        const double t = ((x + 0.5 - x1) * dx + (y + 0.5 - y1) * dy) / length;
        colours[{y, x}] = gradient_at(gradient, t);
      }
    }
  }
  return colours;
}

// A gradient over a framed, shadowed or turned block: every dot of the image
// has the colour the ANSI form gives the same dot (but for the half entry of
// rounding at the ends of the gradient's line), each way and span.
TEST(Effects, ImageGivesEachDotTheColourOfTheAnsiForm) {
  InkColor gradient;
  ASSERT_TRUE(parse_color("#ff5f6d:#ffc371:#2080ff", gradient));
  const std::vector<std::vector<EffectStep>> steps = {
      {step(EffectKind::border, 2), step(EffectKind::shadow, 1, 1)},
      {step(EffectKind::rotate, 1), step(EffectKind::border)},
  };
  for (const std::vector<EffectStep>& effects : steps) {
    for (GradientDirection way : {GradientDirection::horizontal, GradientDirection::vertical,
                                  GradientDirection::diagonal}) {
      for (GradientSpan span : {GradientSpan::line, GradientSpan::block}) {
        SCOPED_TRACE("effects " + std::to_string(effects.size()) + " way " +
                     std::to_string(static_cast<int>(way)) + " span " +
                     std::to_string(static_cast<int>(span)));
        Settings setup = [&](OptionState& o) {
          o.ink_color = gradient;
          o.gradient = way;
          o.gradient_per = span;
          o.color_depth = ColorDepth::truecolor;
          o.effect_count = static_cast<uint8_t>(effects.size());
          for (size_t i = 0; i < effects.size(); ++i) o.effects[i] = effects[i];
        };
        const std::vector<PlacedColour> ansi = placed_colours(render(OutputFormat::ansi, setup));
        const std::map<std::pair<int, int>, Rgb> svg =
            svg_gradient_colours(render(OutputFormat::svg, setup));
        ASSERT_EQ(svg.size(), ansi.size());
        int far = 0;
        for (const PlacedColour& dot : ansi) {
          const auto found = svg.find({dot.row, dot.column});
          ASSERT_NE(found, svg.end()) << dot.row << "," << dot.column;
          unsigned r = 0, g = 0, b = 0;
          std::sscanf(dot.colour.c_str(), "#%02x%02x%02x", &r, &g, &b);
          const Rgb& want = found->second;
          const int off = std::max({std::abs(want.red - static_cast<int>(r)),
                                    std::abs(want.green - static_cast<int>(g)),
                                    std::abs(want.blue - static_cast<int>(b))});
          far += off > 1;
          EXPECT_LE(off, 4) << dot.row << "," << dot.column << " " << dot.colour;
        }
        // Only dots past the ends of the gradient's line differ at all.
        EXPECT_LT(far * 10, static_cast<int>(ansi.size()));
      }
    }
  }
}

// At half height a cell of two dots takes the ink's colour if either dot is
// ink, else the frame's, else the shadow's.
TEST(Effects, HalfHeightCellsTakeTheColourOfTheirDots) {
  const std::string plain = render(OutputFormat::text, [](OptionState&) {});
  std::vector<std::string> rows = text_rows(plain);
  rows.resize(kGlyphRows);
  DotRaster want = raster_of(rows);
  apply_effect(step(EffectKind::border), 0, want);
  apply_effect(step(EffectKind::shadow, 1, 1), 0, want);
  const std::string ansi = render(OutputFormat::ansi, [](OptionState& o) {
    o.half_height = 1;
    o.effect_count = 2;
    o.effects[0] = step(EffectKind::border);
    o.effects[1] = step(EffectKind::shadow, 1, 1);
    parse_color("#0000ff", o.shadow_color);
    parse_color("#ff0000", o.border_color);
    o.color_depth = ColorDepth::truecolor;
  });
  int row = 0, column = 0, checked = 0;
  std::string in_force;
  for (size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '\x1b') {
      int r = 0, g = 0, b = 0;
      if (std::sscanf(ansi.c_str() + i, "\x1b[38;2;%d;%d;%dm", &r, &g, &b) == 3) {
        in_force = r != 0 ? "frame" : "shadow";
      } else {
        in_force.clear();
      }
      i = ansi.find('m', i);
    } else if (ansi[i] == '\n') {
      ++row;
      column = 0;
    } else if (ansi[i] == ' ') {
      ++column;
    } else {
      ASSERT_EQ(ansi.compare(i, 2, "\xE2\x96"), 0);
      i += 2;
      const uint8_t upper = want.ink(2 * row, column) ? want.at(2 * row, column) : 0;
      const uint8_t lower = want.ink(2 * row + 1, column) ? want.at(2 * row + 1, column) : 0;
      const std::string expected = upper == kInkDot || lower == kInkDot       ? ""
                                   : upper == kFrameDot || lower == kFrameDot ? "frame"
                                                                              : "shadow";
      EXPECT_EQ(in_force, expected) << row << "," << column;
      ++checked;
      ++column;
    }
  }
  EXPECT_GT(checked, 20);
}

TEST(Effects, TextFormFrameIsDrawnInCharactersWhenGivenLast) {
  const std::string plain = render(OutputFormat::text, [](OptionState&) {});
  std::vector<std::string> rows = text_rows(plain);
  rows.resize(kGlyphRows);
  struct Case {
    BorderStyle style;
    TextEncoding encoding;
    const char* corner;  // top left
    const char* across;
    const char* down;
  };
  const Case cases[] = {
      {BorderStyle::single, TextEncoding::utf8, "\u250C", "\u2500", "\u2502"},
      {BorderStyle::rounded, TextEncoding::utf8, "\u256D", "\u2500", "\u2502"},
      {BorderStyle::double_line, TextEncoding::utf8, "\u2554", "\u2550", "\u2551"},
      {BorderStyle::heavy, TextEncoding::utf8, "\u250F", "\u2501", "\u2503"},
      {BorderStyle::ascii, TextEncoding::utf8, "+", "-", "|"},
      {BorderStyle::rounded, TextEncoding::sjis, "+", "-", "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.corner);
    const std::string framed = render(OutputFormat::text, [&c](OptionState& o) {
      o.text_encoding = c.encoding;
      o.effect_count = 1;
      o.effects[0] = step(EffectKind::border, static_cast<int>(c.style));
      o.border_padding = 1;
    });
    std::vector<std::string> lines = text_rows(framed);
    ASSERT_GE(lines.size(), static_cast<size_t>(kGlyphRows + 4));
    std::string across;
    for (int i = 0; i < kGlyphColumns + 2; ++i) across += c.across;
    std::string top = c.corner;
    top.append(across);
    EXPECT_EQ(lines[0].substr(0, top.size()), top);
    auto between = [&c](const std::string& inside) {
      std::string line = c.down;
      line.append(inside);
      line.append(c.down);
      return line;
    };
    EXPECT_EQ(lines[1], between(std::string(kGlyphColumns + 2, ' ')));
    for (int r = 0; r < kGlyphRows; ++r) {
      std::string inside = " ";
      inside.append(rows[static_cast<size_t>(r)]);
      inside.append(" ");
      EXPECT_EQ(lines[static_cast<size_t>(r + 2)], between(inside));
    }
    // The padding, the bottom of the frame, and the empty line under the
    // block outside the frame, as under a block without one.
    EXPECT_EQ(lines[kGlyphRows + 2], between(std::string(kGlyphColumns + 2, ' ')));
    ASSERT_GE(lines.size(), static_cast<size_t>(kGlyphRows + 5));
    EXPECT_NE(lines[kGlyphRows + 3].find(across), std::string::npos) << lines[kGlyphRows + 3];
    EXPECT_NE(lines[kGlyphRows + 3].rfind(c.down, 0), 0u) << lines[kGlyphRows + 3];
    EXPECT_EQ(lines[kGlyphRows + 4], "");
  }
  // Given before another effect, the frame is dots.
  const std::string dotted = render(OutputFormat::text, [](OptionState& o) {
    o.effect_count = 2;
    o.effects[0] = step(EffectKind::border);
    o.effects[1] = step(EffectKind::flop);
  });
  EXPECT_EQ(text_rows(dotted)[0], std::string(kGlyphColumns + 2, '@'));
}

// Plain text that stood together stays together after the dots; text that
// stood apart is kept apart by one blank.
TEST(Effects, PlainTextAfterTheDotsKeepsItsWords) {
  auto drawn = [](const std::vector<const char*>& plains) {
    OptionState options;
    options.effect_count = 1;
    options.effects[0] = step(EffectKind::flop);
    std::string out_text, err_text;
    Output out(&out_text), err(&err_text);
    {
      Banner banner(options, out, err);
      banner.emit(syllable_token("han"));
      for (const char* p : plains) banner.emit(plain_token(p));
      banner.emit(line_end_token());
      banner.emit(end_of_input_token());
    }
    out.flush();
    return text_rows(out_text)[kGlyphRows - 1];
  };
  const std::string together = drawn({"\xA1x", "\xA1y"});
  EXPECT_EQ(together.substr(together.size() - 4), "\xA1x\xA1y") << together;
  const std::string apart = drawn({"\xA1x", " ", "\xA1y"});
  EXPECT_EQ(apart.substr(apart.size() - 5), "\xA1x \xA1y") << apart;
}

TEST(Effects, NoEffectLeavesTheBytesAsTheyWere) {
  // The stage is not made without an effect: the classic bytes are the
  // renderer's own, for every form.
  for (const OutputForm& form : output_forms()) {
    SCOPED_TRACE(form.name);
    OptionState options;
    options.text_encoding = TextEncoding::utf8;
    options.output_format = form.format;
    EXPECT_FALSE(DotStage::wanted(options));
  }
}

}  // namespace
}  // namespace muntal
