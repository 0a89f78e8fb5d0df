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
    FuzzResult result = run_fuzz_case(bytes.str());
    EXPECT_EQ(check_fuzz_result(result), "");
    // Read from a descriptor in pieces of every small size, as the fuzzer does.
    for (size_t chunk = 1; chunk <= 16; ++chunk) {
      EXPECT_EQ(compare_fuzz_results(result, run_fuzz_case(bytes.str(), chunk)), "") << chunk;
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
