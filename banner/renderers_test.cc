// Tests of the output forms: each form is decoded back into text and compared
// with the text renderer on the same tokens (the same dots in the same places,
// the same plain text in the same columns), for syllables, letters, symbols,
// markup characters, wide characters, the width limit and the alignment. The
// compact forms (braille, quadrant) lay glyphs out in their own cells, so
// they are compared glyph by glyph and text by text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "banner/canvas.h"
#include "banner/char_width.h"
#include "banner/font.h"
#include "banner/output_form.h"
#include "banner/renderer.h"
#include "banner/testing/banner_decode.h"
#include "banner/testing/compact_decode.h"
#include "banner/testing/form_decoders.h"
#include "banner/testing/format_decode.h"
#include "banner/testing/png_decode.h"
#include "banner/testing/tokens.h"
#include "base/text.h"

namespace muntal {
namespace {

using Settings = std::function<void(OptionState&)>;
using Draw = std::function<void(Banner&)>;

// The format of the form named `name`, which has no name in OutputFormat.
OutputFormat format_named(const char* name) {
  const OutputForm* form = find_output_form(name);
  EXPECT_NE(form, nullptr) << name;
  return form != nullptr ? form->format : OutputFormat::text;
}

std::string render(OutputFormat format, const Settings& setup, const Draw& draw) {
  OptionState options;
  setup(options);
  options.output_format = format;
  std::string out_text, err_text;
  Output out(&out_text), err(&err_text);
  Banner banner(options, out, err);
  draw(banner);
  banner.emit(end_of_input_token());
  out.flush();
  return out_text;
}

// The text as a page or an image can hold it, read in the encoding the
// settings choose: control characters and bytes that are no character as
// U+FFFD. The block characters of half height are UTF-8 in every encoding.
std::string as_markup_text(const std::string& text, const Settings& setup) {
  OptionState options;
  setup(options);
  std::string escaped;
  size_t at = 0;
  while (at < text.size()) {
    size_t block = text.find("\xE2\x96", at);
    while (block != std::string::npos && block + 2 < text.size() &&
           std::string_view("\x80\x84\x88").find(text[block + 2]) == std::string_view::npos) {
      block = text.find("\xE2\x96", block + 1);
    }
    size_t stop = block == std::string::npos ? text.size() : block;
    append_escaped(escaped, options.text_encoding, text.data() + at, stop - at);
    if (stop == text.size()) break;
    escaped.append(text, stop, 3);
    at = stop + 3;
  }
  return unescape_markup(escaped);
}

std::vector<std::string> without_trailing_empty_rows(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

struct Case {
  const char* name;
  Settings setup;
  Draw draw;
};

void plain(Banner& b, const char* s) {
  b.emit(plain_token(s));
}
void syllable(Banner& b, const char* s) {
  b.emit(syllable_token(s));
}
void line_end(Banner& b) {
  b.emit(line_end_token());
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"syllables, letters, symbols", [](OptionState&) {},
       [](Banner& b) {
         syllable(b, "han");
         syllable(b, "keul");
         b.emit(letter_token("k"));
         plain(b, " ");
         plain(b, "A1,");
         plain(b, "\t");
         b.emit(letter_token("xq"));  // a letter without glyph: mark and spelling
         line_end(b);
         syllable(b, "ka");
       }},
      {"markup characters as glyphs and as plain text", [](OptionState&) {},
       [](Banner& b) {
         plain(b, "<&\"'>");
         plain(b, "\xA1<&\"'> x");  // no glyph for the first byte: all of it as text
         line_end(b);
         b.emit(pass_through_token("pass <&\"> through"));
         b.emit(pass_through_token("\n"));
       }},
      {"wide characters under UTF-8", [](OptionState& o) { o.text_encoding = TextEncoding::utf8; },
       [](Banner& b) {
         syllable(b, "han");
         plain(b, "\xE6\xBC\xA2\xE5\xAD\x97 & <");  // two wide characters, then ASCII
         syllable(b, "ka");
         line_end(b);
       }},
      {"the width limit", [](OptionState& o) { o.banner_width = 40; },
       [](Banner& b) {
         for (int i = 0; i < 7; ++i) syllable(b, "ka");
         plain(b, "ABCDE");
         line_end(b);
       }},
      {"aligned right",
       [](OptionState& o) {
         o.align = Align::right;
         o.banner_width = 50;
       },
       [](Banner& b) {
         syllable(b, "han");
         line_end(b);
         for (int i = 0; i < 5; ++i) syllable(b, "ka");  // wider than the width: no pad
         plain(b, "\xA1z");
         line_end(b);
       }},
      {"rows of ink across many glyphs", [](OptionState& o) { o.banner_width = 256; },
       [](Banner& b) {
         // A symbol with whole rows of ink: runs longer than 64 dots.
         const char* bars = SymbolKeyTable[2548 - kFirstSymbolGlyph];
         for (int i = 0; i < 20; ++i) b.emit(symbol_token(bars));
         plain(b, "=");
         line_end(b);
         // Ink on the text's row before and after plain text there.
         const char* stem = SymbolKeyTable[2543 - kFirstSymbolGlyph];
         b.emit(symbol_token(stem));
         b.emit(letter_token("xq"));  // no glyph: its spelling as text
         b.emit(symbol_token(stem));
         line_end(b);
       }},
      {"centred", [](OptionState& o) { o.align = Align::center; },
       [](Banner& b) {
         syllable(b, "han");
         plain(b, "\xA1<z>");
         line_end(b);
       }},
  };
  return all;
}

TEST(Renderers, EveryFormDecodesToTheTextForm) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string text = render(OutputFormat::text, c.setup, c.draw);
    ASSERT_FALSE(text.empty());
    for (ColorKind kind : {ColorKind::none, ColorKind::named, ColorKind::rgb, ColorKind::rainbow}) {
      Settings coloured = [&](OptionState& o) {
        c.setup(o);
        o.ink_color.kind = kind;
        o.ink_color.index = 1;
        o.ink_color.red = 0x12;
      };
      std::string ansi = render(OutputFormat::ansi, coloured, c.draw);
      EXPECT_EQ(strip_ansi(ansi), text);
      if (kind != ColorKind::none) {
        EXPECT_NE(ansi, text);
      }
      std::string html = render(OutputFormat::html, coloured, c.draw);
      EXPECT_EQ(html_to_text(html), as_markup_text(text, c.setup));
      EXPECT_EQ(html.substr(0, 15), "<!DOCTYPE html>");
      std::string svg = render(OutputFormat::svg, coloured, c.draw);
      EXPECT_EQ(without_trailing_empty_rows(svg_picture(svg, '@')),
                without_trailing_empty_rows(text_picture(as_markup_text(text, c.setup))));
    }
  }
}

