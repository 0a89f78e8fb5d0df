// The drawers of lines in parallel: a pool of threads, each drawing whole
// batches with its own copy of the settings, scanner and banner into the
// batch's memory, and the caller writing the batches in order straight from
// there while the next ones are drawn.
#include "driver/parallel_lines.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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

// Read by the drawers' threads of every run in the process (libmuntal may
// have several at once), so set and read atomically.
std::atomic<PoolStartHook> pool_start_hook{nullptr};

void before_pool_step(PoolStep step, int drawer) {
  if (PoolStartHook hook = pool_start_hook.load(std::memory_order_acquire)) hook(step, drawer);
}

}  // namespace

void set_pool_start_hook_for_testing(PoolStartHook hook) {
  pool_start_hook.store(hook, std::memory_order_release);
}

bool settings_allow_parallel_lines(const OptionState& s, const Typeface& typeface) {
  if (s.debug1 || s.debug2 || s.debug3 || s.debug4 || s.debug5 || !s.output_enabled) return false;
  // Vertical setting lays the lines side by side: one line's bytes depend on
  // the others'.
  if (s.setting != Setting::horizontal) return false;
  return draws_lines_apart(s, typeface) && stretch_moves_only_at_markers(s);
}

LineBatch::LineBatch() : text_(kBatchBytes + kLineCapacity) {}

namespace {

// Output bytes of one batch drawn apart: large enough that the hand-over of a
// batch costs little beside its drawing (a few microseconds against about a
// hundred), small enough that the ring of them stays within 2 MiB (measured:
// 256 KiB was no quicker, 64 KiB slower; bench/RESULTS.md).
constexpr size_t kSlotOutputBytes = 128 << 10;
// The input of the first batch, before the output per input byte is known
// (some 40 in the text form, 200 in rainbow colours): a few lines.
constexpr size_t kFirstBatchInput = 1 << 10;
// Batches in flight per drawer: one being drawn, one drawn and waiting to be
// written or handed over and waiting to be drawn.
constexpr size_t kSlotsPerDrawer = 2;
// Room first given to a batch's bytes; pages not written to cost nothing.
constexpr size_t kSlotRoomBytes = kSlotOutputBytes + kSlotOutputBytes / 2;
// The room grown beyond kSlotRoomBytes (for long lines of many bytes) that
// the idle batches' memory may keep for the next ones: beyond it, a grown
// room goes back to its first size.
constexpr size_t kIdleGrownBytes = 2 << 20;
// The output expected of the batches in flight, at most: beyond it a batch
// waits for older ones to be written.
constexpr size_t kInFlightBytes = 2 << 20;
// A batch expected to draw more than this (a long line of many bytes per
// character) is drawn in turn, straight into the output, after the ones
// before it: half the output in flight, so that two such batches are drawn
// at once. Lines of 4000 vowels (620 kB of output each) are drawn 1.4 to 1.6
// times as fast apart, within 6.1 MiB; lines of twice that would need more
// memory in flight than the bound allows to be drawn two at a time.
constexpr size_t kLargestApartBytes = kInFlightBytes / 2;

double seconds_now() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// One batch of the ring: its lines, the bytes drawn from them, and where it
// is on its way.
struct BatchSlot {
  enum class State {
    free,     // being filled or free to be: the caller's
    waiting,  // handed over, not yet taken to be drawn
    drawing,  // taken by a drawer on its own thread
    caller,   // taken by the caller, to draw in turn or with its own drawer
    drawn,    // the drawer is done: the caller's to write
    failed,   // the drawer failed (memory): the caller draws the lines in turn
  };
  LineBatch batch;
  KeptBytes bytes;      // drawn from lines [first, batch.size()); its memory from the spares
  size_t expected = 0;  // the output bytes expected of it
  size_t first = 0;
  size_t input = 0;  // input bytes of those lines
  OptionState options;
  uint8_t in_romanized = 1;
  double handed = 0;  // when it was handed over
  State state = State::free;
};

// A drawer of whole batches on a thread of its own (or the caller's): a copy
// of the settings and the stretch at the batch's start, its own scanner and
// banner, which write into the batch's own memory.
struct LineDrawer {
  static constexpr size_t kErrCapacity = 256;
  explicit LineDrawer(const DrawerSetup& setup)
      : out(Output::Keep{}),
        err(&err_bytes, kErrCapacity),
        banner(options, out, err),
        scanner(options, run_state, banner, err) {
    banner.set_output_terminal(setup.output_terminal);
    banner.set_body_only();
    if (setup.typeface != nullptr) banner.set_typeface(*setup.typeface);
    banner.share_runs(setup.banners);
  }
  OptionState options;
  RunState run_state;
  std::string err_bytes;  // nothing is written there: no trace is on
  Output out;
  Output err;
  Banner banner;
  LineScanner scanner;

