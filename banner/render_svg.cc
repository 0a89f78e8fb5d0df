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
#include <string_view>
#include <vector>

#include "banner/canvas.h"
#include "banner/classic_typeface.h"
#include "banner/output_form.h"
#include "banner/renderer.h"
#include "base/spill_buffer.h"

namespace muntal {

namespace {

// The paths and the text elements share the memory of one SpillBuffer: once
// the two hold that much between them, both go to temporary files, each
// holding this much in memory.
constexpr size_t kBodyHeld = SpillBuffer::kHeldBytes;
constexpr size_t kHeldOnceSpilling = 1 << 16;

// Pixels per dot in the image's default size.
constexpr int kPixelsPerDot = 4;
// Where a text's baseline stands within its row of one unit.
constexpr const char* kBaseline = ".82";

// The most bytes one run takes: "M", x, " ", y, "h", length, "v1h-", length,
// "z", with room for the fixed-size stores below to write past its end.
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

// A number in decimal.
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
  // The rows grow with the input: three digits at a time.
  p = put_number(p, v / 1000);
  const unsigned long low = v % 1000;
  *p = static_cast<char>('0' + low / 100);
  std::memcpy(p + 1, &kDigitPairs[2 * (low % 100)], 2);
  return p + 3;
}

// The columns and lengths of runs are nearly always below this, and their
// text comes from tables: one fixed-size store and a step by its length.
constexpr unsigned long kTabled = 1024;

// The decimal digits of v < 10000; how many.
constexpr size_t digits_of(unsigned long v, char* out) {
  size_t n = 0;
  if (v >= 1000) out[n++] = static_cast<char>('0' + v / 1000);
  if (v >= 100) out[n++] = static_cast<char>('0' + v / 100 % 10);
  if (v >= 10) out[n++] = static_cast<char>('0' + v / 10 % 10);
  out[n++] = static_cast<char>('0' + v % 10);
  return n;
}

// The start of a run at each column below kTabled: "M<x>", its length in the
// last byte.
constexpr auto kRunStarts = [] {
  std::array<std::array<char, 8>, kTabled> table{};
  for (unsigned long v = 0; v < kTabled; ++v) {
    std::array<char, 8>& e = table[v];
    e[0] = 'M';
    e[7] = static_cast<char>(1 + digits_of(v, &e[1]));
  }
  return table;
}();

// The end of a run of each length below kTabled: "<length>v1h-<length>z",
// its length in the last byte.
constexpr auto kRunEnds = [] {
  std::array<std::array<char, 16>, kTabled> table{};
  for (unsigned long v = 0; v < kTabled; ++v) {
    std::array<char, 16>& e = table[v];
    char digits[4] = {};
    const size_t n = digits_of(v, digits);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) e[k++] = digits[i];
    for (char ch : {'v', '1', 'h', '-'}) e[k++] = ch;
    for (size_t i = 0; i < n; ++i) e[k++] = digits[i];
    e[k++] = 'z';
    e[15] = static_cast<char>(k);
  }
  return table;
}();

// " <y>h" of the runs of row y, in a buffer of 24 bytes.
size_t put_row(char* row, long y) {
  char* q = row;
  *q++ = ' ';
  q = put_number(q, static_cast<unsigned long>(y));
  *q++ = 'h';
  return static_cast<size_t>(q - row);
}

// Turns " <y>h" (put_row) into " <y + 1>h".
void next_row(char* row, size_t& row_length) {
  // The digits are row[1] to row[row_length - 2].
  for (size_t i = row_length - 2; i >= 1; --i) {
    if (row[i] != '9') {
      ++row[i];
      return;
    }
    row[i] = '0';
  }
  // All nines: one more digit, a 1 and zeros.
  row[1] = '1';
  row[row_length - 1] = '0';
  row[row_length] = 'h';
  ++row_length;
}

// Writes the run of dots [start, end) on the row whose " <y>h" is `row` (24
// bytes, `row_length` of them used), at p, which has room for kRunBytes;
// where it ends.
inline char* put_run(char* p, long start, long end, const char* row, size_t row_length) {
  const unsigned long length = static_cast<unsigned long>(end - start);
  const unsigned long x = static_cast<unsigned long>(start);
  static_assert((kTabled & (kTabled - 1)) == 0);
  if ((x | length) < kTabled) {
    const std::array<char, 8>& head = kRunStarts[x];
    std::memcpy(p, head.data(), 8);
    p += head[7];
    std::memcpy(p, row, 24);
    p += row_length;
    const std::array<char, 16>& tail = kRunEnds[length];
    std::memcpy(p, tail.data(), 16);
    return p + tail[15];
  }
  *p++ = 'M';
  p = put_number(p, x);
  std::memcpy(p, row, row_length);
  p = put_number(p + row_length, length);
  std::memcpy(p, "v1h-", 4);
  p = put_number(p + 4, length);
  *p++ = 'z';
  return p;
}