std::vector<std::string> glyphs_and_text(const std::string& output);

// Only the ink of a picture: every other character a blank, trailing blanks
// dropped.
std::vector<std::string> only_dots(std::vector<std::string> rows) {
  for (std::string& row : rows) {
    std::string dots;
    for (size_t at = 0; at < row.size();) {
      // A wide character of the text takes two columns.
      const int n = utf8_sequence_length(row.data() + at, static_cast<long>(row.size() - at));
      if (n > 1) {
        dots.append(char_columns(utf8_decode(row.data() + at, n)) == 2 ? 2 : 1, ' ');
        at += static_cast<size_t>(n);
        continue;
      }
      dots += row[at] == '@' ? '@' : ' ';
      ++at;
    }
    while (!dots.empty() && dots.back() == ' ') dots.pop_back();
    row = dots;
  }
  return without_trailing_empty_rows(rows);
}

TEST(Renderers, EveryRowOfTheFormsTableReadsBackToTheTextForm) {
  for (const OutputForm& form : output_forms()) {
    SCOPED_TRACE(form.name);
    const FormDecoder* decoder = find_form_decoder(form.name);
    ASSERT_NE(decoder, nullptr) << "a form without a decoder in banner/testing/form_decoders.cc";
    for (const Case& c : cases()) {
      SCOPED_TRACE(c.name);
      const std::string text = render(OutputFormat::text, c.setup, c.draw);
      for (ColorKind kind :
           {ColorKind::none, ColorKind::named, ColorKind::rgb, ColorKind::rainbow}) {
        if (kind != ColorKind::none && !form.takes_colour) continue;
        SCOPED_TRACE(static_cast<int>(kind));
        Settings coloured = [&](OptionState& o) {
          c.setup(o);
          o.ink_color.kind = kind;
          o.ink_color.index = 1;
          o.ink_color.red = 0x12;
        };
        const std::string out = render(form.format, coloured, c.draw);
        OptionState o;
        c.setup(o);
        o.output_format = form.format;
        // The half form's text is the half-height text form's.
        Settings as_drawn = [&](OptionState& t) {
          c.setup(t);
          if (lays_out_half(o)) t.half_height = 1;
        };
        const std::string expected = render(OutputFormat::text, as_drawn, c.draw);
        switch (decoder->as) {
          case DecodedAs::text:
            EXPECT_EQ(decoder->to_text(out),
                      decoder->as_written ? decoder->as_written(expected) : expected);
            break;
          case DecodedAs::markup:
            EXPECT_EQ(decoder->to_text(out), as_markup_text(expected, c.setup));
            break;
          case DecodedAs::compact:
            EXPECT_EQ(glyphs_and_text(decoder->to_text(out)), glyphs_and_text(text));
            break;
          case DecodedAs::picture:
            EXPECT_EQ(without_trailing_empty_rows(decoder->to_picture(out)),
                      without_trailing_empty_rows(text_picture(as_markup_text(text, c.setup))));
            break;
          case DecodedAs::dots:
            EXPECT_EQ(only_dots(decoder->to_picture(out)),
                      only_dots(text_picture(as_markup_text(text, c.setup))));
            break;
        }
      }
    }
  }
  // And every decoder is a form's.
  for (const FormDecoder& decoder : form_decoders()) {
    EXPECT_NE(find_output_form(decoder.name), nullptr) << decoder.name;
  }
}

// The glyphs and texts of an output in order, whatever the blocks they are
// in and the blanks between them: "g<number>", "t<text>", and the text between
// blocks as "p<text>".
std::vector<std::string> glyphs_and_text(const std::string& output) {
  std::vector<std::string> sequence;
  auto add = [&sequence](char kind, const std::string& what) {
    sequence.emplace_back(1, kind);
    sequence.back() += what;
  };
  for (const Block& block : decode_banner(output, '@')) {
    if (!block.is_banner()) {
      add('p', block.text);
      continue;
    }
    for (const BlockItem& item : block.items) {
      if (item.kind == ItemKind::kGlyph) add('g', std::to_string(item.glyph));
      if (item.kind == ItemKind::kText) add('t', item.text);
      if (item.kind == ItemKind::kUnknown) add('?', item.text);
    }
  }
  return sequence;
}

