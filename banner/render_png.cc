// The PNG form: an image of `--scale` pixels per dot (default 4), the ink in
// its colour (the rainbow shaded across the banner width, as the other forms
// shade it), on white or the --background colour, or transparent with
// --background=none. Blocks stand one under the other as in the SVG form;
// plain text keeps its columns and rows blank, as an image has no letters
// but the banner's. The image's height is known only at the end, so its dot
// rows are kept until then, in memory up to a few MiB and in temporary files
// beyond (base/spill_buffer.h). libpng writes the image's chunks and zlib
// deflates its pixel rows, in pieces on several threads; both are loaded
// when the first image is written (dlopen), so that no other run pays for
// them.
#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "banner/canvas.h"
#include "banner/classic_typeface.h"
#include "banner/output_form.h"
#include "banner/renderer.h"
#include "base/fatal.h"
#include "base/spill_buffer.h"

#ifdef MUNTAL_HAVE_PNG
#include <png.h>
#include <zlib.h>
#endif

namespace muntal {

namespace {

// The largest side of an image, in pixels: what PNG allows (2^31 - 1).
constexpr long kMaxImageSide = 0x7FFFFFFF;

#ifdef MUNTAL_HAVE_PNG

#define MUNTAL_PNG_FUNCTIONS(X) \
  X(png_create_write_struct)    \
  X(png_create_info_struct)     \
  X(png_destroy_write_struct)   \
  X(png_set_write_fn)           \
  X(png_get_io_ptr)             \
  X(png_set_longjmp_fn)         \
  X(png_longjmp)                \
  X(png_get_error_ptr)          \
  X(png_set_user_limits)        \
  X(png_set_IHDR)               \
  X(png_set_PLTE)               \
  X(png_set_tRNS)               \
  X(png_write_info)             \
  X(png_write_chunk)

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

// zlib, which libpng itself needs, for the image data: deflated here in
// pieces on several threads, which libpng's one row at a time cannot.
#define MUNTAL_Z_FUNCTIONS(X) \
  X(deflateInit2_)            \
  X(deflate)                  \
  X(deflateReset)             \
  X(deflateEnd)               \
  X(adler32)                  \
  X(adler32_combine)

struct ZLibrary {
#define MUNTAL_Z_POINTER(name) decltype(&::name) name = nullptr;
  MUNTAL_Z_FUNCTIONS(MUNTAL_Z_POINTER)
#undef MUNTAL_Z_POINTER
  bool loaded = false;
};

const ZLibrary* z_library() {
  static const ZLibrary library = [] {
    ZLibrary made;
    void* handle = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return made;
    bool all = true;
#define MUNTAL_Z_LOAD(name)                                              \
  made.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  all = all && made.name != nullptr;
    MUNTAL_Z_FUNCTIONS(MUNTAL_Z_LOAD)
#undef MUNTAL_Z_LOAD
    made.loaded = all;
    return made;
  }();
  return library.loaded ? &library : nullptr;
}

// Threads that run the tasks given them, in turn; each task's result comes
// through its future. Joined when it ends, after the tasks given.
class TaskThreads {
 public:
  explicit TaskThreads(unsigned count) {
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { run(); });
  }
  ~TaskThreads() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      ending_ = true;
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  template <typename Result>
  std::future<Result> give(std::function<Result()> task) {
    auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
    std::future<Result> result = packaged->get_future();
    {
      std::lock_guard<std::mutex> hold(lock_);
      tasks_.push_back([packaged] { (*packaged)(); });
    }
    ready_.notify_one();
    return result;
  }