// The runs of one row of dots laid as `words` words (the leftmost column in
// the top bit of the first), written at p as put_run does; where they end.
char* put_row_runs(char* p, const uint64_t* bits, size_t words, const char* row,
                   size_t row_length) {
  long start = -1;  // the open run, [start, end)
  long end = -1;
  for (size_t w = 0; w < words; ++w) {
    uint64_t u = bits[w];
    long c = static_cast<long>(w * 64);
    while (u != 0) {
      const int blanks = std::countl_zero(u);
      u <<= blanks;
      c += blanks;
      // The ink from the top bit, at most 63 dots at a time: a word of all
      // ink ends with a run of one dot, which the next step joins.
      const int ink = std::countl_zero(~u | 1);
      u <<= ink;
      if (c == end) {
        end += ink;
      } else {
        if (start >= 0) p = put_run(p, start, end, row, row_length);
        start = c;
        end = c + ink;
      }
      c += ink;
    }
  }
  if (start >= 0) p = put_run(p, start, end, row, row_length);
  return p;
}

// The horizontal runs of ink of one row of dots, across the glyphs of a
// block, each written as "M<x> <y>h<length>v1h-<length>z" once it ends, at
// `p`, which has room for kRunBytes per run.
class Runs {
 public:
  Runs(char* p, long y) : p_(p) { row_length_ = put_row(row_, y); }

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
    p_ = put_run(p_, start_, end_, row_, row_length_);
    start_ = -1;
    return p_;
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
    static constexpr std::string_view kPlainPathStart = "<path d=\"";
    static constexpr std::string_view kPathEnd = "\"/>\n";
    // A gradient is drawn over each block's path from a gradient of its own.
    const std::string shaded =
        options_.ink_color.kind == ColorKind::gradient ? gradient_path_start(block, pad) : "";
    const std::string_view kPathStart = shaded.empty() ? kPlainPathStart : shaded;
    const size_t bound =
        kPathStart.size() +
        static_cast<size_t>(height) * (static_cast<size_t>(columns) / 2 + 2) * kRunBytes +
        kPathEnd.size();
    // The path is written straight into the kept body.
    char* const path = dots_.reserve(bound);
    std::memcpy(path, kPathStart.data(), kPathStart.size());
    char* const start = path + kPathStart.size();
    char* p = start;
    if (classic && lay_classic_rows(block, pad)) {
      const size_t words = row_words_;
      char row[24];
      size_t row_length = 0;
      for (int r = 0; r < kGlyphRows; ++r) {
        if (r == 0) {
          row_length = put_row(row, row_);
        } else {
          next_row(row, row_length);
        }
        p = put_row_runs(p, &rows_[static_cast<size_t>(r) * words], words, row, row_length);
      }
    } else {
      for (int r = 0; r < height; ++r) {
        Runs runs(p, row_ + r);
        for (const LayoutItem& item : block.items) {
          if (item.kind != LayoutKind::glyph) continue;
          const long x = pad + item.column;
          if (classic) {
            runs.add(x, glyph_row(GlyphFont[item.glyph], r), kGlyphColumns);
          } else {
            const GlyphShape shape = typeface.shape(item.glyph);
            for (int k = 0; k < shape.words(); ++k) {
              runs.add(x + static_cast<long>(k) * kRowWordDots, shape.word(r, k),
                       shape.word_width(k));
            }
          }
        }
        p = runs.close();
      }
    }
    if (p != start) {
      std::memcpy(p, kPathEnd.data(), kPathEnd.size());
      dots_.commit(static_cast<size_t>(p - path) + kPathEnd.size());
      bound_body();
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

  // A linearGradient over the block whose colours fall on the dots as the
  // other forms give them (banner/output_form.h, ShadePlan), and the start
  // of a path drawn with it.
  std::string gradient_path_start(const BlockLayout& block, long pad) {
    const int height = block.typeface->height();
    const ShadePlan plan = shade_plan(options_, options_.banner_width, block.cursor, height, pad);
    // Where position 0 and position 1 of the gradient lie.
    double x1 = static_cast<double>(plan.origin), y1 = static_cast<double>(row_);
    double x2 = x1, y2 = y1;
    const double length = static_cast<double>(plan.count);
    if (plan.row_step == 0) {
      x2 = x1 + length;
    } else if (plan.column_step == 0) {
      y2 = y1 + length;
    } else {
      // Along (1, 2), so that a dot's position is (x + 2y) / length; a dot's
      // middle then falls where the other forms take its colour.
      x1 += 1;
      x2 = x1 + length / 5;
      y2 = y1 + 2 * length / 5;
    }
    const InkColor& colour = options_.ink_color;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "<linearGradient id=\"g%ld\" gradientUnits=\"userSpaceOnUse\" x1=\"%g\" "
                  "y1=\"%g\" x2=\"%g\" y2=\"%g\">",
                  gradients_, x1, y1, x2, y2);
    std::string start = buffer;
    for (int s = 0; s < colour.stop_count; ++s) {
      const ColorStop& stop = colour.stops[s];
      std::snprintf(buffer, sizeof buffer, "<stop offset=\"%g\" stop-color=\"#%02x%02x%02x\"/>",
                    colour.stop_count > 1 ? static_cast<double>(s) / (colour.stop_count - 1) : 0.0,
                    stop.red, stop.green, stop.blue);
      start += buffer;
    }
    std::snprintf(buffer, sizeof buffer, "</linearGradient>\n<path fill=\"url(#g%ld)\" d=\"",
                  gradients_);
    ++gradients_;
    return start + buffer;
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
    // After a failed temporary file the image holds what was appended
    // before the failure, which the buffers still have whole.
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
    // White paper unless the background is another colour, or none at all.
    if (options_.background.kind != ColorKind::none) {
      const Rgb paper = rgb_of(options_.background);
      std::snprintf(buffer, sizeof buffer,
                    "<rect width=\"100%%\" height=\"100%%\" fill=\"#%02x%02x%02x\"/>\n", paper.red,
                    paper.green, paper.blue);
      head += buffer;
    } else if (!options_.background_none) {
      head += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    }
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
  // Lays the classic font's glyphs of `block` into one bitmap per dot row
  // (rows_, row_words_ words each, the leftmost column in the top bit of the
  // first), so that each row's runs are found word by word. When the glyphs
  // stand left to right without overlapping, as the layout places them, these
  // are the runs glyph by glyph would give, in the same order; else false.
  bool lay_classic_rows(const BlockLayout& block, long pad) {
    long end = 0;  // the right edge of the glyphs so far
    for (const LayoutItem& item : block.items) {
      if (item.kind != LayoutKind::glyph) continue;
      const long x = pad + item.column;
      if (x < end) return false;
      end = x + kGlyphColumns;
    }
    const size_t words = static_cast<size_t>(end) / 64 + 1;
    row_words_ = words;
    rows_.assign(words * kGlyphRows, 0);
    static_assert(kGlyphRows % 2 == 0 && kGlyphColumns == 12, "rows are read in pairs of 3 bytes");
    for (const LayoutItem& item : block.items) {
      if (item.kind != LayoutKind::glyph) continue;
      const size_t x = static_cast<size_t>(pad + item.column);
      const size_t w = x / 64;
      const unsigned shift = static_cast<unsigned>(x % 64);
      uint64_t* row = &rows_[w];
      const uint8_t* b = GlyphFont[item.glyph].bytes;
      for (int pair = 0; pair < kGlyphRows / 2; ++pair, b += 3) {
        const uint64_t upper = static_cast<uint64_t>(b[0] << 4 | b[1] >> 4) << 52;
        const uint64_t lower = static_cast<uint64_t>((b[1] & 0x0F) << 8 | b[2]) << 52;
        row[0] |= upper >> shift;
        row[words] |= lower >> shift;
        if (shift > 64 - kGlyphColumns) {
          row[1] |= upper << (64 - shift);
          row[words + 1] |= lower << (64 - shift);
        }
        row += 2 * words;
      }
    }
    return true;
  }

  void add_text(long x, long y, long columns, const char* data, size_t size) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer,
                  "<text x=\"%ld\" y=\"%ld%s\" textLength=\"%ld\" "
                  "lengthAdjust=\"spacingAndGlyphs\">",
                  x, y, kBaseline, columns > 0 ? columns : 1);
    std::string& text = text_;
    text = buffer;
    append_escaped(text, options_.text_encoding, data, size);
    text += "</text>\n";
    texts_.append(text);
    bound_body();
  }
  // Once the paths and the texts held reach one buffer's bytes between them,
  // both go through temporary files: the memory then stays small however
  // many of either there are (random text makes as many bytes of texts as of
  // paths).
  void bound_body() {
    if (body_spilling_ || dots_.size() + texts_.size() < kBodyHeld) return;
    body_spilling_ = true;
    dots_.hold_at_most(kHeldOnceSpilling);
    texts_.hold_at_most(kHeldOnceSpilling);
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
  SpillBuffer dots_;            // the paths of the blocks
  SpillBuffer texts_;           // the text elements
  std::string text_;            // a text element, made before it is kept
  bool body_spilling_ = false;  // both parts held at most kHeldOnceSpilling
  std::vector<uint64_t> rows_;  // a block's dot rows (lay_classic_rows)
  size_t row_words_ = 0;
  long row_ = 0;        // the next row
  long gradients_ = 0;  // linearGradient elements written
  long column_ = 0;     // the column on that row after text between blocks
  long width_ = 0;      // the widest row so far
};

}  // namespace

std::unique_ptr<Renderer> make_svg_renderer(const OptionState& options) {
  return std::make_unique<SvgRenderer>(options);
}

}  // namespace muntal