std::string compact_to_text(OutputFormat format, const std::string& output) {
  return find_form_decoder(output_form(format).name)->to_text(output);
}

// The compact forms, by their decoders.
std::vector<OutputFormat> compact_forms() {
  std::vector<OutputFormat> forms;
  for (const OutputForm& form : output_forms()) {
    const FormDecoder* decoder = find_form_decoder(form.name);
    if (decoder != nullptr && decoder->as == DecodedAs::compact) forms.push_back(form.format);
  }
  return forms;
}

TEST(Renderers, CompactFormsDrawTheTextFormsGlyphsAndText) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string text = render(OutputFormat::text, c.setup, c.draw);
    const std::vector<std::string> expected = glyphs_and_text(text);
    for (OutputFormat format : compact_forms()) {
      SCOPED_TRACE(output_form(format).name);
      const std::string compact = render(format, c.setup, c.draw);
      const std::string decoded = compact_to_text(format, compact);
      EXPECT_EQ(glyphs_and_text(decoded), expected);
      // Where the blocks break alike and nothing is aligned, the whole output
      // reads back as the text form.
      OptionState o;
      c.setup(o);
      if (o.align == Align::left &&
          decode_banner_blocks(text, '@').size() == decode_banner_blocks(decoded, '@').size()) {
        EXPECT_EQ(decoded, text);
      }
      for (ColorKind kind : {ColorKind::named, ColorKind::rgb, ColorKind::rainbow}) {
        Settings coloured = [&](OptionState& options) {
          c.setup(options);
          options.ink_color.kind = kind;
          options.ink_color.index = 4;
        };
        const std::string styled = render(format, coloured, c.draw);
        EXPECT_NE(styled, compact);
        EXPECT_EQ(strip_ansi(styled), compact);
      }
      // Half height is the text forms' own.
      Settings half = [&](OptionState& options) {
        c.setup(options);
        options.half_height = 1;
      };
      EXPECT_EQ(render(format, half, c.draw), compact);
    }
  }
}

TEST(Renderers, CompactFormsDrawEverySyllableAsTheTextFormDoes) {
  auto every_syllable = [](Banner& b) {
    for (int i = 0; i < kModernSyllableCount; ++i) {
      Token t;
      t.kind = TokenKind::syllable;
      t.text = "x";
      t.length = 1;
      t.index = static_cast<int16_t>(i);
      b.emit(t);
      b.emit(line_end_token());
    }
  };
  const std::string text = render(
      OutputFormat::text, [](OptionState&) {}, every_syllable);
  for (OutputFormat format : compact_forms()) {
    SCOPED_TRACE(output_form(format).name);
    const std::string compact = render(
        format, [](OptionState&) {}, every_syllable);
    EXPECT_TRUE(compact_to_text(format, compact) == text);
  }
}

// The columns of a line of the compact forms: one per character.
size_t columns_of(std::string_view line) {
  size_t columns = 0;
  for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

TEST(Renderers, CompactFormsKeepTheWidthAndAlignmentInTheirOwnCells) {
  // A width of 40: a glyph is 6 columns and a gap 1, so five syllables fit
  // (34 columns) where the text form holds three.
  for (OutputFormat format : compact_forms()) {
    SCOPED_TRACE(output_form(format).name);
    const size_t rows = 12 / static_cast<size_t>(make_renderer([&] {
                                                   OptionState o;
                                                   o.output_format = format;
                                                   return o;
                                                 }())
                                                     ->cell()
                                                     .down);
    for (Align align : {Align::left, Align::center, Align::right}) {
      const std::string out = render(
          format,
          [&](OptionState& o) {
            o.banner_width = 40;
            o.align = align;
          },
          [](Banner& b) {
            for (int i = 0; i < 7; ++i) syllable(b, "ka");
          });
      std::vector<std::string> lines;
      for (size_t at = 0; at < out.size();) {
        size_t eol = out.find('\n', at);
        lines.push_back(out.substr(at, eol - at));
        at = eol + 1;
      }
      ASSERT_EQ(lines.size(), 2 * (rows + 1));
      for (size_t block = 0; block < 2; ++block) {
        const size_t width = block == 0 ? 34 : 13;
        const size_t pad = align == Align::left     ? 0
                           : align == Align::center ? (40 - width) / 2
                                                    : 40 - width;
        for (size_t r = 0; r < rows; ++r) {
          const std::string& line = lines[block * (rows + 1) + r];
          EXPECT_EQ(columns_of(line), pad + width) << block << " " << r;
          EXPECT_EQ(line.substr(0, pad), std::string(pad, ' '));
        }
        EXPECT_EQ(lines[block * (rows + 1) + rows], "");
      }
    }
  }
}

TEST(Renderers, HalfHeightInTheTextAndColouredForms) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Settings half = [&](OptionState& o) {
      c.setup(o);
      o.half_height = 1;
    };
    const std::string text = render(OutputFormat::text, half, c.draw);
    EXPECT_EQ(render(OutputFormat::half, c.setup, c.draw), text);
    Settings red = [&](OptionState& o) {
      half(o);
      o.ink_color = InkColor{ColorKind::named, 1};
    };
    EXPECT_EQ(strip_ansi(render(OutputFormat::ansi, red, c.draw)), text);
    EXPECT_EQ(html_to_text(render(OutputFormat::html, red, c.draw)), as_markup_text(text, half));
  }
}

