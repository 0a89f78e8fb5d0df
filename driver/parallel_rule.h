// When the line workers draw: from what each way has cost on this very run.
// Drawing in parallel pays only where the drawing, not the reader of the
// output, holds the run up and where processors are free: on a busy machine,
// or into a slow pipe, the workers' wake-ups and copies cost more than they
// give. So the run measures both ways as it goes: a few batches drawn in turn,
// a few by the workers, and then a longer stretch the way that cost less time
// per input byte; and again, since the machine's load changes. A run is thus
// never much slower than the quicker way: by at most the share of the probes,
// kept small by making the stretch after them the longer the more the slower
// way's probe cost.
#pragma once

#include <cstddef>

namespace muntal {

class ParallelRule {
 public:
  // Batches of each way in a probe: in turn (the first is not counted: it
  // finds the caches cold) and by the workers (all counted: the first holds
  // what it costs to fill their ring of batches; more of them, for a stretch
  // long enough to measure what the ring gives once it is full, which costs
  // little where the workers are the quicker way), and batches drawn the
  // quicker way after the probes: long enough that the slower way's probe
  // costs at most 1/kProbeShare of the stretch more than the quicker way
  // would have, at least kRunBatches, and at most kLongestRunBatches, so
  // that a change of the machine's load is seen within a second or so.
  static constexpr int kProbeBatches = 8;
  static constexpr int kParallelProbeBatches = 4 * kProbeBatches;
  static constexpr int kRunBatches = 88;
  static constexpr int kLongestRunBatches = 1024;
  static constexpr double kProbeShare = 20;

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

  // A batch drawn (`parallel`: by the workers) and written: its input bytes
  // and the wall-clock seconds it took, drawing and writing. The workers'
  // batches are written some time after they are handed over: those that
  // were still in flight when the rule turned to drawing in turn are
  // recorded then, and not counted in its probe.
  void record(bool parallel, size_t bytes, double seconds) {
    switch (phase_) {
      case Phase::probe_serial:
        if (parallel) return;
        if (++done_ > 1) serial_.add(bytes, seconds);
        if (done_ == kProbeBatches) next(Phase::probe_parallel);
        break;
      case Phase::probe_parallel:
        if (!parallel) return;
        ++done_;
        parallel_.add(bytes, seconds);
        if (done_ == kParallelProbeBatches) {
          // The cost per input byte of each stretch: what the machine's
          // load costs a way (a drawer descheduled holds up its batch) is
          // counted with it. A way with nothing measured is not chosen.
          run_length_ = kRunBatches;
          run_parallel_ = false;
          if (parallel_.bytes > 0 && serial_.bytes > 0 && parallel_.seconds > 0 &&
              serial_.seconds > 0) {
            const double serial = serial_.seconds / static_cast<double>(serial_.bytes);
            const double parallel = parallel_.seconds / static_cast<double>(parallel_.bytes);
            run_parallel_ = parallel < serial;
            // The slower way's probe costs (ratio - 1) batches of the
            // quicker one per batch.
            const double ratio = run_parallel_ ? serial / parallel : parallel / serial;
            const int slower = run_parallel_ ? kProbeBatches - 1 : kParallelProbeBatches;
            const double length = (ratio - 1) * slower * kProbeShare;
            if (length > kRunBatches) {
              run_length_ =
                  length < kLongestRunBatches ? static_cast<int>(length) : kLongestRunBatches;
            }
          }
          serial_ = {};
          parallel_ = {};
          next(Phase::run);
        }
        break;
      case Phase::run:
        if (++done_ >= run_length_) next(Phase::probe_serial);
        break;
    }
  }

  // Batches of the stretch after the last probe.
  int run_length() const { return run_length_; }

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
  int run_length_ = kRunBatches;
  Costs serial_;
  Costs parallel_;
};

}  // namespace muntal
