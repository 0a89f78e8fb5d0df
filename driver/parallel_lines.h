// The line workers: runs of lines drawn by several drawers at once and written
// in input order. Nothing here decides about the lines themselves: the table
// of output forms says whether a form's lines may be drawn apart
// (OutputForm::lines_apart, banner/output_form.h) and the scanner whether a
// line leaves the stretch as it was (line_keeps_stretch,
// scanner/line_scanner.h). The input loop (driver/program.cc) gathers the
// lines for which both hold in a LineBatch and hands the batch to
// ParallelLines, which shares it out and writes the drawers' bytes in order.
//
// Thread safety: one thread (the input loop's) owns a ParallelLines and calls
// all of its operations. Its drawers' threads read the batch while draw()
// runs, write only into their own drawers, and are idle between calls.
//
// The guarantee: for a batch of lines that each keep the stretch, under
// settings whose form draws lines apart and with no trace on, draw() writes
// the same bytes, on any number of threads, as the caller's scanner drawing
// the lines one after another would; a drawer that fails (memory) or threads
// that cannot be had leave the lines to be drawn in turn, never lost or
// reordered.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "base/option_state.h"
#include "base/output.h"
#include "base/run_state.h"
#include "driver/input.h"
#include "driver/parallel_rule.h"
#include "scanner/line_scanner.h"
#include "typeface/typeface.h"

namespace muntal {

// Whether lines may be drawn apart under `state` in `typeface` at all: the
// form draws each line from that line alone (draws_lines_apart), no trace interleaves with the
// drawing (the traces write to standard error as the lines are drawn), something reaches standard
// output, and the stretch moves only at the markers' bytes.
bool settings_allow_parallel_lines(const OptionState& state, const Typeface& typeface);

// Input lines, each followed by its NUL, in one buffer: what the input loop
// reads while the lines may be drawn apart.
class LineBatch {
 public:
  // The most input bytes of one batch. A batch is cut shorter (set_limit) so
  // that its output, held in memory until it is written, stays about the
  // same size in every form.
  static constexpr size_t kBatchBytes = 24 << 10;

  struct Line {
    size_t offset;
    int length;
  };

  // The buffer is allocated here (std::bad_alloc when it cannot be).
  LineBatch();

  // Where the next line is to be read: room for kLineCapacity bytes.
  char* room() { return text_.data() + used_; }
  // Takes the line of `length` characters and its NUL just read into room().
  // The lines taken stay where they are until clear(), also once drawn:
  // room() may be being read into while the lines before it are drawn.
  void add(int length) {
    lines_.push_back({used_, length});
    used_ += static_cast<size_t>(length) + 1;
  }
  bool full() const { return used_ >= limit_; }
  bool empty() const { return lines_.empty(); }
  void clear() {
    lines_.clear();
    used_ = 0;
    drawn_ = 0;
  }
  // The input bytes at which the batch counts as full: at most kBatchBytes.
  void set_limit(size_t bytes) { limit_ = bytes < kBatchBytes ? bytes : kBatchBytes; }

  size_t size() const { return lines_.size(); }
  size_t bytes() const { return used_; }
  const Line& line(size_t i) const { return lines_[i]; }
  const char* text(size_t i) const { return text_.data() + lines_[i].offset; }
  // Lines [0, drawn()) have been drawn already.
  size_t drawn() const { return drawn_; }
  void set_drawn(size_t lines) { drawn_ = lines; }

 private:
  Buffer text_;  // kBatchBytes + kLineCapacity
  std::vector<Line> lines_;
  size_t used_ = 0;
  size_t drawn_ = 0;
  size_t limit_ = kBatchBytes;
};

// How each drawer's banner is set up, as the caller's own banner is.
struct DrawerSetup {
  bool output_terminal = false;
  const Typeface* typeface = nullptr;  // null: the banner's default (the classic font)
  int banners = 1;                     // the banners drawing at once, the caller's among them
};

class Banner;
struct LineDrawer;
struct BatchSlot;
class DrawerPool;

// The batches in flight form a ring: the caller fills one while the drawers
// draw the ones handed over before it, each batch by one drawer into memory
// of its own, and the caller writes the drawn ones, oldest first, straight
// from that memory. So batch k+1 is drawn while batch k is written. When the
// oldest is not drawn yet, the caller draws a waiting batch itself.
class ParallelLines {
 public:
  // Up to `drawers` drawers, the calling thread's own included, each set up
  // by `setup` (whose typeface must outlive this). The drawers and their
  // threads are started on the first batch drawn apart. The bytes of each
  // batch drawn apart are written through `banner` (the caller's, which
  // must outlive this), which places them where its body has come to.
  ParallelLines(int drawers, DrawerSetup setup, Banner& banner);
  ~ParallelLines();
  ParallelLines(const ParallelLines&) = delete;
  ParallelLines& operator=(const ParallelLines&) = delete;