TEST(Renderers, AlignmentPadsEachBlockWithinTheWidth) {
  auto rows_of = [](Align align, int width, int syllables) {
    return render(
        OutputFormat::text,
        [&](OptionState& o) {
          o.align = align;
          o.banner_width = static_cast<int16_t>(width);
        },
        [&](Banner& b) {
          for (int i = 0; i < syllables; ++i) syllable(b, "ka");
        });
  };
  // One syllable of 12 columns in a width of 40: right pads 28, centre 14.
  std::string left = rows_of(Align::left, 40, 1);
  std::string right = rows_of(Align::right, 40, 1);
  std::string centre = rows_of(Align::center, 40, 1);
  std::vector<std::string> l = text_picture(left), r = text_picture(right),
                           c = text_picture(centre);
  ASSERT_EQ(l.size(), 13u);
  for (size_t i = 0; i < 12; ++i) {
    if (l[i].empty()) continue;
    EXPECT_EQ(r[i], std::string(28, ' ') + l[i]);
    EXPECT_EQ(c[i], std::string(14, ' ') + l[i]);
  }
  // 13 columns in 40: centre rounds down.
  std::string odd = render(
      OutputFormat::text,
      [](OptionState& o) {
        o.align = Align::center;
        o.banner_width = 40;
      },
      [](Banner& b) { plain(b, "\xA1zzzzzzzzzzzz"); });
  EXPECT_EQ(odd.substr(0, 14), std::string(13, ' ') + " ");
  // Wider than the width: no pad.
  std::string wide = render(
      OutputFormat::text,
      [](OptionState& o) {
        o.align = Align::right;
        o.banner_width = 14;
      },
      [](Banner& b) { plain(b, "\xA1zzzzzzzzzzzzzzzzzzzzzzzzz"); });
  EXPECT_EQ(wide[0], ' ');
  EXPECT_EQ(text_picture(wide)[11], "\xA1zzzzzzzzzzzzzzzzzzzzzzzzz");
}

TEST(Renderers, HtmlFragmentAndEscapedPlainText) {
  std::string html = render(
      OutputFormat::html, [](OptionState& o) { o.html_fragment = 1; },
      [](Banner& b) {
        plain(b, "\xA1<&\"'>");
        line_end(b);
      });
  EXPECT_EQ(html.substr(0, 20), "<pre class=\"muntal\">");
  EXPECT_EQ(html.substr(html.size() - 7), "</pre>\n");
  EXPECT_NE(html.find("&lt;&amp;&quot;&#39;&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<&"), std::string::npos);
  // The byte is read as the text encoding says: Shift JIS's U+FF61.
  EXPECT_NE(html.find("\xEF\xBD\xA1"), std::string::npos);
}

