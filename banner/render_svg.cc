// The SVG form: a scalable image in which one unit is one dot (and one text
// column). Each block's ink is one path of horizontal runs of dots; plain
// text is a <text> stretched over its columns. Blocks stand one under the
// other as their rows would in the text form (12 rows, an empty one, a row
// per line feed). The image's size is known only at the end, so the body is
// kept until then, in memory up to a few MiB and in temporary files beyond.
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "banner/canvas.h"
#include "banner/classic_typeface.h"
#include "banner/output_form.h"
#include "banner/renderer.h"
#include "base/spill_buffer.h"

namespace muntal {

namespace {

// Pixels per dot in the image's default size.
constexpr int kPixelsPerDot = 4;
// Where a text's baseline stands within its row of one unit.
constexpr const char* kBaseline = ".82";

// The most bytes one run takes: "M", x, " ", y, "h", length, "v1h-", length, "z".
constexpr size_t kRunBytes = 3 * 20 + 8;

// The two digits of every number below 100.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// A number in decimal; the columns and lengths of runs are nearly always
// below 1000.
char* put_number(char* p, unsigned long v) {
  if (v < 10) {
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  if (v < 100) {
    std::memcpy(p, &kDigitPairs[2 * v], 2);
    return p + 2;
  }
  if (v < 1000) {
    *p = static_cast<char>('0' + v / 100);
    std::memcpy(p + 1, &kDigitPairs[2 * (v % 100)], 2);
    return p + 3;
  }
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) *p++ = digits[--n];
  return p;
}

// The horizontal runs of ink of one row of dots, across the glyphs of a
// block, each written as "M<x> <y>h<length>v1h-<length>z" once it ends, at
// `p`, which has room for kRunBytes per run.
class Runs {
 public:
  Runs(char* p, long y) : p_(p) {
    // " <y>h", the same for every run of the row.
    char* q = row_;
    *q++ = ' ';
    q = put_number(q, static_cast<unsigned long>(y));
    *q++ = 'h';
    row_length_ = static_cast<size_t>(q - row_);
  }

  // The `width` dots of `bits` (the leftmost in bit width - 1) at column x on.
  void add(long x, uint64_t bits, int width) {
    if (width <= 0 || bits == 0) return;
    uint64_t u = bits << (64 - width);  // the leftmost dot in the top bit
    long c = x;
    while (u != 0) {
      const int blanks = std::countl_zero(u);
      u <<= blanks;
      c += blanks;
      const int ink = std::countl_one(u);
      u = ink == 64 ? 0 : u << ink;
      if (start_ >= 0 && c == end_) {
        end_ += ink;
      } else {
        close();
        start_ = c;
        end_ = c + ink;
      }
      c += ink;
    }
  }

  // Ends the open run; where the row's runs end.
  char* close() {
    if (start_ < 0) return p_;
    const unsigned long length = static_cast<unsigned long>(end_ - start_);
    char* p = p_;
    *p++ = 'M';
    p = put_number(p, static_cast<unsigned long>(start_));
    std::memcpy(p, row_, row_length_);
    p = put_number(p + row_length_, length);
    std::memcpy(p, "v1h-", 4);
    p = put_number(p + 4, length);
    *p++ = 'z';
    p_ = p;
    start_ = -1;
    return p;
  }

 private:
  char* p_;
  char row_[24];
  size_t row_length_ = 0;
  long start_ = -1;  // the open run, [start_, end_)
  long end_ = -1;
};

class SvgRenderer : public Renderer {
 public:
  explicit SvgRenderer(const OptionState& options) : options_(options) {}

  bool dots_are_characters() const override { return false; }

  void block(const BlockLayout& block, long pad, Output&) override {
    if (column_ > 0) new_line();
    const Typeface& typeface = *block.typeface;
    const int height = typeface.height();
    // The classic font's rows are read directly, with no call through the interface.
    const bool classic = is_classic(typeface);
    // Runs are at most one per two columns of a row, and one more.
    const long columns = pad + block.cursor;
    const size_t bound =
        static_cast<size_t>(height) * (static_cast<size_t>(columns) / 2 + 2) * kRunBytes;
    if (path_.size() < bound) path_.resize(bound);
    char* const start = path_.data();
    char* p = start;
    for (int r = 0; r < height; ++r) {
      Runs runs(p, row_ + r);
      for (const LayoutItem& item : block.items) {
        if (item.kind != LayoutKind::glyph) continue;
        const long x = pad + item.column;
        if (classic) {
          runs.add(x, glyph_row(GlyphFont[item.glyph], r), kGlyphColumns);
        } else {
          const GlyphShape shape = typeface.shape(item.glyph);
          runs.add(x, shape.row(r), shape.width);
        }
      }
      p = runs.close();
    }
    if (p != start) {
      std::string& dots = dots_.held();
      dots += "<path d=\"";
      dots.append(start, static_cast<size_t>(p - start));
      dots += "\"/>\n";
      dots_.settle();
    }
    for (const LayoutItem& item : block.items) {
      if (item.kind != LayoutKind::text || item.text_length == 0) continue;
      add_text(pad + item.column, row_ + typeface.baseline(), item.columns,
               block.text.data() + item.text_offset, item.text_length);
    }
    widen(pad + block.cursor);
    // A block placed within the banner width is seen against that width, as
    // the text form's rows are in a terminal of that width: the image spans
    // it, so that a centred block has its blank on both sides.
    if (options_.align != Align::left) widen(options_.banner_width);
    row_ += height + 1;  // the rows and the empty line under them
  }