  // The batch being filled. submit() may make another one the batch being
  // filled: ask again after it.
  LineBatch& batch() { return *filling_; }

  // Hands the batch's lines not drawn yet over to be drawn, in input order
  // after everything handed over before, and writes into `out` what is drawn
  // by then; then a new, empty batch is the one being filled. Drawn in turn
  // means through `scanner` (the caller's own, whose banner writes into
  // `out`). `state` and `run` are the settings and the stretch at the first
  // of those lines, which every line of the batch leaves as they are, and
  // stay so until finish(). FatalError, WriteError and std::bad_alloc of the
  // caller's drawing and writing pass through; nothing handed over is then
  // written any more.
  void submit(const OptionState& state, const RunState& run, LineScanner& scanner, Output& out);

  // Hands over the lines of the batch being filled not drawn yet, as
  // submit() does, and then draws and writes everything handed over. The
  // batch stays the one being filled, with its lines (the caller may be
  // reading into its room), until the caller clears it. Errors as submit().
  void finish(const OptionState& state, const RunState& run, LineScanner& scanner, Output& out);

  // False once the drawers could not be started (threads or memory): every
  // later batch would be drawn in turn, so the caller may as well read the
  // lines in turn.
  bool available() const { return !unavailable_; }

 private:
  // The drawers, their threads and the ring; false (and never again tried)
  // when any of them cannot be had.
  bool start();
  std::unique_ptr<LineDrawer> make_drawer() const;
  void draw_in_turn(LineScanner& scanner, const LineBatch& batch, size_t first, size_t last,
                    int banner_mode);
  // The lines of the batch being filled not drawn yet: handed to the drawers,
  // or drawn in turn after everything handed over before, as the rule says;
  // then what is drawn by now is written.
  void hand_over(const OptionState& state, const RunState& run, LineScanner& scanner, Output& out);
  // Waits until the oldest batch in flight is drawn, drawing waiting ones
  // meanwhile, and writes it; `wait` false: only if it is drawn already.
  // False when there is none to write.
  bool write_oldest(LineScanner& scanner, bool wait);
  // After an error: the drawers left to finish what they draw, and every
  // batch in flight dropped.
  void abandon();
  // The input bytes of the next batch, for the bytes it will draw.
  size_t next_limit() const;

  int wanted_;
  DrawerSetup setup_;
  Banner& banner_;
  bool unavailable_ = false;
  ParallelRule rule_;  // whether the drawers draw the next batch, or the caller in turn
  // The ring: slots_[oldest_] is the oldest of in_flight_ batches handed
  // over; the one after them, slots_[filling_slot_], is being filled.
  std::vector<std::unique_ptr<BatchSlot>> slots_;
  size_t oldest_ = 0;
  size_t in_flight_ = 0;
  size_t filling_slot_ = 0;
  LineBatch* filling_ = nullptr;
  // Memory for the bytes of batches not in flight, the last written at the back.
  std::vector<KeptBytes> spare_bytes_;
  size_t expected_in_flight_ = 0;  // output bytes expected of the batches in flight
  double output_per_input_ = 0;    // of the last batch drawn; 0 before any
  double last_written_ = 0;        // when the last batch drawn apart was written (seconds)
  std::vector<std::unique_ptr<LineDrawer>> drawers_;  // [0] is the caller's
  std::unique_ptr<DrawerPool> pool_;                  // last: its threads use the drawers
};

// For tests: called before each drawer is made (PoolStep::drawer, index 0 on;
// again for a drawer made anew after one failed), before each drawer's
// thread is started (PoolStep::thread, index 1 on), and by a drawer before it
// draws a batch (PoolStep::batch, on its own thread). It may throw what the
// allocation, the thread or the drawing would (std::bad_alloc,
// std::system_error). Null (the default) calls nothing.
enum class PoolStep { drawer, thread, batch };
using PoolStartHook = void (*)(PoolStep step, int drawer);
void set_pool_start_hook_for_testing(PoolStartHook hook);

}  // namespace muntal