TEST(Renderers, PngScaleBackgroundAndTransparency) {
  auto draw = [](Banner& b) { syllable(b, "han"); };
  struct Case {
    int scale;
    InkColor ink;
    InkColor background;
    bool none;
    std::array<int, 4> paper;  // RGBA of a blank pixel
    std::array<int, 4> dot;    // of an ink pixel
  } cases[] = {
      {4, {}, {}, false, {255, 255, 255, 255}, {0, 0, 0, 255}},
      {1, {ColorKind::named, 1}, {}, false, {255, 255, 255, 255}, {205, 0, 0, 255}},
      {7,
       {ColorKind::rgb, 0, 1, 2, 3},
       {ColorKind::bright, 4},
       false,
       {92, 92, 255, 255},
       {1, 2, 3, 255}},
      {2, {}, {}, true, {255, 255, 255, 0}, {0, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    const std::string png = render(
        format_named("png"),
        [&](OptionState& o) {
          o.image_scale = static_cast<uint8_t>(c.scale);
          o.ink_color = c.ink;
          o.background = c.background;
          o.background_none = c.none;
        },
        draw);
    const PngPixels pixels = decode_png(png);
    ASSERT_TRUE(pixels.valid);
    // The glyph's 12 columns and its 12 rows and the empty one under them.
    EXPECT_EQ(pixels.width, 12 * c.scale);
    EXPECT_EQ(pixels.height, 13 * c.scale);
    const std::string text = render(
        OutputFormat::text, [](OptionState&) {}, draw);
    const std::vector<std::string> rows = text_picture(text);
    for (long y = 0; y < pixels.height; ++y) {
      for (long x = 0; x < pixels.width; ++x) {
        const size_t r = static_cast<size_t>(y / c.scale);
        const size_t col = static_cast<size_t>(x / c.scale);
        const bool ink = r < rows.size() && col < rows[r].size() && rows[r][col] == '@';
        const unsigned char* p = &pixels.rgba[static_cast<size_t>((y * pixels.width + x) * 4)];
        const std::array<int, 4> got = {p[0], p[1], p[2], p[3]};
        ASSERT_EQ(got, ink ? c.dot : c.paper) << x << "," << y;
      }
    }
  }
}

TEST(Renderers, PngOfALongInputHeldInTemporaryFiles) {
  // More dot rows than SpillBuffer holds in memory (2 MiB): the image is
  // made from the temporary file at the end, every row in its place.
  constexpr int kLines = 8000;
  auto draw = [](Banner& b) {
    for (int i = 0; i < kLines; ++i) {
      for (int k = 0; k < 6; ++k) syllable(b, i % 2 ? "han" : "ga");
      b.emit(line_end_token());
    }
  };
  const auto one = [](OptionState& o) { o.image_scale = 1; };
  const std::vector<std::string> dots = png_picture(render(format_named("png"), one, draw), '@', 1);
  const std::string text = render(OutputFormat::text, one, draw);
  const std::vector<std::string> expected = only_dots(text_picture(text));
  const std::vector<std::string> got = only_dots(dots);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t r = 0; r < got.size(); ++r) ASSERT_EQ(got[r], expected[r]) << "row " << r;
}

TEST(Renderers, SvgScaleAndBackground) {
  auto draw = [](Banner& b) { syllable(b, "han"); };
  const std::string svg = render(
      OutputFormat::svg,
      [](OptionState& o) {
        o.image_scale = 10;
        o.background = InkColor{ColorKind::rgb, 0, 0x12, 0x34, 0x56};
      },
      draw);
  EXPECT_NE(svg.find("width=\"120\" height=\"130\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<rect width=\"100%\" height=\"100%\" fill=\"#123456\"/>"), std::string::npos);
  const std::string clear = render(
      OutputFormat::svg, [](OptionState& o) { o.background_none = 1; }, draw);
  EXPECT_EQ(clear.find("<rect"), std::string::npos);
  // The defaults stay as they were: 4 pixels a dot, on white.
  const std::string plain = render(
      OutputFormat::svg, [](OptionState&) {}, draw);
  EXPECT_NE(plain.find("width=\"48\" height=\"52\""), std::string::npos);
  EXPECT_NE(plain.find("fill=\"#ffffff\""), std::string::npos);
}

TEST(Renderers, SvgIsOneImageWithItsViewBoxInDots) {
  std::string svg = render(
      OutputFormat::svg, [](OptionState&) {},
      [](Banner& b) {
        syllable(b, "han");
        line_end(b);
      });
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  // 12 columns; 12 rows, the empty row under them and the line feed's row.
  EXPECT_NE(svg.find("viewBox=\"0 0 12 14\""), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  // A wide ink does not widen the dots of the image.
  std::string wide = render(
      OutputFormat::svg,
      [](OptionState& o) {
        o.text_encoding = TextEncoding::utf8;
        std::snprintf(o.banner_ink, sizeof o.banner_ink, "\xEF\xBC\xA0");
      },
      [](Banner& b) { syllable(b, "han"); });
  EXPECT_NE(wide.find("viewBox=\"0 0 12 13\""), std::string::npos);
}

// The SVG form's runs of a block whose classic glyphs overlap or stand out of
// order, which the layout does not make but a block may hold: the dots of
// every glyph, wherever they fall.
TEST(Renderers, SvgOfOverlappingGlyphs) {
  OptionState options;
  options.output_format = OutputFormat::svg;
  const GlyphId glyphs[] = {2548, kFirstSyllableGlyph, 2543};
  const struct {
    const char* name;
    long columns[3];
  } cases[] = {
      {"overlapping", {0, 6, 10}},
      {"out of order", {24, 0, 12}},
      {"past a word of dots", {60, 70, 3}},
  };
  for (const auto& c : cases) {
    BlockLayout block;
    std::vector<std::string> expected(kGlyphRows);
    for (int i = 0; i < 3; ++i) {
      LayoutItem item{LayoutKind::glyph};
      item.glyph = glyphs[i];
      item.column = c.columns[i];
      item.columns = kGlyphColumns;
      block.items.push_back(item);
      block.cursor = std::max(block.cursor, c.columns[i] + kGlyphColumns);
      for (int r = 0; r < kGlyphRows; ++r) {
        const unsigned bits = glyph_row(GlyphFont[glyphs[i]], r);
        std::string& row = expected[static_cast<size_t>(r)];
        for (int x = 0; x < kGlyphColumns; ++x) {
          if ((bits >> (kGlyphColumns - 1 - x) & 1) == 0) continue;
          const size_t at = static_cast<size_t>(c.columns[i] + x);
          if (row.size() <= at) row.resize(at + 1, ' ');
          row[at] = '@';
        }
      }
    }
    std::string svg;
    {
      Output out(&svg);
      std::unique_ptr<Renderer> renderer = make_renderer(options);
      renderer->block(block, 0, out);
      renderer->finish(out);
    }
    EXPECT_EQ(without_trailing_empty_rows(svg_picture(svg, '@')), expected) << c.name;
  }
}

TEST(Renderers, ColoursInEachForm) {
  auto draw = [](Banner& b) { plain(b, "A"); };
  auto with = [](InkColor colour) { return [colour](OptionState& o) { o.ink_color = colour; }; };
  EXPECT_NE(render(OutputFormat::ansi, with({ColorKind::named, 1}), draw).find("\x1b[31m@"),
            std::string::npos);
  EXPECT_NE(render(OutputFormat::ansi, with({ColorKind::bright, 4}), draw).find("\x1b[94m@"),
            std::string::npos);
  EXPECT_NE(render(OutputFormat::ansi, with({ColorKind::rgb, 0, 1, 2, 255}), draw)
                .find("\x1b[38;2;1;2;255m@"),
            std::string::npos);
  EXPECT_NE(render(OutputFormat::html, with({ColorKind::rgb, 0, 1, 2, 255}), draw)
                .find("<span style=\"color:#0102ff\">@"),
            std::string::npos);
  EXPECT_NE(render(OutputFormat::svg, with({ColorKind::named, 2}), draw).find("fill=\"#00cd00\""),
            std::string::npos);
  EXPECT_NE(render(OutputFormat::svg, with({ColorKind::rainbow}), draw).find("url(#rainbow)"),
            std::string::npos);
  // Plain text keeps the default colour: the escape is closed before it.
  std::string ansi = render(OutputFormat::ansi, with({ColorKind::named, 1}), [](Banner& b) {
    syllable(b, "ka");  // ink on the bottom row
    plain(b, "\xA1z");
  });
  EXPECT_NE(ansi.find("\x1b[39m\xA1z"), std::string::npos);
}

// Where the escapes of the ANSI form stand: each ink cell in the colour of
// its column (or, for a gradient, of its place along the gradient's way), the
// colour started only where it is not already in force (so a colour is never
// started twice in a row), and closed before plain text and at every row's
// end. Checked cell by cell on ASCII rows of the default ink. The gradient
// from black to white gives each cell the grey of its place: in the middle of
// its column across the banner width, of its row down the block, or of both
// (a row counting as two columns) along the diagonal.
TEST(Renderers, AnsiColourOfEveryInkCell) {
  struct Kind {
    ColorKind kind;
    GradientDirection way;
  } kinds[] = {{ColorKind::named, GradientDirection::horizontal},
               {ColorKind::rgb, GradientDirection::horizontal},
               {ColorKind::rainbow, GradientDirection::horizontal},
               {ColorKind::gradient, GradientDirection::horizontal},
               {ColorKind::gradient, GradientDirection::vertical},
               {ColorKind::gradient, GradientDirection::diagonal}};
  for (const Kind& k : kinds) {
    const ColorKind kind = k.kind;
    for (bool half : {false, true}) {
      for (const Case& c : cases()) {
        SCOPED_TRACE(std::string(c.name) + " colour " + std::to_string(static_cast<int>(kind)) +
                     " way " + std::to_string(static_cast<int>(k.way)) + (half ? " half" : ""));
        OptionState options;
        c.setup(options);
        InkColor colour{kind, 1, 0x12, 0x34, 0x56};
        if (kind == ColorKind::gradient) {
          colour.stop_count = 2;
          colour.stops[1] = {255, 255, 255};
        }
        Settings coloured = [&](OptionState& o) {
          c.setup(o);
          o.ink_color = colour;
          o.gradient = k.way;
          o.half_height = half ? 1 : 0;
        };
        const std::string ansi = render(OutputFormat::ansi, coloured, c.draw);
        size_t at = 0;
        int checked = 0;
        long block_row = 0;  // the row within its block
        const long block_rows = half ? 6 : 12;
        while (at < ansi.size()) {
          const size_t end = ansi.find('\n', at);
          // The block characters of half height as one byte, '#'.
          std::string row;
          for (size_t i = at; i < end; ++i) {
            if (ansi.compare(i, 2, "\xE2\x96") == 0 && i + 2 < end &&
                std::string_view("\x80\x84\x88").find(ansi[i + 2]) != std::string_view::npos) {
              row += '#';
              i += 2;
            } else {
              row += ansi[i];
            }
          }
          at = end + 1;
          const long r = block_row;
          block_row = row.empty() ? 0 : block_row + 1;
          bool ascii = true;
          for (char b : row) ascii = ascii && static_cast<unsigned char>(b) < 0x80;
          if (!ascii) continue;  // not one byte per column
          long column = 0;
          std::string in_force;  // the escape in force, or empty
          for (size_t i = 0; i < row.size();) {
            if (row[i] == '\x1b') {
              const size_t m = row.find('m', i);
              ASSERT_NE(m, std::string::npos) << row;
              const std::string escape = row.substr(i, m + 1 - i);
              if (escape == "\x1b[39m") {
                EXPECT_FALSE(in_force.empty()) << "a stop with no colour: " << row;
                in_force.clear();
              } else {
                EXPECT_TRUE(in_force.empty()) << "a colour started twice: " << row;
                EXPECT_TRUE(m + 1 < row.size() && row[m + 1] != ' ') << "no ink after: " << row;
                in_force = escape;
              }
              i = m + 1;
              continue;
            }
            if (row[i] == '@' || row[i] == '#') {
              ++checked;
              Rgb rgb = kind == ColorKind::rainbow ? rainbow_at(column, options.banner_width)
                                                   : rgb_of(colour);
              if (kind == ColorKind::gradient) {
                const double width = options.banner_width;
                const double place =
                    k.way == GradientDirection::horizontal ? (column + 0.5) / width
                    : k.way == GradientDirection::vertical
                        ? (r + 0.5) / block_rows
                        : (std::min(column + 2.0 * r, width + 2.0 * block_rows - 1) + 0.5) /
                              (width + 2.0 * block_rows);
                const int grey = static_cast<int>(std::lround(255 * std::min(place, 1.0)));
                rgb = {grey, grey, grey};
              }
              char want[32];
              if (kind == ColorKind::named) {
                std::snprintf(want, sizeof want, "\x1b[31m");
              } else {
                std::snprintf(want, sizeof want, "\x1b[38;2;%d;%d;%dm", rgb.red, rgb.green,
                              rgb.blue);
              }
              EXPECT_EQ(in_force, want) << "column " << column << ": " << row;
            }
            ++i;
            ++column;
          }
          EXPECT_TRUE(in_force.empty()) << "the row ends in colour: " << row;
        }
        EXPECT_GT(checked, 0);
      }
    }
  }
}

// The colours of the ink cells of an ANSI or HTML output in order: the
// escape or span in force at each '@' as its 24-bit colour.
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
    } else if (!html && out.compare(i, 5, "\x1b[39m") == 0) {
      in_force.clear();
      i += 4;
    } else if (out[i] == '@') {
      colours.push_back(in_force);
    }
  }
  return colours;
}

