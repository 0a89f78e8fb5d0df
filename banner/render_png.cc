// The PNG form: an image of `--scale` pixels per dot (default 4), the ink in
// its colour (the rainbow shaded across the banner width, as the other forms
// shade it), on white or the --background colour, or transparent with
// --background=none. Blocks stand one under the other as in the SVG form;
// plain text keeps its columns and rows blank, as an image has no letters
// but the banner's. The image's height is known only at the end, so its dot
// rows are kept until then, in memory up to a few MiB and in temporary files
// beyond (base/spill_buffer.h). libpng is loaded when the first image is
// written (dlopen), so that no other run pays for it.
#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "banner/canvas.h"
#include "banner/classic_typeface.h"
#include "banner/output_form.h"
#include "banner/renderer.h"
#include "base/fatal.h"
#include "base/spill_buffer.h"

#ifdef MUNTAL_HAVE_PNG
#include <png.h>
#endif

namespace muntal {

namespace {

// The largest side of an image, in pixels: what PNG allows (2^31 - 1).
constexpr long kMaxImageSide = 0x7FFFFFFF;

#ifdef MUNTAL_HAVE_PNG

#define MUNTAL_PNG_FUNCTIONS(X)   \
  X(png_create_write_struct)      \
  X(png_create_info_struct)       \
  X(png_destroy_write_struct)     \
  X(png_set_write_fn)             \
  X(png_get_io_ptr)               \
  X(png_set_longjmp_fn)           \
  X(png_longjmp)                  \
  X(png_get_error_ptr)            \
  X(png_set_user_limits)          \
  X(png_set_IHDR)                 \
  X(png_set_PLTE)                 \
  X(png_set_tRNS)                 \
  X(png_set_compression_level)    \
  X(png_set_compression_strategy) \
  X(png_set_filter)               \
  X(png_write_info)               \
  X(png_write_row)                \
  X(png_write_end)

struct PngLibrary {
#define MUNTAL_PNG_POINTER(name) decltype(&::name) name = nullptr;
  MUNTAL_PNG_FUNCTIONS(MUNTAL_PNG_POINTER)
#undef MUNTAL_PNG_POINTER
  bool loaded = false;
};

// libpng, loaded once; null when it cannot be.
const PngLibrary* png_library() {
  static const PngLibrary library = [] {
    PngLibrary made;
    void* handle = dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return made;
    bool all = true;
#define MUNTAL_PNG_LOAD(name)                                            \
  made.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  all = all && made.name != nullptr;
    MUNTAL_PNG_FUNCTIONS(MUNTAL_PNG_LOAD)
#undef MUNTAL_PNG_LOAD
    made.loaded = all;
    return made;
  }();
  return library.loaded ? &library : nullptr;
}

#endif  // MUNTAL_HAVE_PNG

// A kept dot row: its row number, its words, where its colours come from
// (its row within its block and the block's plan, banner/output_form.h),
// then the words (the leftmost dot in the top bit of the first).
struct RowHead {
  uint64_t y;
  uint64_t words;
  int64_t r;
  ShadePlan plan;
};

// Reads the kept rows back in order as they are written out of the buffer,
// in pieces of any size, and hands each whole one to `row`.
class RowReader : public RawWriter {
 public:
  template <typename F>
  explicit RowReader(F&& row) : row_(std::forward<F>(row)) {}
  long write_some(const char* data, size_t size) override {
    pending_.append(data, size);
    size_t at = 0;
    while (pending_.size() - at >= sizeof(RowHead)) {
      RowHead head;
      std::memcpy(&head, pending_.data() + at, sizeof head);
      const size_t bytes = sizeof head + head.words * 8;
      if (pending_.size() - at < bytes) break;
      words_.resize(head.words);
      std::memcpy(words_.data(), pending_.data() + at + sizeof head, head.words * 8);
      row_(head, words_);
      at += bytes;
    }
    pending_.erase(0, at);
    return static_cast<long>(size);
  }

