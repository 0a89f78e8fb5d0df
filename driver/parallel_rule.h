// When the line workers draw: from what each way has cost on this very run.
// Drawing in parallel pays only where the drawing, not the reader of the
// output, holds the run up and where processors are free: on a busy machine,
// or into a slow pipe, the workers' wake-ups and copies cost more than they
// give. So the run measures both ways as it goes: a few batches drawn in turn,
// a few by the workers, and then a longer stretch the way that cost less time
// per input byte; and again, since the machine's load changes. A run is thus
// never much slower than the quicker way: by at most the share of the probes.
#pragma once

#include <cstddef>

namespace muntal {

class ParallelRule {
 public:
  // Batches of each way in a probe (the first of each is not counted: it
  // starts the threads or finds the caches cold), and batches drawn the
  // quicker way after the probes.
  static constexpr int kProbeBatches = 4;
  static constexpr int kRunBatches = 56;

  // Whether the next batch is drawn by the workers.
  bool parallel_next() const {
    switch (phase_) {
      case Phase::probe_serial:
        return false;
      case Phase::probe_parallel:
        return true;
      case Phase::run:
        return run_parallel_;
    }
    return false;
  }

  // The batch just drawn the way parallel_next() said: its input bytes and
  // the wall-clock seconds its drawing and writing took.
  void record(size_t bytes, double seconds) {
    ++done_;
    switch (phase_) {
      case Phase::probe_serial:
        if (done_ > 1) serial_.add(bytes, seconds);
        if (done_ == kProbeBatches) next(Phase::probe_parallel);
        break;
      case Phase::probe_parallel:
        if (done_ > 1) parallel_.add(bytes, seconds);
        if (done_ == kProbeBatches) {
          // The median cost per input byte of each way: one batch that the
          // machine held up does not decide. A way with nothing measured is
          // not chosen.
          run_parallel_ =
              parallel_.count > 0 && serial_.count > 0 && parallel_.median() < serial_.median();
          serial_ = {};
          parallel_ = {};
          next(Phase::run);
        }
        break;
      case Phase::run:
        if (done_ == kRunBatches) next(Phase::probe_serial);
        break;
    }
  }

 private:
  enum class Phase { probe_serial, probe_parallel, run };
  // The seconds per input byte of the counted batches of one way.
  struct Costs {
    double per_byte[kProbeBatches] = {};
    int count = 0;
    void add(size_t bytes, double seconds) {
      if (bytes == 0 || count == kProbeBatches) return;
      per_byte[count++] = seconds / static_cast<double>(bytes);
    }
    double median() const {
      double sorted[kProbeBatches];
      for (int i = 0; i < count; ++i) {
        int j = i;
        for (; j > 0 && sorted[j - 1] > per_byte[i]; --j) sorted[j] = sorted[j - 1];
        sorted[j] = per_byte[i];
      }
      return count % 2 == 1 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
    }
  };
  void next(Phase phase) {
    phase_ = phase;
    done_ = 0;
  }

  Phase phase_ = Phase::probe_serial;
  int done_ = 0;  // batches of this phase so far
  bool run_parallel_ = false;
  Costs serial_;
  Costs parallel_;
};

}  // namespace muntal