// A gradient gives every dot the same colour in the ANSI form and in the page,
// each way and span; the image takes a gradient of its own for each block,
// over the same width and rows.
TEST(Renderers, GradientsInEachForm) {
  auto draw = [](Banner& b) {
    syllable(b, "han");
    syllable(b, "keul");
    line_end(b);
    syllable(b, "kkul");
    line_end(b);
  };
  InkColor gradient;
  ASSERT_TRUE(parse_color("#ff5f6d:#ffc371:#2080ff", gradient));
  for (GradientDirection way :
       {GradientDirection::horizontal, GradientDirection::vertical, GradientDirection::diagonal}) {
    for (GradientSpan span : {GradientSpan::line, GradientSpan::block}) {
      SCOPED_TRACE("way " + std::to_string(static_cast<int>(way)) + " span " +
                   std::to_string(static_cast<int>(span)));
      Settings setup = [&](OptionState& o) {
        o.ink_color = gradient;
        o.gradient = way;
        o.gradient_per = span;
        o.align = Align::center;
      };
      const std::vector<std::string> ansi =
          ink_colours(render(OutputFormat::ansi, setup, draw), false);
      EXPECT_EQ(ink_colours(render(OutputFormat::html, setup, draw), true), ansi);
      // Never an ink cell without a colour, and more than one colour.
      EXPECT_EQ(std::find(ansi.begin(), ansi.end(), ""), ansi.end()) << "an uncoloured cell";
      std::vector<std::string> distinct = ansi;
      std::sort(distinct.begin(), distinct.end());
      EXPECT_GT(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 3);
      const std::string svg = render(OutputFormat::svg, setup, draw);
      EXPECT_NE(svg.find("<linearGradient id=\"g0\""), std::string::npos);
      EXPECT_NE(svg.find("<linearGradient id=\"g1\""), std::string::npos);
      EXPECT_NE(svg.find("<path fill=\"url(#g1)\" d=\"M"), std::string::npos);
      EXPECT_NE(svg.find("stop-color=\"#2080ff\""), std::string::npos);
      // The second block's gradient starts on its own first row.
      if (way == GradientDirection::vertical) {
        EXPECT_NE(svg.find("id=\"g1\" gradientUnits=\"userSpaceOnUse\" x1=\""), std::string::npos);
        EXPECT_NE(svg.find("y1=\"14\" x2="), std::string::npos) << svg.substr(0, 400);
      }
    }
  }
}