 private:
  std::function<void(const RowHead&, const std::vector<uint64_t>&)> row_;
  std::string pending_;
  std::vector<uint64_t> words_;
};

class PngRenderer : public Renderer {
 public:
  explicit PngRenderer(const OptionState& options) : options_(options) {}

  bool dots_are_characters() const override { return false; }

  void block(const BlockLayout& block, long pad, Output&) override {
    if (column_ > 0) new_line();
    const Typeface& typeface = *block.typeface;
    const int height = typeface.height();
    const bool classic = is_classic(typeface);
    const long columns = pad + block.cursor;
    const size_t words = static_cast<size_t>(columns) / 64 + 2;
    const ShadePlan plan = shade_plan(options_, options_.banner_width, block.cursor, height, pad);
    std::vector<uint64_t>& row = row_bits_;
    for (int r = 0; r < height; ++r) {
      row.assign(words, 0);
      bool any = false;
      for (const LayoutItem& item : block.items) {
        if (item.kind != LayoutKind::glyph) continue;
        const long x = pad + item.column;
        uint64_t bits;
        int width;
        if (classic) {
          bits = glyph_row(GlyphFont[item.glyph], r);
          width = kGlyphColumns;
        } else {
          const GlyphShape shape = typeface.shape(item.glyph);
          bits = shape.row(r);
          width = shape.width;
        }
        if (bits == 0 || width <= 0 || x < 0) continue;
        any = true;
        // The dots left-aligned in 64 bits, then placed at column x.
        const uint64_t u = bits << (64 - width);
        const size_t w = static_cast<size_t>(x) / 64;
        const unsigned shift = static_cast<unsigned>(x % 64);
        row[w] |= u >> shift;
        if (shift > 0 && w + 1 < words) row[w + 1] |= u << (64 - shift);
      }
      if (!any) continue;
      size_t used = words;
      while (used > 0 && row[used - 1] == 0) --used;
      const RowHead head{static_cast<uint64_t>(row_ + r), used, r, plan};
      dots_.append(std::string_view(reinterpret_cast<const char*>(&head), sizeof head));
      dots_.append(std::string_view(reinterpret_cast<const char*>(row.data()), used * 8));
    }
    widen(columns);
    if (options_.align != Align::left) widen(options_.banner_width);
    row_ += height + 1;
  }

  void text(const char* data, size_t size, Output&) override {
    const char* end = data + size;
    while (data < end) {
      const char* line_end = data;
      while (line_end < end && *line_end != '\n') ++line_end;
      if (line_end > data) {
        column_ += static_cast<long>(text_columns(options_.text_encoding, data, line_end));
        widen(column_);
      }
      if (line_end < end) new_line();
      data = line_end + 1;
    }
  }

  void finish(Output& out) override {
    if (dots_.failed()) return;
    if (column_ > 0) new_line();
    const long scale = options_.image_scale;
    const long width = width_ > 0 ? width_ : 1;
    const long height = row_ > 0 ? row_ : 1;
    if (width * scale > kMaxImageSide || height * scale > kMaxImageSide) {
      fatal_error(1, "muntal: the image would be %ld by %ld pixels, more than %ld a side\n",
                  width * scale, height * scale, kMaxImageSide);
    }
    write_image(out, width, height, scale);
  }

 private:
#ifdef MUNTAL_HAVE_PNG
  // Where libpng's bytes go: into `out`; a failed write is kept and thrown
  // once libpng has returned, as an exception must not pass through it.
  struct Sink {
    Output* out;
    bool failed = false;
    WriteError error{0};
  };
  // Runs `body` with libpng's errors caught: false when libpng gave up
  // (longjmp). Nothing of this frame outlives the jump.
  static bool guarded(const PngLibrary* png, png_structp p, void (*body)(void*), void* arg) {
    if (setjmp(*png->png_set_longjmp_fn(p, longjmp, sizeof(jmp_buf))) != 0) return false;
    body(arg);
    return true;
  }
  static void write_bytes(png_structp png, png_bytep data, size_t size) {
    Sink* sink = static_cast<Sink*>(png_library()->png_get_io_ptr(png));
    if (sink->failed) return;
    try {
      sink->out->write(reinterpret_cast<const char*>(data), size);
    } catch (const WriteError& e) {
      sink->failed = true;
      sink->error = e;
    }
  }
  static void flush_bytes(png_structp) {}
  // libpng's warnings are of no use to the user; its error is kept for our
  // message, and ends the image (longjmp to guarded).
  static void ignore_warning(png_structp, png_const_charp) {}
  static void keep_error(png_structp png, png_const_charp message) {
    const PngLibrary* library = png_library();
    *static_cast<std::string*>(library->png_get_error_ptr(png)) = message;
    library->png_longjmp(png, 1);
  }

