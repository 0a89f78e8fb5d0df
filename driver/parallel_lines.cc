// The drawers of lines in parallel: a pool of threads, each drawing its slice
// of a batch with its own copy of the settings, scanner and banner into memory,
// and the caller writing the slices in order.
#include "driver/parallel_lines.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "banner/canvas.h"
#include "banner/output_form.h"

namespace muntal {

namespace {

PoolStartHook pool_start_hook = nullptr;

void before_pool_step(PoolStep step, int drawer) {
  if (pool_start_hook != nullptr) pool_start_hook(step, drawer);
}

}  // namespace

void set_pool_start_hook_for_testing(PoolStartHook hook) {
  pool_start_hook = hook;
}

bool settings_allow_parallel_lines(const OptionState& s) {
  if (s.debug1 || s.debug2 || s.debug3 || s.debug4 || s.debug5 || !s.output_enabled) return false;
  return output_form(s.output_format).lines_apart && stretch_moves_only_at_markers(s);
}

LineBatch::LineBatch() : text_(kBatchBytes + kLineCapacity) {}

// A drawer of a slice of a batch on a thread of its own: a copy of the
// settings and the stretch at the batch's start, its own scanner and banner,
// and the bytes drawn, kept until the caller writes them.
struct LineDrawer {
  // Small buffers: the bytes collect in `bytes` anyway.
  static constexpr size_t kOutCapacity = 16 << 10;
  static constexpr size_t kErrCapacity = 256;
  LineDrawer()
      : out(&bytes, kOutCapacity),
        err(&err_bytes, kErrCapacity),
        banner(options, out, err),
        scanner(options, run_state, banner, err) {}
  OptionState options;
  RunState run_state;
  std::string bytes;
  std::string err_bytes;  // nothing is written there: no trace is on
  Output out;
  Output err;
  Banner banner;
  LineScanner scanner;
  size_t first = 0;  // the slice: lines [first, last) of the batch
  size_t last = 0;
  bool failed = false;  // the slice threw; its bytes are not to be used

  void draw(const LineBatch& batch, int banner_mode) {
    failed = false;
    try {
      for (size_t i = first; i < last; ++i) {
        scanner.scan_counted_line(batch.text(i), batch.line(i).length, banner_mode);
      }
      out.flush();
    } catch (...) {
      failed = true;
    }
  }
};

// The threads beside the caller's own: each draws its drawer's slice of the
// batch it is given, and the caller waits for them all.
class DrawerPool {
 public:
  // `drawers[0]` is left to the calling thread; the rest get a thread each.
  // Throws std::system_error when a thread cannot be had.
  explicit DrawerPool(std::vector<std::unique_ptr<LineDrawer>>& drawers) : drawers_(drawers) {
    try {
      threads_.reserve(drawers_.size());
      for (size_t i = 1; i < drawers_.size(); ++i) {
        before_pool_step(PoolStep::thread, static_cast<int>(i));
        threads_.emplace_back([this, i] { work(i); });
      }
    } catch (...) {
      stop();
      throw;
    }
  }
  ~DrawerPool() { stop(); }
  DrawerPool(const DrawerPool&) = delete;
  DrawerPool& operator=(const DrawerPool&) = delete;

  void start(const LineBatch& batch, int banner_mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    batch_ = &batch;
    banner_mode_ = banner_mode;
    pending_ = threads_.size();
    ++generation_;
    start_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
  }

 private:
  void work(size_t i) {
    unsigned long seen = 0;
    for (;;) {
      const LineBatch* batch;
      int mode;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        batch = batch_;
        mode = banner_mode_;
      }
      drawers_[i]->draw(*batch, mode);
      std::lock_guard<std::mutex> lock(mutex_);
      if (--pending_ == 0) done_.notify_one();
    }
  }
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      start_.notify_all();
    }
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  std::vector<std::unique_ptr<LineDrawer>>& drawers_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  const LineBatch* batch_ = nullptr;
  int banner_mode_ = 1;
  size_t pending_ = 0;
  unsigned long generation_ = 0;
  bool stopping_ = false;
};

