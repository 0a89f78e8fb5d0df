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
  static constexpr int kProbeBatches = 8;
  static constexpr int kRunBatches = 88;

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
          // The cost per input byte of each stretch: what the machine's
          // load costs a way (a drawer descheduled holds up its batch) is
          // counted with it. A way with nothing measured is not chosen.
          run_parallel_ = parallel_.bytes > 0 && serial_.bytes > 0 &&
                          parallel_.seconds * static_cast<double>(serial_.bytes) <
                              serial_.seconds * static_cast<double>(parallel_.bytes);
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
  // The counted batches of one way: their input bytes and seconds.
  struct Costs {
    size_t bytes = 0;
    double seconds = 0;
    void add(size_t b, double s) {
      bytes += b;
      seconds += s;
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