 private:
  void run() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> hold(lock_);
        ready_.wait(hold, [this] { return ending_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

// The image data (the zlib stream of the filtered pixel rows) as IDAT
// chunks: the rows gathered into pieces of kPiece bytes, each deflated by
// one of `threads` threads (as many pieces at once, written in order) and
// ended with a sync flush, so that the pieces joined are one stream; the
// stream's checksum combined from the pieces'. A row is its filter byte and
// its pixels; a repeated row is written with the filter "up", all zeros.
// Pieces of 64 KiB: the memory held stays small, and zlib's cost per piece
// (a reset and a flush) is a small part of deflating it.
class ImageData {
 public:
  static constexpr size_t kPiece = size_t{1} << 16;

  ImageData(const ZLibrary* z, const PngLibrary* png, png_structp p, unsigned threads)
      : z_(z), png_(png), p_(p), threads_(threads), workers_(threads) {
    raw_.reserve(kPiece + (kPiece >> 4));
  }
  ~ImageData() {
    for (std::future<Piece>& piece : pending_) {
      if (piece.valid()) piece.wait();
    }
  }

  void row(const png_byte* pixels, size_t size) {
    raw_.push_back(0);  // filter: none
    raw_.insert(raw_.end(), pixels, pixels + size);
    if (raw_.size() >= kPiece) send(false);
  }
  void repeat(size_t size) {
    raw_.push_back(2);  // filter: up, the row above again
    raw_.resize(raw_.size() + size, 0);
    if (raw_.size() >= kPiece) send(false);
  }
  // The last piece and the checksum; false when zlib could not deflate.
  bool finish() {
    send(true);
    while (!pending_.empty()) write_oldest();
    const png_byte sum[4] = {static_cast<png_byte>(adler_ >> 24),
                             static_cast<png_byte>(adler_ >> 16),
                             static_cast<png_byte>(adler_ >> 8), static_cast<png_byte>(adler_)};
    chunk(sum, sizeof sum);
    return ok_;
  }

 private:
  struct Piece {
    std::vector<png_byte> raw;  // given back to be filled again
    std::vector<png_byte> deflated;
    uLong adler = 1;
    bool ok = false;
  };

  // A thread's deflater, made once and reset for each piece: raw deflate
  // (the stream's header and checksum are written by ImageData), at the
  // fastest level with run-length matching, as runs of one byte are most of
  // the image (measured in bench/RESULTS.md).
  struct Deflater {
    const ZLibrary* z = nullptr;
    z_stream stream{};
    bool made = false;
    ~Deflater() {
      if (made) z->deflateEnd(&stream);
    }
    bool ready(const ZLibrary* library) {
      if (made) return z->deflateReset(&stream) == Z_OK;
      z = library;
      made = z->deflateInit2_(&stream, 1, Z_DEFLATED, -15, 6, Z_RLE, ZLIB_VERSION,
                              static_cast<int>(sizeof stream)) == Z_OK;
      return made;
    }
  };

  static Piece deflated(const ZLibrary* z, std::vector<png_byte> raw, std::vector<png_byte> out,
                        bool last) {
    thread_local Deflater deflater;
    Piece piece;
    piece.adler = z->adler32(z->adler32(0, nullptr, 0), raw.data(), static_cast<uInt>(raw.size()));
    if (deflater.ready(z)) {
      z_stream& stream = deflater.stream;
      // Room for the worst case, stored blocks (5 bytes each of up to 64 KiB).
      out.resize(raw.size() + raw.size() / 4096 + 64);
      stream.next_in = raw.data();
      stream.avail_in = static_cast<uInt>(raw.size());
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      const int result = z->deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
      piece.ok =
          result == (last ? Z_STREAM_END : Z_OK) && stream.avail_in == 0 && stream.avail_out > 0;
      out.resize(out.size() - stream.avail_out);
    }
    piece.raw = std::move(raw);
    piece.deflated = std::move(out);
    return piece;
  }

  void send(bool last) {
    if (pending_.size() >= threads_) write_oldest();
    std::vector<png_byte> out;
    if (!spare_out_.empty()) {
      out = std::move(spare_out_.back());
      spare_out_.pop_back();
    }
    const size_t length = raw_.size();
    auto raw = std::make_shared<std::vector<png_byte>>(std::move(raw_));
    auto room = std::make_shared<std::vector<png_byte>>(std::move(out));
    const ZLibrary* z = z_;
    pending_.push_back(workers_.give<Piece>(
        [z, raw, room, last] { return deflated(z, std::move(*raw), std::move(*room), last); }));
    lengths_.push_back(length);
    raw_ = std::vector<png_byte>();
    if (!spare_raw_.empty()) {
      raw_ = std::move(spare_raw_.back());
      spare_raw_.pop_back();
    }
    raw_.clear();
    if (!last) raw_.reserve(kPiece + (kPiece >> 4));
  }

  void write_oldest() {
    Piece piece = pending_.front().get();
    pending_.pop_front();
    const size_t length = lengths_.front();
    lengths_.pop_front();
    ok_ = ok_ && piece.ok;
    if (first_) {
      // The zlib header: deflate with a 32 KiB window, the fastest level.
      const png_byte header[2] = {0x78, 0x01};
      chunk(header, sizeof header);
      first_ = false;
    }
    adler_ = z_->adler32_combine(adler_, piece.adler, static_cast<z_off_t>(length));
    chunk(piece.deflated.data(), piece.deflated.size());
    spare_raw_.push_back(std::move(piece.raw));
    spare_out_.push_back(std::move(piece.deflated));
  }

  void chunk(const png_byte* data, size_t size) {
    if (size == 0) return;
    png_->png_write_chunk(p_, reinterpret_cast<png_const_bytep>("IDAT"), data, size);
  }

  const ZLibrary* z_;
  const PngLibrary* png_;
  png_structp p_;
  unsigned threads_;
  std::vector<png_byte> raw_;
  TaskThreads workers_;
  std::deque<std::future<Piece>> pending_;
  std::deque<size_t> lengths_;  // of the pending pieces' rows
  std::vector<std::vector<png_byte>> spare_raw_, spare_out_;
  uLong adler_ = 1;
  bool first_ = true;
  bool ok_ = true;
};

#endif  // MUNTAL_HAVE_PNG

// A kept dot row: its row number, its words and its row within its block,
// then the words (the leftmost dot in the top bit of the first). When the
// colour is shaded, each block's rows follow a head of kPlanRecord words
// and the block's plan (banner/output_form.h), where their colours come from.
struct RowHead {
  uint64_t y;
  uint32_t words;
  int32_t r;
};
constexpr uint32_t kPlanRecord = 0xFFFFFFFF;

// Reads the kept rows back in order as they are written out of the buffer,
// in pieces of any size, and hands each whole one to `row` with the plan of
// its block.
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
      const size_t body = head.words == kPlanRecord ? sizeof(ShadePlan) : head.words * size_t{8};
      const size_t bytes = sizeof head + body;
      if (pending_.size() - at < bytes) break;
      if (head.words == kPlanRecord) {
        std::memcpy(&plan_, pending_.data() + at + sizeof head, sizeof plan_);
      } else {
        words_.resize(head.words);
        std::memcpy(words_.data(), pending_.data() + at + sizeof head, body);
        row_(head, plan_, words_);
      }
      at += bytes;
    }
    pending_.erase(0, at);
    return static_cast<long>(size);
  }