ParallelLines::ParallelLines(int drawers, DrawerSetup setup) : wanted_(drawers), setup_(setup) {}

std::unique_ptr<LineDrawer> ParallelLines::make_drawer() const {
  auto drawer = std::make_unique<LineDrawer>();
  drawer->banner.set_output_terminal(setup_.output_terminal);
  if (setup_.typeface != nullptr) drawer->banner.set_typeface(*setup_.typeface);
  return drawer;
}

ParallelLines::~ParallelLines() = default;

bool ParallelLines::start() {
  if (unavailable_) return false;
  try {
    for (int i = 0; i < wanted_; ++i) {
      before_pool_step(PoolStep::drawer, i);
      drawers_.push_back(make_drawer());
    }
    pool_ = std::make_unique<DrawerPool>(drawers_);
    return true;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
    // As for a thread that cannot start: the lines are drawn in turn, which
    // needs none of this.
  }
  pool_.reset();
  drawers_.clear();
  unavailable_ = true;
  return false;
}

void ParallelLines::draw(const OptionState& state, const RunState& run, LineScanner& scanner,
                         Output& out) {
  const size_t count = batch_.size();
  const size_t first_line = batch_.drawn();
  if (count == first_line) return;
  batch_.set_drawn(count);
  const int mode = state.transliterate;
  // Each batch is timed, drawing and writing, for the rule that chooses
  // whether the drawers draw the next ones.
  const size_t bytes = batch_.bytes() - batch_.line(first_line).offset;
  const auto began = std::chrono::steady_clock::now();
  auto timed = [&] {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
    rule_.record(bytes, took.count());
  };
  if (!rule_.parallel_next() || (!pool_ && !start())) {
    draw_in_turn(scanner, first_line, count, mode);
    timed();
    return;
  }
  draw_apart(state, run, scanner, out, first_line, count);
  timed();
}

void ParallelLines::draw_apart(const OptionState& state, const RunState& run, LineScanner& scanner,
                               Output& out, size_t first_line, size_t count) {
  const int mode = state.transliterate;
  // Slices of about equal bytes.
  const size_t slices = drawers_.size();
  const size_t start_bytes = batch_.line(first_line).offset;
  size_t line = first_line;
  for (size_t k = 0; k < slices; ++k) {
    size_t end_bytes = start_bytes + (batch_.bytes() - start_bytes) * (k + 1) / slices;
    size_t last = line;
    while (last < count && (k + 1 == slices || batch_.line(last).offset < end_bytes)) ++last;
    LineDrawer& d = *drawers_[k];
    d.first = line;
    d.last = last;
    d.options = state;
    d.run_state.in_romanized = run.in_romanized;
    line = last;
  }
  pool_->start(batch_, mode);
  try {
    draw_in_turn(scanner, drawers_[0]->first, drawers_[0]->last, mode);
  } catch (...) {
    pool_->wait();  // the threads read the batch
    for (auto& d : drawers_) d->bytes.clear();
    throw;
  }
  pool_->wait();
  for (size_t k = 1; k < slices; ++k) {
    LineDrawer& d = *drawers_[k];
    if (d.failed) {
      // What failed there (memory) fails again here, in its place; else
      // the rest is drawn in turn.
      const size_t first = d.first;
      for (size_t j = k; j < slices; ++j) drawers_[j]->bytes.clear();
      drawers_[k] = make_drawer();  // its banner is mid-line
      draw_in_turn(scanner, first, count, mode);
      return;
    }
    out.write(d.bytes.data(), d.bytes.size());
    d.bytes.clear();
  }
}

void ParallelLines::draw_in_turn(LineScanner& scanner, size_t first, size_t last, int banner_mode) {
  for (size_t i = first; i < last; ++i) {
    scanner.scan_counted_line(batch_.text(i), batch_.line(i).length, banner_mode);
  }
}

}  // namespace muntal