  void write_image(Output& out, long width, long height, long scale) {
    const PngLibrary* png = png_library();
    if (png == nullptr) {
      fatal_error(1,
                  "muntal: cannot write a PNG image: libpng (libpng16.so.16) is not installed\n");
    }
    const InkColor& colour = options_.ink_color;
    const bool rainbow = colour.kind == ColorKind::rainbow;
    const bool transparent = options_.background_none != 0;
    const Rgb ink = colour.kind == ColorKind::none ? Rgb{0, 0, 0} : rgb_of(colour);
    const Rgb paper = options_.background.kind == ColorKind::none ? Rgb{255, 255, 255}
                                                                  : rgb_of(options_.background);
    // One colour: two palette entries, one bit a pixel. A colour that
    // changes from dot to dot (the rainbow, a gradient): 8 bits a channel,
    // with alpha for a transparent image.
    const bool shaded = rainbow || colour.kind == ColorKind::gradient;
    const int channels = !shaded ? 0 : transparent ? 4 : 3;
    const size_t pixels = static_cast<size_t>(width * scale);
    const size_t line_bytes = !shaded ? (pixels + 7) / 8 : pixels * static_cast<size_t>(channels);
    Sink sink{&out};
    std::string error;
    png_structp p =
        png->png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, keep_error, ignore_warning);
    if (p == nullptr) fatal_error(1, "muntal: cannot write a PNG image: out of memory\n");
    png_infop info = png->png_create_info_struct(p);
    std::vector<png_byte> blank(line_bytes, 0);
    if (shaded) {
      for (size_t i = 0; i < pixels; ++i) {
        png_byte* px = &blank[i * static_cast<size_t>(channels)];
        px[0] = static_cast<png_byte>(paper.red);
        px[1] = static_cast<png_byte>(paper.green);
        px[2] = static_cast<png_byte>(paper.blue);
        if (channels == 4) px[3] = 0;
      }
    }
    std::vector<png_byte> line(line_bytes, 0);
    png_color palette[2] = {{static_cast<png_byte>(paper.red), static_cast<png_byte>(paper.green),
                             static_cast<png_byte>(paper.blue)},
                            { static_cast<png_byte>(ink.red),
                              static_cast<png_byte>(ink.green),
                              static_cast<png_byte>(ink.blue) }};
    auto write = [&]() {
      png->png_set_write_fn(p, &sink, write_bytes, flush_bytes);
      // The largest image PNG allows, not libpng's default limit of a
      // million rows.
      png->png_set_user_limits(p, kMaxImageSide, kMaxImageSide);
      const int type = !shaded         ? PNG_COLOR_TYPE_PALETTE
                       : channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA
                                       : PNG_COLOR_TYPE_RGB;
      png->png_set_IHDR(p, info, static_cast<png_uint_32>(pixels),
                        static_cast<png_uint_32>(height * scale), shaded ? 8 : 1, type,
                        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      if (!shaded) png->png_set_PLTE(p, info, palette, 2);
      if (transparent && !shaded) {
        png_byte alpha[1] = {0};
        png->png_set_tRNS(p, info, alpha, 1, nullptr);
      }
      // Rows repeat `scale` times: the filter that takes the row above
      // makes the repeats runs of zeros.
      png->png_set_filter(p, 0, scale > 1 ? PNG_FILTER_UP : PNG_FILTER_NONE);
      // Runs of one byte are most of the image: zlib's run-length matching
      // at its fastest level finds them at a fraction of the default's cost
      // (measured in bench/RESULTS.md).
      png->png_set_compression_level(p, 1);
      png->png_set_compression_strategy(p, 3);  // Z_RLE
      png->png_write_info(p, info);
      long next = 0;  // the next image row of dots to write
      auto put = [&](const png_byte* bytes) {
        for (long s = 0; s < scale; ++s) png->png_write_row(p, const_cast<png_byte*>(bytes));
      };
      RowReader reader([&](const RowHead& head, const std::vector<uint64_t>& words) {
        for (const long y = static_cast<long>(head.y); next < y; ++next) put(blank.data());
        if (shaded) {
          line = blank;
          shade(head, words, width, scale, channels, line);
        } else {
          expand(words, width, scale, line);
        }
        put(line.data());
        ++next;
      });
      {
        Output rows(&reader, 1 << 16);
        rows.write_from_this_thread();
        dots_.write_to(rows);
        rows.flush();
      }
      for (; next < height; ++next) put(blank.data());
      png->png_write_end(p, info);
    };
    using Write = decltype(write);
    const bool ok =
        info != nullptr && guarded(
                               png, p, [](void* arg) { (*static_cast<Write*>(arg))(); }, &write);
    png->png_destroy_write_struct(&p, info != nullptr ? &info : nullptr);
    if (sink.failed) throw sink.error;
    if (!ok) fatal_error(1, "muntal: cannot write a PNG image: %s\n", error.c_str());
  }