  void text(const char* data, size_t size, Output&) override {
    const char* end = data + size;
    while (data < end) {
      const char* line_end = data;
      while (line_end < end && *line_end != '\n') ++line_end;
      if (line_end > data) {
        long columns = static_cast<long>(text_columns(options_.text_encoding, data, line_end));
        add_text(column_, row_, columns, data, static_cast<size_t>(line_end - data));
        column_ += columns;
        widen(column_);
      }
      if (line_end < end) new_line();
      data = line_end + 1;
    }
  }

  void finish(Output& out) override {
    // After a failed temporary file the body is not whole: no image at all.
    if (dots_.failed() || texts_.failed()) return;
    if (column_ > 0) new_line();
    const long width = width_ > 0 ? width_ : 1;
    const long height = row_ > 0 ? row_ : 1;
    std::string fill = "#000000";
    std::string head;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %ld %ld\" "
                  "width=\"%ld\" height=\"%ld\">\n",
                  width, height, width * kPixelsPerDot, height * kPixelsPerDot);
    head = buffer;
    const InkColor& colour = options_.ink_color;
    if (colour.kind == ColorKind::rainbow) {
      // The hues across the banner width, as the other forms shade them.
      const long banner = options_.banner_width;
      std::snprintf(buffer, sizeof buffer,
                    "<defs><linearGradient id=\"rainbow\" gradientUnits=\"userSpaceOnUse\" "
                    "x1=\"0\" y1=\"0\" x2=\"%ld\" y2=\"0\">",
                    banner);
      head += buffer;
      for (int stop = 0; stop <= 4; ++stop) {
        Rgb rgb = rainbow_at(banner * stop / 4 - (stop == 4 ? 1 : 0), banner);
        std::snprintf(buffer, sizeof buffer, "<stop offset=\"%d%%\" stop-color=\"#%02x%02x%02x\"/>",
                      stop * 25, rgb.red, rgb.green, rgb.blue);
        head += buffer;
      }
      head += "</linearGradient></defs>\n";
      fill = "url(#rainbow)";
    } else if (colour.kind != ColorKind::none) {
      Rgb rgb = rgb_of(colour);
      std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
      fill = buffer;
    }
    head += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    head += "<g fill=\"" + fill + "\" shape-rendering=\"crispEdges\">\n";
    out.write(head);
    dots_.write_to(out);
    out.write(
        "</g>\n<g font-family=\"monospace\" font-size=\"1\" fill=\"#000000\" "
        "xml:space=\"preserve\">\n");
    texts_.write_to(out);
    out.write("</g>\n</svg>\n");
  }

 private:
  void add_text(long x, long y, long columns, const char* data, size_t size) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer,
                  "<text x=\"%ld\" y=\"%ld%s\" textLength=\"%ld\" "
                  "lengthAdjust=\"spacingAndGlyphs\">",
                  x, y, kBaseline, columns > 0 ? columns : 1);
    std::string& texts = texts_.held();
    texts += buffer;
    append_escaped(texts, options_.text_encoding, data, size);
    texts += "</text>\n";
    texts_.settle();
  }
  void new_line() {
    ++row_;
    column_ = 0;
  }
  void widen(long columns) {
    if (columns > width_) width_ = columns;
  }

  const OptionState& options_;
  // The body, written after the header at the end; past a few MiB in
  // temporary files, so that the memory stays flat in the input.
  std::vector<char> path_;  // a block's path, made before it is kept
  SpillBuffer dots_;        // the paths of the blocks
  SpillBuffer texts_;       // the text elements
  long row_ = 0;            // the next row
  long column_ = 0;         // the column on that row after text between blocks
  long width_ = 0;          // the widest row so far
};

}  // namespace

std::unique_ptr<Renderer> make_svg_renderer(const OptionState& options) {
  return std::make_unique<SvgRenderer>(options);
}

}  // namespace muntal