  // Draws the batch's lines into its bytes; false when that failed, and the
  // bytes are then not to be used (nor this drawer, whose banner may be
  // mid-line).
  bool draw(BatchSlot& slot, int index) {
    options = slot.options;
    run_state.in_romanized = slot.in_romanized;
    const int mode = slot.options.transliterate;
    slot.bytes.size = 0;
    out.swap_kept(slot.bytes);
    bool ok = true;
    try {
      before_pool_step(PoolStep::batch, index);
      const LineBatch& batch = slot.batch;
      for (size_t i = slot.first; i < batch.size(); ++i) {
        scanner.scan_counted_line(batch.text(i), batch.line(i).length, mode);
      }
      banner.end_part();
    } catch (...) {
      ok = false;
    }
    out.swap_kept(slot.bytes);
    if (!ok) slot.bytes.size = 0;
    return ok;
  }
};

// The threads beside the caller's own, and the queue of batches handed over:
// each thread takes the oldest waiting batch and draws it with its drawer.
// The batches' states change under the pool's lock.
class DrawerPool {
 public:
  // `drawers[0]` is left to the calling thread; the rest get a thread each.
  // Throws std::system_error when a thread cannot be had.
  DrawerPool(std::vector<std::unique_ptr<LineDrawer>>& drawers, size_t slots, DrawerSetup setup)
      : drawers_(drawers), setup_(setup), queue_(slots) {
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

  void hand_over(BatchSlot& slot) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.state = BatchSlot::State::waiting;
      queue_[(queue_first_ + queued_) % queue_.size()] = &slot;
      ++queued_;
    }
    work_.notify_one();
  }

  // What the caller does next about `oldest`, the oldest batch in flight.
  enum class Step {
    write,       // it is drawn (or failed): write it
    draw_it,     // nobody had taken it: the caller draws it in turn
    draw_other,  // the caller draws `*other` with its own drawer, then asks again
    not_yet,     // (only without `wait`) it is not drawn yet
  };
  Step next_step(BatchSlot& oldest, bool wait, bool may_draw_other, BatchSlot** other) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (oldest.state == BatchSlot::State::drawn || oldest.state == BatchSlot::State::failed) {
        return Step::write;
      }
      if (!wait) return Step::not_yet;
      if (oldest.state == BatchSlot::State::waiting) {
        // Waiting batches are queued oldest first: this one is at the front.
        take_locked(BatchSlot::State::caller);
        return Step::draw_it;
      }
      if (may_draw_other && queued_ > 0) {
        *other = take_locked(BatchSlot::State::caller);
        return Step::draw_other;
      }
      caller_waiting_ = true;
      drawn_.wait(lock);
      caller_waiting_ = false;
    }
  }

  // The caller is done with a batch it took (draw_other) or wrote.
  void set_state(BatchSlot& slot, BatchSlot::State state) {
    std::lock_guard<std::mutex> lock(mutex_);
    slot.state = state;
  }

  // Drops the waiting batches and waits until no drawer thread draws one;
  // every batch is then free. A batch the caller took is not waited for: the
  // caller is here because its drawing or writing failed.
  void drop_all(std::vector<std::unique_ptr<BatchSlot>>& slots) {
    std::unique_lock<std::mutex> lock(mutex_);
    queued_ = 0;
    auto drawing = [&] {
      for (auto& slot : slots) {
        if (slot->state == BatchSlot::State::drawing) return true;
      }
      return false;
    };
    while (drawing()) {
      caller_waiting_ = true;
      drawn_.wait(lock);
      caller_waiting_ = false;
    }
    for (auto& slot : slots) slot->state = BatchSlot::State::free;
  }

 private:
  BatchSlot* take_locked(BatchSlot::State taker) {
    BatchSlot* slot = queue_[queue_first_];
    queue_first_ = (queue_first_ + 1) % queue_.size();
    --queued_;
    slot->state = taker;
    return slot;
  }

  void work(size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return stopping_ || queued_ > 0; });
      if (stopping_) return;
      BatchSlot* slot = take_locked(BatchSlot::State::drawing);
      lock.unlock();
      bool ok = drawers_[i]->draw(*slot, static_cast<int>(i));
      bool lost = false;
      if (!ok) {
        // Its banner may be mid-line: a new drawer, or none.
        try {
          before_pool_step(PoolStep::drawer, static_cast<int>(i));
          drawers_[i] = std::make_unique<LineDrawer>(setup_);
        } catch (...) {
          lost = true;
        }
      }
      lock.lock();
      slot->state = ok ? BatchSlot::State::drawn : BatchSlot::State::failed;
      if (caller_waiting_) drawn_.notify_one();
      if (lost) return;  // the others, and the caller, draw the rest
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

  std::vector<std::unique_ptr<LineDrawer>>& drawers_;
  DrawerSetup setup_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable work_;   // a batch is waiting, or the pool stops
  std::condition_variable drawn_;  // a batch is drawn (the caller waits)
  std::vector<BatchSlot*> queue_;  // ring of the waiting batches, oldest first
  size_t queue_first_ = 0;
  size_t queued_ = 0;
  bool caller_waiting_ = false;
  bool stopping_ = false;
};