  // A dot row as one line of pixels of one colour: palette index 0 the
  // background, 1 the ink, one bit a pixel.
  static void expand(const std::vector<uint64_t>& words, long width, long scale,
                     std::vector<png_byte>& line) {
    std::fill(line.begin(), line.end(), 0);
    for (size_t w = 0; w < words.size(); ++w) {
      uint64_t u = words[w];
      while (u != 0) {
        const int lead = std::countl_zero(u);
        u &= ~(uint64_t{1} << (63 - lead));
        const long x = static_cast<long>(w * 64) + lead;
        if (x >= width) return;
        const size_t from = static_cast<size_t>(x * scale);
        for (long s = 0; s < scale; ++s) {
          const size_t px = from + static_cast<size_t>(s);
          line[px / 8] |= static_cast<png_byte>(0x80 >> (px % 8));
        }
      }
    }
  }

  // The ink dots of a row in the colours the plan gives them, onto `line`
  // (the background already).
  void shade(const RowHead& head, const std::vector<uint64_t>& words, long width, long scale,
             int channels, std::vector<png_byte>& line) const {
    for (size_t w = 0; w < words.size(); ++w) {
      uint64_t u = words[w];
      while (u != 0) {
        const int lead = std::countl_zero(u);
        u &= ~(uint64_t{1} << (63 - lead));
        const long x = static_cast<long>(w * 64) + lead;
        if (x >= width) return;
        const Rgb rgb = shade_colour(options_.ink_color, head.plan,
                                     head.plan.index(static_cast<long>(head.r), x));
        for (long s = 0; s < scale; ++s) {
          png_byte* px = &line[static_cast<size_t>((x * scale + s) * channels)];
          px[0] = static_cast<png_byte>(rgb.red);
          px[1] = static_cast<png_byte>(rgb.green);
          px[2] = static_cast<png_byte>(rgb.blue);
          if (channels == 4) px[3] = 255;
        }
      }
    }
  }
#else
  void write_image(Output&, long, long, long) {
    fatal_error(1, "muntal: this muntal was built without PNG images (libpng-dev)\n");
  }
#endif

  void new_line() {
    ++row_;
    column_ = 0;
  }
  void widen(long columns) {
    if (columns > width_) width_ = columns;
  }

  const OptionState& options_;
  SpillBuffer dots_;  // the kept dot rows (RowHead, words)
  std::vector<uint64_t> row_bits_;
  long row_ = 0;
  long column_ = 0;
  long width_ = 0;
};

}  // namespace

std::unique_ptr<Renderer> make_png_renderer(const OptionState& options) {
  return std::make_unique<PngRenderer>(options);
}

}  // namespace muntal
