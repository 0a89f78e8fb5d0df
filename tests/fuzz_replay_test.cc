// Replays the fuzz cases kept in the tree through the same in-process entry and
// checks as the fuzz target: the faults found by fuzzing (fuzz/regressions/)
// and the seeds (fuzz/corpus/). Built with the normal compiler, so every build, and the
// sanitizer build above all, checks them without clang or libFuzzer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_case.h"

namespace muntal {
namespace {

std::filesystem::path source_dir() {
  if (const char* dir = std::getenv("MUNTAL_SOURCE_DIR")) return dir;
  return MUNTAL_SOURCE_DIR;
}

void replay_directory(const char* name) {
  std::filesystem::path dir = source_dir() / "fuzz" / name;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream f(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << f.rdbuf();
    SCOPED_TRACE(entry.path().string());
    const std::string data = bytes.str();
    FuzzResult result = run_fuzz_case(data);
    EXPECT_EQ(check_fuzz_result(result, data), "");
    // Every output form, at a terminal, with an input that keeps the reader waiting.
    EXPECT_EQ(check_output_forms(data, result), "");
    // Read from a descriptor in pieces of every small size, as the fuzzer does.
    for (size_t chunk = 1; chunk <= 16; ++chunk) {
      EXPECT_EQ(compare_fuzz_results(result, run_fuzz_case(data, chunk)), "") << chunk;
    }
    // Every kind of stream failure, early, midway and late, and the one the
    // case's own bytes choose.
    size_t input = fuzz_case_input(data).size();
    std::vector<FaultPlan> plans = {fault_plan_of(data, input, result.out.size())};
    for (int kind = 1; kind < kStreamFaultKinds; ++kind) {
      bool reads = kind <= 2;
      size_t size = reads ? input : result.out.size();
      for (size_t at : {size_t{0}, size / 2, size > 0 ? size - 1 : 0, size}) {
        plans.push_back({static_cast<StreamFault>(kind), kind == 3 ? at % 7 + 1 : at});
      }
    }
    // Lines drawn in parallel from the first byte give the same bytes.
    for (size_t chunk : {size_t{0}, size_t{7}}) {
      FuzzResult parallel = run_fuzz_case(data, chunk, 3);
      EXPECT_EQ(parallel.status, result.status) << "parallel, chunk " << chunk;
      EXPECT_TRUE(parallel.out == result.out) << "parallel, chunk " << chunk;
      EXPECT_EQ(parallel.err, result.err) << "parallel, chunk " << chunk;
    }
    for (const FaultPlan& plan : plans) {
      FaultyResult failing = run_fuzz_case_failing(data, plan, 1 + data.size() % 61);
      SCOPED_TRACE("fault " + std::to_string(static_cast<int>(plan.fault)) + " at " +
                   std::to_string(plan.at));
      EXPECT_EQ(check_fuzz_result(failing.result, data), "");
      EXPECT_EQ(check_failing_run(result, failing, plan), "");
      // And fail at the same byte, with the same message.
      FaultyResult parallel = run_fuzz_case_failing(data, plan, 1 + data.size() % 61, 3);
      EXPECT_EQ(parallel.result.status, failing.result.status) << "parallel";
      EXPECT_TRUE(parallel.result.out == failing.result.out) << "parallel";
      EXPECT_EQ(parallel.result.err, failing.result.err) << "parallel";
      EXPECT_EQ(parallel.late_writes, failing.late_writes) << "parallel";
    }
  }
}

TEST(FuzzReplay, Regressions) {
  replay_directory("regressions");
}

TEST(FuzzReplay, Seeds) {
  replay_directory("corpus");
}

}  // namespace
}  // namespace muntal