ParallelLines::ParallelLines(int drawers, DrawerSetup setup, Banner& banner)
    : wanted_(drawers), setup_(setup), banner_(banner) {
  setup_.banners = std::max(drawers, 0) + 1;
  banner_.share_runs(setup_.banners);
  slots_.push_back(std::make_unique<BatchSlot>());
  filling_ = &slots_[0]->batch;
  filling_->set_limit(next_limit());
}

ParallelLines::~ParallelLines() = default;

std::unique_ptr<LineDrawer> ParallelLines::make_drawer() const {
  return std::make_unique<LineDrawer>(setup_);
}

bool ParallelLines::start() {
  if (unavailable_) return false;
  try {
    for (int i = 0; i < wanted_; ++i) {
      before_pool_step(PoolStep::drawer, i);
      drawers_.push_back(make_drawer());
    }
    const size_t slots = std::max<size_t>(3, kSlotsPerDrawer * static_cast<size_t>(wanted_));
    while (slots_.size() < slots) slots_.push_back(std::make_unique<BatchSlot>());
    spare_bytes_.reserve(slots);
    while (spare_bytes_.size() < slots) {
      spare_bytes_.emplace_back();
      spare_bytes_.back().buffer.resize(kSlotRoomBytes);
    }
    pool_ = std::make_unique<DrawerPool>(drawers_, slots_.size(), setup_);
    return true;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
    // As for a thread that cannot start: the lines are drawn in turn, which
    // needs none of this.
  }
  pool_.reset();
  drawers_.clear();
  slots_.resize(1);  // the one being filled
  spare_bytes_.clear();
  unavailable_ = true;
  return false;
}

size_t ParallelLines::next_limit() const {
  if (output_per_input_ <= 0) return kFirstBatchInput;
  const double input = static_cast<double>(kSlotOutputBytes) / output_per_input_;
  // At least a line's worth, for a form that draws a great deal per byte.
  if (input < 256) return 256;
  if (input > static_cast<double>(LineBatch::kBatchBytes)) return LineBatch::kBatchBytes;
  return static_cast<size_t>(input);
}

void ParallelLines::hand_over(const OptionState& state, const RunState& run, LineScanner& scanner,
                              Output& out) {
  LineBatch& batch = *filling_;
  const size_t first = batch.drawn();
  const size_t count = batch.size();
  if (first == count) return;
  const size_t bytes = batch.bytes() - batch.line(first).offset;
  batch.set_drawn(count);
  const size_t expected = output_per_input_ > 0
                              ? static_cast<size_t>(static_cast<double>(bytes) * output_per_input_)
                              : kSlotOutputBytes;
  if (expected > kLargestApartBytes || !rule_.parallel_next() || (!pool_ && !start())) {
    // Everything handed over before is written first.
    while (write_oldest(scanner, true)) {
    }
    const double began = seconds_now();
    const size_t drawn_before = out.byte_count();
    draw_in_turn(scanner, batch, first, count, state.transliterate);
    rule_.record(false, bytes, seconds_now() - began);
    // A form that keeps its body (SVG) writes nothing yet: its batches are
    // sized as for one output byte per input byte.
    const size_t drawn = out.byte_count() - drawn_before;
    output_per_input_ = static_cast<double>(drawn > 0 ? drawn : bytes) / static_cast<double>(bytes);
    return;
  }
  // The output in flight stays within its room: a batch expected to draw far
  // more than most (long lines) waits for older ones to be written.
  while (in_flight_ > 0 && expected_in_flight_ + expected > kInFlightBytes) {
    write_oldest(scanner, true);
  }
  BatchSlot& slot = *slots_[filling_slot_];
  // The most recently written memory first, warm in the caches; the same
  // few when batches are large.
  slot.bytes = std::move(spare_bytes_.back());
  spare_bytes_.pop_back();
  slot.expected = expected;
  expected_in_flight_ += expected;
  slot.first = first;
  slot.input = bytes;
  slot.options = state;
  slot.in_romanized = run.in_romanized;
  slot.handed = seconds_now();
  ++in_flight_;
  pool_->hand_over(slot);
  // What is drawn by now is written.
  while (write_oldest(scanner, false)) {
  }
}