// A background stands behind every row of a block, from its first column to
// its last (after the alignment's padding), in every form that takes colour;
// none takes the image's paper away.
TEST(Renderers, BackgroundBehindEveryRow) {
  auto draw = [](Banner& b) {
    syllable(b, "han");
    plain(b, "A1,");
    line_end(b);
  };
  struct Case {
    OutputFormat format;
    ColorDepth depth;
    const char* start;
    const char* stop;
  } cases[] = {
      {OutputFormat::ansi, ColorDepth::truecolor, "\x1b[48;2;16;32;48m", "\x1b[49m"},
      {OutputFormat::ansi, ColorDepth::colors256, "\x1b[48;5;234m", "\x1b[49m"},
      {OutputFormat::braille, ColorDepth::truecolor, "\x1b[48;2;16;32;48m", "\x1b[49m"},
      {OutputFormat::quadrant, ColorDepth::colors16, "\x1b[40m", "\x1b[49m"},
      {OutputFormat::html, ColorDepth::truecolor, "<span style=\"background-color:#102030\">",
       "</span>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(output_form(c.format).name) + " " +
                 std::to_string(static_cast<int>(c.depth)));
    Settings setup = [&](OptionState& o) {
      o.background = {ColorKind::rgb, 0, 0x10, 0x20, 0x30};
      o.ink_color = {ColorKind::named, 1};
      o.color_depth = c.depth;
      o.align = Align::center;
      o.half_height = c.format == OutputFormat::ansi ? 1 : 0;
    };
    const std::string out = render(c.format, setup, draw);
    int rows = 0;
    for (size_t at = 0; at < out.size();) {
      size_t end = out.find('\n', at);
      if (end == std::string::npos) end = out.size();
      const std::string row = out.substr(at, end - at);
      at = end + 1;
      const size_t start = row.find(c.start);
      if (start == std::string::npos) continue;
      ++rows;
      EXPECT_EQ(row.find_first_not_of(' '), start) << "padding outside the background: " << row;
      EXPECT_EQ(row.substr(row.size() - std::strlen(c.stop)), c.stop) << row;
    }
    const int expected = c.format == OutputFormat::ansi      ? 6
                         : c.format == OutputFormat::braille ? 3
                         : c.format == OutputFormat::html    ? 12
                                                             : 6;
    EXPECT_EQ(rows, expected);
  }
  Settings none = [](OptionState& o) { o.background_none = 1; };
  Settings grey = [](OptionState& o) { o.background = {ColorKind::rgb, 0, 0x10, 0x20, 0x30}; };
  EXPECT_EQ(render(OutputFormat::svg, none, draw).find("<rect"), std::string::npos);
  EXPECT_NE(render(OutputFormat::svg, grey, draw)
                .find("<rect width=\"100%\" height=\"100%\" fill=\"#102030\"/>"),
            std::string::npos);
  EXPECT_NE(render(
                OutputFormat::svg, [](OptionState&) {}, draw)
                .find("fill=\"#ffffff\""),
            std::string::npos);
}

