// The processors of this process's CPU mask, for tests that pin a run or a
// thread to a few of them.
#pragma once

#include <sched.h>

#include <gtest/gtest.h>

namespace muntal {

// The first `count` processors of this process's mask, or fewer when it has
// fewer.
inline cpu_set_t first_processors(int count) {
  cpu_set_t all;
  CPU_ZERO(&all);
  EXPECT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t some;
  CPU_ZERO(&some);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &some);
      ++taken;
    }
  }
  return some;
}

}  // namespace muntal