 private:
  std::function<void(const RowHead&, const ShadePlan&, const std::vector<uint64_t>&)> row_;
  std::string pending_;
  std::vector<uint64_t> words_;
  ShadePlan plan_;
};

// Whether the ink's colour changes from dot to dot (the rainbow, a gradient).
bool shaded_ink(const OptionState& options) {
  return options.ink_color.kind == ColorKind::rainbow ||
         options.ink_color.kind == ColorKind::gradient;
}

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
    if (shaded_ink(options_)) {
      const ShadePlan plan = shade_plan(options_, options_.banner_width, block.cursor, height, pad);
      const RowHead head{0, kPlanRecord, 0};
      dots_.append(std::string_view(reinterpret_cast<const char*>(&head), sizeof head));
      dots_.append(std::string_view(reinterpret_cast<const char*>(&plan), sizeof plan));
    }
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
      const RowHead head{static_cast<uint64_t>(row_ + r), static_cast<uint32_t>(used), r};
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
    const ZLibrary* z = z_library();
    if (z == nullptr) {
      fatal_error(1, "muntal: cannot write a PNG image: zlib (libz.so.1) is not installed\n");
    }
    const InkColor& colour = options_.ink_color;
    const bool transparent = options_.background_none != 0;
    const Rgb ink = colour.kind == ColorKind::none ? Rgb{0, 0, 0} : rgb_of(colour);
    const Rgb paper = options_.background.kind == ColorKind::none ? Rgb{255, 255, 255}
                                                                  : rgb_of(options_.background);
    // One colour: two palette entries, one bit a pixel. A colour that
    // changes from dot to dot (the rainbow, a gradient): 8 bits a channel,
    // with alpha for a transparent image.
    const bool shaded = shaded_ink(options_);
    const int channels = !shaded ? 0 : transparent ? 4 : 3;
    const size_t pixels = static_cast<size_t>(width * scale);
    const size_t line_bytes = !shaded ? (pixels + 7) / 8 : pixels * static_cast<size_t>(channels);
    Sink sink{&out};
    std::string error;
    png_structp p =
        png->png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, keep_error, ignore_warning);
    if (p == nullptr) fatal_error(1, "muntal: cannot write a PNG image: out of memory\n");
    png_infop info = png->png_create_info_struct(p);
    const unsigned processors = std::thread::hardware_concurrency();
    // Up to 4 threads: each holds a deflater and two pieces, and 4 keep the
    // peak memory within 8 MiB (bench/RESULTS.md).
    ImageData data(z, png, p, std::clamp(processors, 1u, 4u));
    bool deflated = true;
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
    // The line has room for the pixels of 8 dots past its end, which
    // expand writes in whole bytes.
    std::vector<png_byte> line(line_bytes + static_cast<size_t>(scale), 0);
    // One colour: the `scale` bytes of pixels that each byte of 8 dots
    // makes, a dot `scale` bits.
    std::vector<png_byte> spread;
    if (!shaded) {
      spread.assign(256 * static_cast<size_t>(scale), 0);
      for (size_t b = 0; b < 256; ++b) {
        for (size_t dot = 0; dot < 8; ++dot) {
          if ((b & (0x80u >> dot)) == 0) continue;
          for (size_t px = dot * static_cast<size_t>(scale);
               px < (dot + 1) * static_cast<size_t>(scale); ++px) {
            spread[b * static_cast<size_t>(scale) + px / 8] |=
                static_cast<png_byte>(0x80u >> (px % 8));
          }
        }
      }
    }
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
      png->png_write_info(p, info);
      long next = 0;  // the next image row of dots to write
      // A row of dots is `scale` rows of pixels, all but the first a repeat.
      auto put = [&](const png_byte* bytes) {
        data.row(bytes, line_bytes);
        for (long s = 1; s < scale; ++s) data.repeat(line_bytes);
      };
      RowReader reader(
          [&](const RowHead& head, const ShadePlan& plan, const std::vector<uint64_t>& words) {
            for (const long y = static_cast<long>(head.y); next < y; ++next) put(blank.data());
            if (shaded) {
              line = blank;
              shade(head, plan, words, width, scale, channels, line);
            } else {
              expand(words, width, scale, spread, line);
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
      deflated = data.finish();
      png->png_write_chunk(p, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    };
    using Write = decltype(write);
    const bool ok =
        info != nullptr && guarded(
                               png, p, [](void* arg) { (*static_cast<Write*>(arg))(); }, &write);
    png->png_destroy_write_struct(&p, info != nullptr ? &info : nullptr);
    if (sink.failed) throw sink.error;
    if (!ok) fatal_error(1, "muntal: cannot write a PNG image: %s\n", error.c_str());
    if (!deflated) fatal_error(1, "muntal: cannot write a PNG image: out of memory\n");
  }

  // A dot row as one line of pixels of one colour: palette index 0 the
  // background, 1 the ink, one bit a pixel.
  // 8 dots at a time: each byte of them makes `scale` whole bytes of pixels
  // (`spread`); dots past `width` are left out.
  static void expand(const std::vector<uint64_t>& words, long width, long scale,
                     const std::vector<png_byte>& spread, std::vector<png_byte>& line) {
    std::fill(line.begin(), line.end(), 0);
    const size_t step = static_cast<size_t>(scale);
    for (size_t w = 0; w < words.size(); ++w) {
      const uint64_t u = words[w];
      if (u == 0) continue;
      for (size_t k = 0; k < 8; ++k) {
        const long x = static_cast<long>(w * 64 + k * 8);
        if (x >= width) return;
        unsigned b = static_cast<unsigned>(u >> (56 - 8 * k)) & 0xFF;
        if (width - x < 8) b &= 0xFFu << (8 - (width - x));
        if (b == 0) continue;
        std::memcpy(&line[(w * 8 + k) * step], &spread[b * step], step);
      }
    }
  }

  // The ink dots of a row in the colours the plan gives them, onto `line`
  // (the background already).
  void shade(const RowHead& head, const ShadePlan& plan, const std::vector<uint64_t>& words,
             long width, long scale, int channels, std::vector<png_byte>& line) const {
    for (size_t w = 0; w < words.size(); ++w) {
      uint64_t u = words[w];
      while (u != 0) {
        const int lead = std::countl_zero(u);
        u &= ~(uint64_t{1} << (63 - lead));
        const long x = static_cast<long>(w * 64) + lead;
        if (x >= width) return;
        const Rgb rgb =
            shade_colour(options_.ink_color, plan, plan.index(static_cast<long>(head.r), x));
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