// A gradient: 2 to 8 colours, each a name or a 24-bit colour.
TEST(OutputFormNames, Gradients) {
  struct Case {
    const char* text;
    std::vector<ColorStop> stops;  // empty: refused
  } cases[] = {
      {"#ff5f6d:#ffc371", {{255, 95, 109}, {255, 195, 113}}},
      {"Red:#00f:bright-white", {{205, 0, 0}, {0, 0, 255}, {255, 255, 255}}},
      {"red:red:red:red:red:red:red:blue", std::vector<ColorStop>(7, {205, 0, 0})},
      {"red:red:red:red:red:red:red:red:red", {}},
      {"red:", {}},
      {":red", {}},
      {"red::blue", {}},
      {"red:rainbow", {}},
      {"red:default", {}},
      {"red:#12", {}},
  };
  cases[2].stops.push_back({0, 0, 238});
  for (const Case& c : cases) {
    InkColor colour;
    const bool good = parse_color(c.text, colour);
    EXPECT_EQ(good, !c.stops.empty()) << c.text;
    if (!good) continue;
    EXPECT_EQ(colour.kind, ColorKind::gradient) << c.text;
    ASSERT_EQ(colour.stop_count, c.stops.size()) << c.text;
    for (size_t i = 0; i < c.stops.size(); ++i) EXPECT_EQ(colour.stops[i], c.stops[i]) << c.text;
  }
  // Evenly spaced: the middle stop at the middle, the ends at the ends.
  InkColor three;
  ASSERT_TRUE(parse_color("#000000:#ffffff:#000000", three));
  const Rgb middle = gradient_at(three, 0.5), quarter = gradient_at(three, 0.25);
  EXPECT_EQ(middle.red, 255);
  EXPECT_EQ(quarter.green, 128);
  EXPECT_EQ(gradient_at(three, -1).blue, 0);
  EXPECT_EQ(gradient_at(three, 2).blue, 0);
}

TEST(OutputFormNames, GoodAndBadValues) {
  struct FormatCase {
    const char* name;
    bool good;
    OutputFormat format;
  } formats[] = {{"text", true, OutputFormat::text}, {"half", true, OutputFormat::half},
                 {"ansi", true, OutputFormat::ansi}, {"html", true, OutputFormat::html},
                 {"svg", true, OutputFormat::svg},   {"pdf", false, OutputFormat::text},
                 {"", false, OutputFormat::text},    {"SVG", false, OutputFormat::text}};
  for (const FormatCase& c : formats) {
    const OutputForm* form = find_output_form(c.name);
    EXPECT_EQ(form != nullptr, c.good) << c.name;
    if (form != nullptr) {
      EXPECT_EQ(form->format, c.format) << c.name;
    }
  }
  // Every form's row is the one its value finds, and every name is one word.
  for (const OutputForm& form : output_forms()) {
    EXPECT_EQ(&output_form(form.format), &form) << form.name;
    EXPECT_EQ(find_output_form(form.name), &form) << form.name;
    EXPECT_EQ(std::string(form.name).find_first_of(" ,"), std::string::npos) << form.name;
  }
  struct ColorCase {
    const char* text;
    bool good;
    ColorKind kind;
    int index, red, green, blue;
  } colours[] = {
      {"red", true, ColorKind::named, 1, 0, 0, 0},
      {"white", true, ColorKind::named, 7, 0, 0, 0},
      {"bright-cyan", true, ColorKind::bright, 6, 0, 0, 0},
      {"#12aBfF", true, ColorKind::rgb, 0, 0x12, 0xAB, 0xFF},
      {"rainbow", true, ColorKind::rainbow, 0, 0, 0, 0},
      {"default", true, ColorKind::none, 0, 0, 0, 0},
      {"#1aF", true, ColorKind::rgb, 0, 0x11, 0xAA, 0xFF},
      {"#1a", false, ColorKind::none, 0, 0, 0, 0},
      {"#12345", false, ColorKind::none, 0, 0, 0, 0},
      {"#1234567", false, ColorKind::none, 0, 0, 0, 0},
      {"#12345g", false, ColorKind::none, 0, 0, 0, 0},
      {"", false, ColorKind::none, 0, 0, 0, 0},
      {"bright-", false, ColorKind::none, 0, 0, 0, 0},
      {"purple", false, ColorKind::none, 0, 0, 0, 0},
  };
  for (const ColorCase& c : colours) {
    InkColor colour;
    EXPECT_EQ(parse_color(c.text, colour), c.good) << c.text;
    EXPECT_EQ(colour.kind, c.kind) << c.text;
    if (!c.good) continue;
    EXPECT_EQ(colour.index, c.index) << c.text;
    EXPECT_EQ(colour.red, c.red) << c.text;
    EXPECT_EQ(colour.green, c.green) << c.text;
    EXPECT_EQ(colour.blue, c.blue) << c.text;
  }
}

}  // namespace
}  // namespace muntal