void ParallelLines::submit(const OptionState& state, const RunState& run, LineScanner& scanner,
                           Output& out) {
  try {
    hand_over(state, run, scanner, out);
    // With every batch in flight, the oldest is waited for.
    if (in_flight_ == slots_.size()) write_oldest(scanner, true);
    filling_slot_ = (oldest_ + in_flight_) % slots_.size();
    filling_ = &slots_[filling_slot_]->batch;
    filling_->clear();
    filling_->set_limit(next_limit());
  } catch (...) {
    abandon();
    throw;
  }
}

void ParallelLines::finish(const OptionState& state, const RunState& run, LineScanner& scanner,
                           Output& out) {
  try {
    hand_over(state, run, scanner, out);
    while (write_oldest(scanner, true)) {
    }
    // The batch being filled stays so, also when it was just drawn apart.
    oldest_ = filling_slot_;
  } catch (...) {
    abandon();
    throw;
  }
}

bool ParallelLines::write_oldest(LineScanner& scanner, bool wait) {
  if (in_flight_ == 0) return false;
  BatchSlot& slot = *slots_[oldest_];
  bool in_turn = false;
  for (;;) {
    BatchSlot* other = nullptr;
    auto step = pool_->next_step(slot, wait, drawers_[0] != nullptr, &other);
    if (step == DrawerPool::Step::not_yet) return false;
    if (step == DrawerPool::Step::write) break;
    if (step == DrawerPool::Step::draw_it) {
      in_turn = true;
      break;
    }
    // Meanwhile the caller draws a later batch into its memory.
    bool ok = drawers_[0]->draw(*other, 0);
    if (!ok) {
      try {
        before_pool_step(PoolStep::drawer, 0);
        drawers_[0] = make_drawer();
      } catch (const std::bad_alloc&) {
        drawers_[0].reset();  // the caller draws no more of them
      }
    }
    pool_->set_state(*other, ok ? BatchSlot::State::drawn : BatchSlot::State::failed);
  }
  const LineBatch& batch = slot.batch;
  if (in_turn || slot.state == BatchSlot::State::failed) {
    // What failed there (memory) fails again here, in its place, or not.
    draw_in_turn(scanner, batch, slot.first, batch.size(), slot.options.transliterate);
  } else {
    banner_.write_part(slot.bytes.buffer.data(), slot.bytes.size);
    output_per_input_ =
        static_cast<double>(slot.bytes.size) / static_cast<double>(std::max<size_t>(1, slot.input));
  }
  // The time since the last batch was written, or since this one was handed
  // over if that is later: summed over a stretch, its time from the first
  // hand-over to the last write.
  const double now = seconds_now();
  rule_.record(true, slot.input, now - std::max(last_written_, slot.handed));
  last_written_ = now;
  slot.bytes.size = 0;
  if (slot.bytes.buffer.size() > 2 * kSlotOutputBytes) {
    size_t grown = slot.bytes.buffer.size() - kSlotRoomBytes;
    for (const KeptBytes& spare : spare_bytes_) {
      if (spare.buffer.size() > kSlotRoomBytes) grown += spare.buffer.size() - kSlotRoomBytes;
    }
    if (grown > kIdleGrownBytes) {
      Buffer().swap(slot.bytes.buffer);
      try {
        slot.bytes.buffer.resize(kSlotRoomBytes);
      } catch (const std::bad_alloc&) {
        // Left without room: it grows as it is written, or its drawer fails.
      }
    }
  }
  spare_bytes_.push_back(std::move(slot.bytes));  // within the room reserved
  expected_in_flight_ -= slot.expected;
  pool_->set_state(slot, BatchSlot::State::free);
  oldest_ = (oldest_ + 1) % slots_.size();
  --in_flight_;
  return true;
}

void ParallelLines::abandon() {
  if (pool_) pool_->drop_all(slots_);
  for (size_t i = 0; i < in_flight_; ++i) {
    spare_bytes_.push_back(std::move(slots_[(oldest_ + i) % slots_.size()]->bytes));
  }
  oldest_ = filling_slot_;
  in_flight_ = 0;
  expected_in_flight_ = 0;
}

void ParallelLines::draw_in_turn(LineScanner& scanner, const LineBatch& batch, size_t first,
                                 size_t last, int banner_mode) {
  for (size_t i = first; i < last; ++i) {
    scanner.scan_counted_line(batch.text(i), batch.line(i).length, banner_mode);
  }
}

}  // namespace muntal
