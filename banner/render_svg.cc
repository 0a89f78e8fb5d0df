// The SVG form: a scalable image in which one unit is one dot (and one text
// column). Each block's ink is one path of horizontal runs of dots; plain
// text is a <text> stretched over its columns. Blocks stand one under the
// other as their rows would in the text form (12 rows, an empty one, a row
// per line feed). The image's size is known only at the end, so the body is
// kept until then as records (a block of the classic font as its glyphs), in
// memory up to a few hundred KiB and in temporary files beyond, and drawn
// from them at the end, by threads of its own when it is large.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "banner/canvas.h"
#include "banner/classic_typeface.h"
#include "banner/output_form.h"
#include "banner/renderer.h"
#include "base/spill_buffer.h"

namespace muntal {

namespace {

// The text elements held in memory once the paths have gone to a temporary
// file (before that, as many as SpillBuffer holds).
constexpr size_t kTextsHeldOnceSpilling = 1 << 16;

// The blocks' records held in memory before they go to a temporary file:
// some 30 MB of paths, and little beside the rest of the memory.
constexpr size_t kHeldBlockBytes = 512 << 10;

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

// The body is kept as records until the end, when the image's size is known
// and the records are drawn into the image's bytes. A block of the classic
// font is kept as its glyphs and their columns, some 1/60 of the bytes its
// path takes, so that the kept body stays small beside the image; another
// block is kept as its path. Rows in records count from the row of the last
// base record (0 before any), so that a part of the body drawn apart, by a
// line worker's drawer that does not know where its part will stand, is
// placed by one base record in front of it.
enum class RecordKind : uint32_t {
  block = 1,     // BlockHead, then its PlacedGlyphs; value: its first row
  path = 2,      // a path's bytes, drawn already at its absolute row
  base = 3,      // value: the row that the rows of the records after it count from
  text = 4,      // TextHead, then the escaped text; value: its row
  part_end = 5,  // PartEnd; value: the rows of the part
};
struct RecordHead {
  uint32_t size;  // of the whole record, head included
  RecordKind kind;
  uint64_t value;
};
struct BlockHead {
  uint64_t columns;  // the pad and the block's cursor: the bound of its path
  uint64_t glyphs;
};
struct PlacedGlyph {
  uint32_t x;
  uint32_t glyph;
};
struct TextHead {
  int64_t x;
  int64_t columns;
};
struct PartEnd {
  int64_t width;
  int64_t column;
};

static constexpr std::string_view kPlainPathStart = "<path d=\"";
static constexpr std::string_view kPathEnd = "\"/>\n";

// The most bytes the path of a block `columns` wide and `height` rows tall takes.
size_t path_bound(int height, long columns, size_t start_size) {
  // Runs are at most one per two columns of a row, and one more.
  return start_size +
         static_cast<size_t>(height) * (static_cast<size_t>(columns) / 2 + 2) * kRunBytes +
         kPathEnd.size();
}

// Draws the records of the body into the image's bytes, and a block's path;
// one per thread that draws them.
class RecordDrawer {
 public:
  // Writes the path of the block's glyphs on rows `row` on at `path`, which
  // has room for path_bound(); where it ends (`path` when it has no ink).
  char* put_path(char* const path, const BlockLayout& block, long pad, long row,
                 std::string_view path_start) {
    const Typeface& typeface = *block.typeface;
    const int height = typeface.height();
    // The classic font's rows are read directly, with no call through the interface.
    const bool classic = is_classic(typeface);
    std::memcpy(path, path_start.data(), path_start.size());
    char* const start = path + path_start.size();
    char* p = start;
    if (classic && lay_classic_rows(block, pad)) {
      const size_t words = row_words_;
      char row_text[24];
      size_t row_length = 0;
      for (int r = 0; r < kGlyphRows; ++r) {
        if (r == 0) {
          row_length = put_row(row_text, row);
        } else {
          next_row(row_text, row_length);
        }
        p = put_row_runs(p, &rows_[static_cast<size_t>(r) * words], words, row_text, row_length);
      }
    } else {
      for (int r = 0; r < height; ++r) {
        Runs runs(p, row + r);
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
    if (p == start) return path;
    std::memcpy(p, kPathEnd.data(), kPathEnd.size());
    return p + kPathEnd.size();
  }

  // Draws one record into `out`; a base record sets `base`.
  void draw_record(const char* record, long& base, Output& out) {
    RecordHead head;
    std::memcpy(&head, record, sizeof head);
    const char* body = record + sizeof head;
    switch (head.kind) {
      case RecordKind::base:
        base = static_cast<long>(head.value);
        return;
      case RecordKind::path:
        out.write(body, head.size - sizeof head);
        return;
      case RecordKind::block: {
        BlockHead block_head;
        std::memcpy(&block_head, body, sizeof block_head);
        body += sizeof block_head;
        BlockLayout& block = kept_block_;
        block.items.clear();
        for (uint64_t i = 0; i < block_head.glyphs; ++i, body += sizeof(PlacedGlyph)) {
          PlacedGlyph placed;
          std::memcpy(&placed, body, sizeof placed);
          LayoutItem item{LayoutKind::glyph};
          item.glyph = static_cast<GlyphId>(placed.glyph);
          item.column = placed.x;
          item.columns = kGlyphColumns;
          block.items.push_back(item);
        }
        const long columns = static_cast<long>(block_head.columns);
        block.cursor = columns;
        char* path = out.reserve(path_bound(kGlyphRows, columns, kPlainPathStart.size()));
        char* end = put_path(path, block, 0, base + static_cast<long>(head.value), kPlainPathStart);
        out.commit(static_cast<size_t>(end - path));
        return;
      }
      case RecordKind::text: {
        TextHead text;
        std::memcpy(&text, body, sizeof text);
        body += sizeof text;
        char buffer[128];
        const int n = std::snprintf(buffer, sizeof buffer,
                                    "<text x=\"%ld\" y=\"%ld%s\" textLength=\"%ld\" "
                                    "lengthAdjust=\"spacingAndGlyphs\">",
                                    static_cast<long>(text.x), base + static_cast<long>(head.value),
                                    kBaseline, static_cast<long>(text.columns));
        out.write(buffer, static_cast<size_t>(n));
        out.write(body, head.size - sizeof head - sizeof text);
        out.write("</text>\n");
        return;
      }
      case RecordKind::part_end:
        return;
    }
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

  BlockLayout kept_block_;      // a block's glyphs read back from its record
  std::vector<uint64_t> rows_;  // a block's dot rows (lay_classic_rows)
  size_t row_words_ = 0;
};

// Records of the kept body per job of the threads that draw it at the end:
// some 250 KB of paths, so that a job's hand-over costs little beside its
// drawing and the jobs in flight stay within a few MiB.
constexpr size_t kJobRecordBytes = 4 << 10;
// Kept records beyond which they are drawn by threads: some 4 MB of paths,
// beside which starting the threads costs little.
constexpr size_t kKeptApartBytes = 64 << 10;
// Jobs in flight beyond one per thread: drawn and waiting to be written, or
// waiting to be drawn.
constexpr size_t kJobsWaiting = 3;

// The kept body drawn by threads of its own: the caller cuts the records
// into jobs, in order, and writes each job's bytes, in order, once drawn.
// A job's state and the counts of jobs handed over and taken are atomic, so
// that neither side takes a lock while the other keeps up; the lock and the
// condition variables are only for sleeping, when a thread has no job or
// the caller waits for the oldest. Each side announces that it sleeps
// (idle_, awaited_) before it looks again, and the other looks at that after
// its change, both in sequential consistency, so that no wake-up is lost.
class ApartDrawing {
 public:
  // Throws std::system_error when a thread cannot be had.
  explicit ApartDrawing(int threads) : jobs_(static_cast<size_t>(threads) + kJobsWaiting) {
    try {
      for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
    } catch (...) {
      stop();
      throw;
    }
  }
  ~ApartDrawing() { stop(); }
  ApartDrawing(const ApartDrawing&) = delete;
  ApartDrawing& operator=(const ApartDrawing&) = delete;

  // Adds a record, in order; a job full of them goes to the threads.
  void add(const char* record, RecordDrawer& drawer, Output& out) {
    RecordHead head;
    std::memcpy(&head, record, sizeof head);
    Job& job = jobs_[handed_.load(std::memory_order_relaxed) % jobs_.size()];
    job.records.append(record, head.size);
    if (head.kind == RecordKind::base) base_ = static_cast<long>(head.value);
    if (job.records.size() >= kJobRecordBytes) hand_over(drawer, out);
  }

  // Hands over the last records and writes every job.
  void finish(RecordDrawer& drawer, Output& out) {
    if (!jobs_[handed_.load(std::memory_order_relaxed) % jobs_.size()].records.empty()) {
      hand_over(drawer, out);
    }
    while (written_ < handed_.load(std::memory_order_relaxed)) write_oldest(drawer, out, true);
  }

 private:
  enum State : int { kWaiting, kDrawn, kFailed };
  struct Job {
    std::string records;  // whole records
    long base = 0;        // the base at its first record
    KeptBytes bytes;      // drawn from them
    std::atomic<int> state{kWaiting};
  };

  void hand_over(RecordDrawer& drawer, Output& out) {
    const size_t handed = handed_.load(std::memory_order_relaxed);
    jobs_[handed % jobs_.size()].state.store(kWaiting, std::memory_order_relaxed);
    handed_.store(handed + 1, std::memory_order_seq_cst);
    if (idle_.load(std::memory_order_seq_cst) > 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      work_.notify_one();
    }
    // What is drawn by now is written; with every job in flight, the oldest
    // is waited for.
    while (written_ < handed + 1 &&
           write_oldest(drawer, out, handed + 1 - written_ == jobs_.size())) {
    }
    Job& next = jobs_[(handed + 1) % jobs_.size()];
    next.records.clear();
    next.base = base_;
  }

  // Writes the oldest job once drawn; false, if `wait` is not set, when it
  // is not drawn yet.
  bool write_oldest(RecordDrawer& drawer, Output& out, bool wait) {
    Job& job = jobs_[written_ % jobs_.size()];
    auto done = [&] { return job.state.load(std::memory_order_seq_cst) != kWaiting; };
    if (!done()) {
      if (!wait) return false;
      std::unique_lock<std::mutex> lock(mutex_);
      awaited_.store(&job, std::memory_order_seq_cst);
      drawn_.wait(lock, done);
      awaited_.store(nullptr, std::memory_order_relaxed);
    }
    if (job.state.load(std::memory_order_acquire) == kFailed) {
      // What failed there (memory) fails again here, in its place, or not.
      draw(job, drawer, out);
    } else {
      out.write_large(job.bytes.buffer.data(), job.bytes.size);
    }
    job.bytes.size = 0;
    ++written_;
    return true;
  }

  static void draw(const Job& job, RecordDrawer& drawer, Output& out) {
    long base = job.base;
    const char* p = job.records.data();
    const char* end = p + job.records.size();
    while (p < end) {
      uint32_t size;
      std::memcpy(&size, p, sizeof size);
      drawer.draw_record(p, base, out);
      p += size;
    }
  }

  // Takes the next job handed over and not taken yet, sleeping while there
  // is none; null once stopping.
  Job* take() {
    for (;;) {
      size_t taken = taken_.load(std::memory_order_relaxed);
      while (taken < handed_.load(std::memory_order_seq_cst)) {
        if (taken_.compare_exchange_weak(taken, taken + 1, std::memory_order_acq_rel)) {
          return &jobs_[taken % jobs_.size()];
        }
      }
      std::unique_lock<std::mutex> lock(mutex_);
      idle_.fetch_add(1, std::memory_order_seq_cst);
      work_.wait(lock, [this] {
        return stopping_ ||
               taken_.load(std::memory_order_relaxed) < handed_.load(std::memory_order_seq_cst);
      });
      idle_.fetch_sub(1, std::memory_order_relaxed);
      if (stopping_) return nullptr;
    }
  }

  void work() {
    RecordDrawer drawer;
    Output out{Output::Keep{}};
    while (Job* job = take()) {
      bool ok = true;
      job->bytes.size = 0;
      out.swap_kept(job->bytes);
      try {
        draw(*job, drawer, out);
      } catch (const std::bad_alloc&) {
        ok = false;
      }
      out.swap_kept(job->bytes);
      job->state.store(ok ? kDrawn : kFailed, std::memory_order_seq_cst);
      if (awaited_.load(std::memory_order_seq_cst) == job) {
        std::lock_guard<std::mutex> lock(mutex_);
        drawn_.notify_one();
      }
    }
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  // A ring: job k (counted from 0) is jobs_[k % size]. Jobs [written_,
  // handed_) are in flight, job handed_ is being filled; a job is handed
  // over only when its place is written, so a thread that takes job k finds
  // it whole.
  std::vector<Job> jobs_;
  std::atomic<size_t> handed_{0};
  std::atomic<size_t> taken_{0};
  size_t written_ = 0;  // the caller's
  long base_ = 0;       // the base after the records added so far
  std::mutex mutex_;
  std::condition_variable work_;   // a job is handed over, or the threads stop
  std::condition_variable drawn_;  // the awaited job is drawn
  std::atomic<int> idle_{0};       // threads asleep for want of a job
  std::atomic<Job*> awaited_{nullptr};
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

class SvgRenderer : public Renderer {
 public:
  explicit SvgRenderer(const OptionState& options) : options_(options) {}

  bool dots_are_characters() const override { return false; }

  void body_only() override { part_ = true; }
  void set_threads(int threads) override { threads_ = threads; }

  void block(const BlockLayout& block, long pad, Output& out) override {
    if (column_ > 0) new_line();
    const Typeface& typeface = *block.typeface;
    const int height = typeface.height();
    if (is_classic(typeface) && options_.ink_color.kind != ColorKind::gradient) {
      keep_block(block, pad, out);
    } else if (part_) {
      // A drawer's rows are not the image's: the batch is drawn in turn.
      throw std::logic_error("svg: a path drawn apart");
    } else {
      // A gradient is drawn over each block's path from a gradient of its own.
      const std::string shaded =
          options_.ink_color.kind == ColorKind::gradient ? gradient_path_start(block, pad) : "";
      const std::string_view start = shaded.empty() ? kPlainPathStart : shaded;
      const size_t bound =
          sizeof(RecordHead) + path_bound(height, pad + block.cursor, start.size());
      char* const record = dots_.reserve(bound);
      char* const end = drawer_.put_path(record + sizeof(RecordHead), block, pad, row_, start);
      if (end != record + sizeof(RecordHead)) {
        const RecordHead head{static_cast<uint32_t>(end - record), RecordKind::path, 0};
        std::memcpy(record, &head, sizeof head);
        dots_.commit(head.size);
      }
    }
    if (block.kinds != nullptr) own_colour_paths(block, pad);
    for (const LayoutItem& item : block.items) {
      if (item.kind != LayoutKind::text || item.text_length == 0) continue;
      add_text(pad + item.column, row_ + typeface.baseline(), item.columns,
               block.text.data() + item.text_offset, item.text_length, out);
    }
    widen(pad + block.cursor);
    // A block placed within the banner width is seen against that width, as
    // the text form's rows are in a terminal of that width: the image spans
    // it, so that a centred block has its blank on both sides.
    if (options_.align != Align::left) widen(options_.banner_width);
    row_ += height + block.gap_rows;  // the rows and the blank rows under them
  }

  // The effects' shadow and frame in colours of their own: a path of each
  // kind's dots over the ink's path, which holds them too.
  void own_colour_paths(const BlockLayout& block, long pad) {
    const DotRaster& kinds = *block.kinds;
    for (uint8_t kind : {kShadowDot, kFrameDot}) {
      const InkColor& own = kind == kShadowDot ? options_.shadow_color : options_.border_color;
      if (own.kind == ColorKind::none) continue;
      const Rgb rgb = rgb_of(own);
      char head[40];
      const int head_length = std::snprintf(head, sizeof head, "<path fill=\"#%02x%02x%02x\" d=\"",
                                            rgb.red, rgb.green, rgb.blue);
      static constexpr std::string_view kPathEnd = "\"/>\n";
      const size_t bound =
          static_cast<size_t>(head_length) +
          static_cast<size_t>(kinds.rows) * (static_cast<size_t>(kinds.cols) / 2 + 2) * kRunBytes +
          kPathEnd.size();
      // A path record: its head, then the path's text.
      char* const record = dots_.reserve(sizeof(RecordHead) + bound);
      char* const path = record + sizeof(RecordHead);
      std::memcpy(path, head, static_cast<size_t>(head_length));
      char* const start = path + head_length;
      char* p = start;
      for (int r = 0; r < kinds.rows; ++r) {
        Runs runs(p, row_ + r);
        for (int x = 0; x < kinds.cols; x += 64) {
          const int n = std::min(64, kinds.cols - x);
          uint64_t bits = 0;
          for (int i = 0; i < n; ++i) bits = bits << 1 | (kinds.at(r, x + i) == kind);
          runs.add(pad + x, bits, n);
        }
        p = runs.close();
      }
      if (p == start) continue;
      std::memcpy(p, kPathEnd.data(), kPathEnd.size());
      const RecordHead record_head{static_cast<uint32_t>(p + kPathEnd.size() - record),
                                   RecordKind::path, 0};
      std::memcpy(record, &record_head, sizeof record_head);
      dots_.commit(record_head.size);
    }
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

  void text(const char* data, size_t size, Output& out) override {
    const char* end = data + size;
    while (data < end) {
      const char* line_end = data;
      while (line_end < end && *line_end != '\n') ++line_end;
      if (line_end > data) {
        long columns = static_cast<long>(text_columns(options_.text_encoding, data, line_end));
        add_text(column_, row_, columns, data, static_cast<size_t>(line_end - data), out);
        column_ += columns;
        widen(column_);
      }
      if (line_end < end) new_line();
      data = line_end + 1;
    }
  }

  // A drawer's part ends: its rows, width and column go to the caller's
  // renderer with it, and the next part counts from the top again.
  void end_part(Output& out) override {
    if (!part_) return;
    char* p = out.reserve(sizeof(RecordHead) + sizeof(PartEnd));
    const RecordHead head{sizeof(RecordHead) + sizeof(PartEnd), RecordKind::part_end,
                          static_cast<uint64_t>(row_)};
    const PartEnd end{width_, column_};
    std::memcpy(p, &head, sizeof head);
    std::memcpy(p + sizeof head, &end, sizeof end);
    out.commit(sizeof head + sizeof end);
    row_ = 0;
    width_ = 0;
    column_ = 0;
  }

  // The records of a drawer's part, placed at the rows reached here.
  void write_part(const char* data, size_t size, Output&) override {
    if (size < sizeof(RecordHead) + sizeof(PartEnd)) return;
    // The part's size first (its last record), so that the image spans
    // every record kept even when keeping them fails part-way.
    RecordHead end_head;
    PartEnd part;
    const char* end = data + size - sizeof end_head - sizeof part;
    std::memcpy(&end_head, end, sizeof end_head);
    std::memcpy(&part, end + sizeof end_head, sizeof part);
    const long base = row_;
    row_ = base + static_cast<long>(end_head.value);
    widen(part.width);
    column_ = part.column;
    const RecordHead base_head{sizeof(RecordHead), RecordKind::base, static_cast<uint64_t>(base)};
    base_ = base;
    dots_.append({reinterpret_cast<const char*>(&base_head), sizeof base_head});
    texts_.append({reinterpret_cast<const char*>(&base_head), sizeof base_head});
    while (data < end) {
      RecordHead head;
      std::memcpy(&head, data, sizeof head);
      if (head.kind == RecordKind::text) {
        texts_.append({data, head.size});
        hold_texts_less();
      } else {
        dots_.append({data, head.size});
      }
      data += head.size;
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
                  width, height, width * options_.image_scale, height * options_.image_scale);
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
    if (threads_ > 1 && dots_.size() > kKeptApartBytes) {
      draw_records_apart(dots_, out);
    } else {
      draw_records(dots_, out);
    }
    out.write(
        "</g>\n<g font-family=\"monospace\" font-size=\"1\" fill=\"#000000\" "
        "xml:space=\"preserve\">\n");
    draw_records(texts_, out);
    out.write("</g>\n</svg>\n");
  }

 private:
  // Keeps a block of the classic font as a record: its glyphs and columns.
  void keep_block(const BlockLayout& block, long pad, Output& out) {
    size_t glyphs = 0;
    for (const LayoutItem& item : block.items) glyphs += item.kind == LayoutKind::glyph;
    const size_t size = sizeof(RecordHead) + sizeof(BlockHead) + glyphs * sizeof(PlacedGlyph);
    char* const record = part_ ? out.reserve(size) : dots_.reserve(size);
    const RecordHead head{static_cast<uint32_t>(size), RecordKind::block,
                          static_cast<uint64_t>(row_ - base_)};
    const BlockHead block_head{static_cast<uint64_t>(pad + block.cursor), glyphs};
    std::memcpy(record, &head, sizeof head);
    std::memcpy(record + sizeof head, &block_head, sizeof block_head);
    char* p = record + sizeof head + sizeof block_head;
    for (const LayoutItem& item : block.items) {
      if (item.kind != LayoutKind::glyph) continue;
      const PlacedGlyph placed{static_cast<uint32_t>(pad + item.column),
                               static_cast<uint32_t>(item.glyph)};
      std::memcpy(p, &placed, sizeof placed);
      p += sizeof placed;
    }
    if (part_) {
      out.commit(size);
    } else {
      dots_.commit(size);
    }
  }

  // Draws the records kept in `kept` into `out`, in order.
  void draw_records(SpillBuffer& kept, Output& out) {
    long base = 0;
    each_record(kept, [&](const char* record) { drawer_.draw_record(record, base, out); });
  }

  // Draws the records kept in `kept` into `out`, in order, by threads_
  // threads beside this one, which reads and writes.
  void draw_records_apart(SpillBuffer& kept, Output& out) {
    std::unique_ptr<ApartDrawing> apart;
    try {
      apart = std::make_unique<ApartDrawing>(threads_);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
      // As for a thread that cannot start: drawn here.
    }
    if (!apart) {
      draw_records(kept, out);
      return;
    }
    each_record(kept, [&](const char* record) { apart->add(record, drawer_, out); });
    apart->finish(drawer_, out);
  }

  // Calls `f` for every record kept in `kept`, in order, and empties it.
  template <typename F>
  static void each_record(SpillBuffer& kept, F&& f) {
    struct Reader {
      F* f;
      std::string carry;  // a record cut between two pieces
    } reader{&f, {}};
    kept.read_back(
        [](void* context, const char* data, size_t size) {
          Reader& r = *static_cast<Reader*>(context);
          while (size > 0) {
            if (!r.carry.empty() || size < sizeof(uint32_t)) {
              if (r.carry.size() < sizeof(uint32_t)) {
                const size_t take = std::min(sizeof(uint32_t) - r.carry.size(), size);
                r.carry.append(data, take);
                data += take;
                size -= take;
                if (r.carry.size() < sizeof(uint32_t)) return;
              }
              uint32_t record_size;
              std::memcpy(&record_size, r.carry.data(), sizeof record_size);
              const size_t take = std::min<size_t>(record_size - r.carry.size(), size);
              r.carry.append(data, take);
              data += take;
              size -= take;
              if (r.carry.size() < record_size) return;
              (*r.f)(r.carry.data());
              r.carry.clear();
              continue;
            }
            uint32_t record_size;
            std::memcpy(&record_size, data, sizeof record_size);
            if (record_size > size) {
              r.carry.assign(data, size);
              return;
            }
            (*r.f)(data);
            data += record_size;
            size -= record_size;
          }
        },
        &reader);
  }

  // Keeps a text element as a record, drawn with its row at the end.
  void add_text(long x, long y, long columns, const char* data, size_t size, Output& out) {
    std::string& text = text_;
    text.assign(sizeof(RecordHead) + sizeof(TextHead), '\0');
    append_escaped(text, options_.text_encoding, data, size);
    const RecordHead head{static_cast<uint32_t>(text.size()), RecordKind::text,
                          static_cast<uint64_t>(y - base_)};
    const TextHead text_head{x, columns > 0 ? columns : 1};
    std::memcpy(text.data(), &head, sizeof head);
    std::memcpy(text.data() + sizeof head, &text_head, sizeof text_head);
    if (part_) {
      out.write(text);
      return;
    }
    texts_.append(text);
    hold_texts_less();
  }
  // Once the paths go through a temporary file, the texts may as well:
  // their memory then stays small however many there are.
  void hold_texts_less() {
    if (!texts_held_less_ && dots_.has_file()) {
      texts_held_less_ = true;
      texts_.hold_at_most(kTextsHeldOnceSpilling);
    }
  }
  void new_line() {
    ++row_;
    column_ = 0;
  }
  void widen(long columns) {
    if (columns > width_) width_ = columns;
  }

  const OptionState& options_;
  // The body's records, drawn after the header at the end; past a few MiB
  // in temporary files, so that the memory stays flat in the input.
  SpillBuffer dots_{kHeldBlockBytes};  // the blocks' paths
  SpillBuffer texts_;                  // the text elements
  std::string text_;                   // a text element's record, made before it is kept
  bool texts_held_less_ = false;
  bool part_ = false;  // a drawer's: the records go to the output given
  RecordDrawer drawer_;
  int threads_ = 1;     // drawing the kept blocks at the end
  long row_ = 0;        // the next row
  long base_ = 0;       // the row of the last base record kept
  long gradients_ = 0;  // linearGradient elements written
  long column_ = 0;     // the column on that row after text between blocks
  long width_ = 0;      // the widest row so far
};

}  // namespace

std::unique_ptr<Renderer> make_svg_renderer(const OptionState& options) {
  return std::make_unique<SvgRenderer>(options);
}

}  // namespace muntal
