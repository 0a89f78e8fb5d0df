// Tests of the rule that chooses, batch by batch, whether the line workers
// draw: it follows the way whose stretch measured quicker, and measures both
// ways again after a while.
#include "driver/parallel_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace muntal {
namespace {

// Feeds the rule batches of 1000 bytes costing `serial` or `parallel` seconds
// per byte (the batch at `slow` of each group of kProbeBatches drawn by the
// workers takes ten times as long), and returns the ways it chose, one per batch.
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
    if (in_probe == ParallelRule::kProbeBatches) in_probe = 0;
    rule.record(1000, cost);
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
  constexpr int kCycle = 2 * kProbe + ParallelRule::kRunBatches;
  struct Case {
    const char* name;
    double serial, parallel;
    bool parallel_wins;
  } cases[] = {
      {"workers quicker", 2e-9, 1e-9, true},
      {"workers slower (a busy machine, a slow pipe)", 1e-9, 3e-9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParallelRule rule;
    std::vector<bool> ways = run(rule, 3 * kCycle, c.serial, c.parallel);
    for (int cycle = 0; cycle < 3; ++cycle) {
      const int at = cycle * kCycle;
      // The probes: first in turn, then by the workers.
      EXPECT_EQ(parallel_count(ways, at, at + kProbe), 0);
      EXPECT_EQ(parallel_count(ways, at + kProbe, at + 2 * kProbe), kProbe);
      EXPECT_EQ(parallel_count(ways, at + 2 * kProbe, at + kCycle),
                c.parallel_wins ? ParallelRule::kRunBatches : 0);
    }
  }
}

TEST(ParallelRule, AStretchIsJudgedByItsWholeCost) {
  constexpr int kProbe = ParallelRule::kProbeBatches;
  // One batch by the workers (the second; the first is not counted) is ten
  // times slower: that counts, and the workers, which are otherwise only a
  // little quicker, lose.
  ParallelRule rule;
  std::vector<bool> ways = run(rule, 2 * kProbe + 1, 1.1e-9, 1e-9, 1);
  EXPECT_FALSE(ways.back());
  // Twice as quick otherwise, they still win.
  ParallelRule other;
  ways = run(other, 2 * kProbe + 1, 2.5e-9, 1e-9, 1);
  EXPECT_TRUE(ways.back());
}

TEST(ParallelRule, ChoosesAgainWhenTheMachineChanges) {
  constexpr int kCycle = 2 * ParallelRule::kProbeBatches + ParallelRule::kRunBatches;
  ParallelRule rule;
  std::vector<bool> quiet = run(rule, kCycle, 2e-9, 1e-9);
  EXPECT_TRUE(quiet.back());
  // Now the workers cost more (others took the processors).
  std::vector<bool> busy = run(rule, kCycle, 1e-9, 4e-9);
  EXPECT_FALSE(busy.back());
}

}  // namespace
}  // namespace muntal
