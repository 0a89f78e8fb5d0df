// The coloured text forms: ANSI (SGR escapes around the ink) and HTML (the
// banner in a <pre>, ink in coloured spans, all text escaped). Both walk a
// block cell by cell, which costs more than the plain text renderer but lets
// every ink cell take the colour of its column.
#include <cstdio>
#include <string>

#include "banner/classic_typeface.h"
#include "banner/output_form.h"
#include "banner/renderer.h"

namespace muntal {

namespace {

constexpr const char* kHalfCells[4] = {" ", "\xE2\x96\x84", "\xE2\x96\x80", "\xE2\x96\x88"};

class StyledRenderer : public Renderer {
 public:
  explicit StyledRenderer(const OptionState& options) : options_(options) {}

  void block(const BlockLayout& block, long pad, Output& out) override {
    begin(out);
    const int rows = block.row_count;
    const bool half = block.half_height();
    for (int r = 0; r < rows; ++r) {
      row_.assign(static_cast<size_t>(pad), ' ');
      for (const LayoutItem& item : block.items) {
        switch (item.kind) {
          case LayoutKind::glyph:
            glyph_row(block, item, pad, r, half);
            break;
          case LayoutKind::blank:
            row_.append(static_cast<size_t>(item.columns), ' ');
            break;
          case LayoutKind::text:
            if (r == block.text_row) {
              // Plain text keeps the default colour.
              end_colour();
              plain(block.text.data() + item.text_offset, item.text_length);
            } else {
              row_.append(static_cast<size_t>(item.columns), ' ');
            }
            break;
        }
      }
      end_colour();
      row_ += '\n';
      out.write(row_);
    }
    out.put('\n');
  }

  void text(const char* data, size_t size, Output& out) override {
    begin(out);
    row_.clear();
    plain(data, size);
    out.write(row_);
  }

 protected:
  // Writes what comes before the first block or text (a page header).
  virtual void begin(Output&) {}
  // Appends to row_ the markup that starts ink of `colour` and ends it.
  virtual void start_colour(const Rgb& colour) = 0;
  virtual void stop_colour() = 0;
  // Appends text as the form writes it.
  virtual void plain(const char* data, size_t size) = 0;

  const OptionState& options_;
  std::string row_;

 private:
  void glyph_row(const BlockLayout& block, const LayoutItem& item, long pad, int r, bool half) {
    const Typeface& typeface = *block.typeface;
    // The classic font's rows are read directly, with no call through the interface.
    const bool classic = is_classic(typeface);
    const GlyphShape shape =
        classic ? classic_typeface().shape(item.glyph) : typeface.shape(item.glyph);
    const InkCell& ink = block.inks.empty() ? kDefaultInk : block.inks[item.ink];
    const int cell_columns = half ? 1 : ink.columns;
    auto dots = [&](int row) -> uint64_t {
      if (row >= typeface.height()) return 0;
      return classic ? ::muntal::glyph_row(GlyphFont[item.glyph], row) : shape.row(row);
    };
    const uint64_t upper = dots(half ? 2 * r : r);
    const uint64_t lower = half ? dots(2 * r + 1) : 0;
    for (int c = 0; c < shape.advance; ++c) {
      const int bit = shape.width - 1 - c;
      int cell = bit < 0 ? 0
                 : half  ? static_cast<int>(((upper >> bit) & 1) << 1 | ((lower >> bit) & 1))
                         : static_cast<int>((upper >> bit) & 1);
      if (cell == 0) {
        row_.append(static_cast<size_t>(cell_columns), ' ');
        continue;
      }
      colour_at(pad + item.column + static_cast<long>(c) * cell_columns);
      if (half) {
        row_ += kHalfCells[cell];
      } else {
        plain(ink.bytes, ink.length);
      }
    }
  }

  void colour_at(long column) {
    const InkColor& colour = options_.ink_color;
    if (colour.kind == ColorKind::none) return;
    Rgb rgb = colour.kind == ColorKind::rainbow ? rainbow_at(column, options_.banner_width)
                                                : rgb_of(colour);
    long key = rgb.red << 16 | rgb.green << 8 | rgb.blue;
    if (key == current_) return;
    end_colour();
    start_colour(rgb);
    current_ = key;
  }

  void end_colour() {
    if (current_ < 0) return;
    stop_colour();
    current_ = -1;
  }

  static constexpr InkCell kDefaultInk{};
  long current_ = -1;  // the colour in force, or -1
};

class AnsiRenderer : public StyledRenderer {
 public:
  using StyledRenderer::StyledRenderer;

 protected:
  void start_colour(const Rgb& rgb) override {
    const InkColor& colour = options_.ink_color;
    char escape[32];
    if (colour.kind == ColorKind::named || colour.kind == ColorKind::bright) {
      std::snprintf(escape, sizeof escape, "\x1b[%dm",
                    (colour.kind == ColorKind::named ? 30 : 90) + colour.index);
    } else {
      std::snprintf(escape, sizeof escape, "\x1b[38;2;%d;%d;%dm", rgb.red, rgb.green, rgb.blue);
    }
    row_ += escape;
  }
  void stop_colour() override { row_ += "\x1b[39m"; }
  // The only escape sequences are the form's own: an ESC, or under UTF-8 a C1
  // control, of text passed through is written as "?" (drawn text and the ink
  // have none left, banner/canvas.h).
  void plain(const char* data, size_t size) override {
    const char* end = data + size;
    const char* run = data;
    const bool utf8 = options_.text_encoding == TextEncoding::utf8;
    for (const char* p = data; p < end; ++p) {
      unsigned char b = static_cast<unsigned char>(*p);
      size_t n = b == 0x1B ? 1
                 : utf8 && b == 0xC2 && p + 1 < end && static_cast<unsigned char>(p[1]) >= 0x80 &&
                         static_cast<unsigned char>(p[1]) <= 0x9F
                     ? 2
                     : 0;
      if (n == 0) continue;
      row_.append(run, static_cast<size_t>(p - run));
      row_ += '?';
      p += n - 1;
      run = p + 1;
    }
    row_.append(run, static_cast<size_t>(end - run));
  }
};

class HtmlRenderer : public StyledRenderer {
 public:
  using StyledRenderer::StyledRenderer;

  void finish(Output& out) override {
    begin(out);
    out.write(options_.html_fragment ? "</pre>\n" : "</pre>\n</body>\n</html>\n");
  }

 protected:
  void begin(Output& out) override {
    if (begun_) return;
    begun_ = true;
    if (!options_.html_fragment) {
      out.write(
          "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
          "<title>muntal banner</title>\n</head>\n<body>\n");
    }
    // A line feed right after <pre> is not part of its text: the banner's
    // first line, even an empty one, is kept.
    out.write("<pre class=\"muntal\">\n");
  }
  void start_colour(const Rgb& rgb) override {
    char span[40];
    std::snprintf(span, sizeof span, "<span style=\"color:#%02x%02x%02x\">", rgb.red, rgb.green,
                  rgb.blue);
    row_ += span;
  }
  void stop_colour() override { row_ += "</span>"; }
  void plain(const char* data, size_t size) override {
    append_escaped(row_, options_.text_encoding, data, size);
  }

 private:
  bool begun_ = false;
};

}  // namespace

std::unique_ptr<Renderer> make_ansi_renderer(const OptionState& options) {
  return std::make_unique<AnsiRenderer>(options);
}

std::unique_ptr<Renderer> make_html_renderer(const OptionState& options) {
  return std::make_unique<HtmlRenderer>(options);
}

}  // namespace muntal
