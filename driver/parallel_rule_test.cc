// Tests of the rule that chooses, batch by batch, whether the line workers
// draw: it follows the way whose stretch measured quicker, and measures both
// ways again after a while.
#include "driver/parallel_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace muntal {
namespace {

// Feeds the rule batches of 1000 bytes costing `serial` or `parallel` seconds
// per byte (the batch at `slow` of each group of kParallelProbeBatches drawn
// by the workers takes ten times as long), and returns the ways it chose, one per batch.
std::vector<bool> run(ParallelRule& rule, int batches, double serial, double parallel,
                      int slow = -1) {
  std::vector<bool> ways;
  int in_probe = 0;
  for (int i = 0; i < batches; ++i) {
    const bool p = rule.parallel_next();
    ways.push_back(p);
    double cost = (p ? parallel : serial) * 1000;
    if (p && in_probe == slow) cost *= 10;
    ++in_probe;
    if (in_probe == ParallelRule::kParallelProbeBatches) in_probe = 0;
    rule.record(p, 1000, cost);
  }
  return ways;
}

int parallel_count(const std::vector<bool>& ways, int from, int to) {
  int n = 0;
  for (int i = from; i < to; ++i) n += ways[static_cast<size_t>(i)] ? 1 : 0;
  return n;
}

TEST(ParallelRule, FollowsTheQuickerWay) {
  constexpr int kProbe = ParallelRule::kProbeBatches;
  struct Case {
    const char* name;
    double serial, parallel;
    bool parallel_wins;
  } cases[] = {
      {"workers quicker", 2e-9, 1e-9, true},
      {"workers slower (a busy machine, a slow pipe)", 1e-9, 3e-9, false},
  };
  constexpr int kProbes = kProbe + ParallelRule::kParallelProbeBatches;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParallelRule rule;
    for (int cycle = 0; cycle < 3; ++cycle) {
      // The probes: first in turn, then by the workers; then the stretch.
      std::vector<bool> probes = run(rule, kProbes, c.serial, c.parallel);
      EXPECT_EQ(parallel_count(probes, 0, kProbe), 0);
      EXPECT_EQ(parallel_count(probes, kProbe, kProbes), kProbes - kProbe);
      const int stretch = rule.run_length();
      std::vector<bool> ways = run(rule, stretch, c.serial, c.parallel);
      EXPECT_EQ(parallel_count(ways, 0, stretch), c.parallel_wins ? stretch : 0);
    }
  }
}

// The stretch after the probes is the longer the more the slower way's probe
// cost, so that the probes stay a small share of the run.
TEST(ParallelRule, StretchGrowsWithWhatTheSlowerWayCosts) {
  constexpr int kProbes = ParallelRule::kProbeBatches + ParallelRule::kParallelProbeBatches;
  struct Case {
    double serial, parallel;
    int least, most;
  } cases[] = {
      {1.05e-9, 1e-9, ParallelRule::kRunBatches, ParallelRule::kRunBatches},  // a close call
      {1e-9, 1.05e-9, ParallelRule::kRunBatches, ParallelRule::kRunBatches},
      {4e-9, 1e-9, 300, 500},    // three batches lost per batch of the probe in turn
      {1e-9, 1.5e-9, 250, 400},  // half a batch per batch of the workers' probe
      {100e-9, 1e-9, ParallelRule::kLongestRunBatches, ParallelRule::kLongestRunBatches},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.serial) + " against " + std::to_string(c.parallel));
    ParallelRule rule;
    run(rule, kProbes, c.serial, c.parallel);
    EXPECT_GE(rule.run_length(), c.least);
    EXPECT_LE(rule.run_length(), c.most);
  }
}

TEST(ParallelRule, AStretchIsJudgedByItsWholeCost) {
  constexpr int kProbe = ParallelRule::kProbeBatches;
  // One batch by the workers (the second) is ten times slower: that counts, and the workers, which
  // are otherwise only a little quicker, lose.
  constexpr int kProbes = kProbe + ParallelRule::kParallelProbeBatches;
  ParallelRule rule;
  std::vector<bool> ways = run(rule, kProbes + 1, 1.1e-9, 1e-9, 1);
  EXPECT_FALSE(ways.back());
  // Twice as quick otherwise, they still win.
  ParallelRule other;
  ways = run(other, kProbes + 1, 2.5e-9, 1e-9, 1);
  EXPECT_TRUE(ways.back());
}

TEST(ParallelRule, ChoosesAgainWhenTheMachineChanges) {
  constexpr int kProbes = ParallelRule::kProbeBatches + ParallelRule::kParallelProbeBatches;
  ParallelRule rule;
  std::vector<bool> quiet = run(rule, kProbes, 2e-9, 1e-9);
  quiet = run(rule, rule.run_length(), 2e-9, 1e-9);
  EXPECT_TRUE(quiet.back());
  // Now the workers cost more (others took the processors).
  std::vector<bool> busy = run(rule, kProbes + 1, 1e-9, 4e-9);
  EXPECT_FALSE(busy.back());
}

// Batches by the workers still in flight when the rule turned to drawing in
// turn are written, and recorded, during the probe in turn: they neither
// count there nor end it early.
TEST(ParallelRule, BatchesOfTheOtherWayDoNotCountInAProbe) {
  constexpr int kProbe = ParallelRule::kProbeBatches;
  ParallelRule rule;
  for (int i = 0; i < 100; ++i) rule.record(true, 1000, 1.0);  // slow, and not counted
  for (int i = 0; i < kProbe; ++i) {
    ASSERT_FALSE(rule.parallel_next());
    rule.record(false, 1000, 2e-6);
  }
  for (int i = 0; i < ParallelRule::kParallelProbeBatches; ++i) {
    ASSERT_TRUE(rule.parallel_next());
    rule.record(false, 1000, 1.0);  // in turn, during the workers' probe: not counted
    rule.record(true, 1000, 1e-6);
  }
  EXPECT_TRUE(rule.parallel_next());
}

}  // namespace
}  // namespace muntal
