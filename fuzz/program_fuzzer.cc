// libFuzzer target: every input is one case of fuzz_case.h, run through the
// whole program, from memory, again from a descriptor read in small pieces,
// again with its lines drawn in parallel, and once more with its streams
// failing as the case's last bytes choose.
// Fatal errors end the case (run_program catches them); a crash, a sanitizer
// report, a result check_fuzz_result refuses, two runs that differ or a
// failing run check_failing_run refuses end the fuzzer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_case.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  muntal::FuzzResult result = muntal::run_fuzz_case(bytes);
  std::string fault = muntal::check_fuzz_result(result, bytes);
  size_t chunk = 1 + size % 61;
  if (fault.empty()) {
    // The same case read from a descriptor in small pieces must give the same.
    fault = muntal::compare_fuzz_results(result, muntal::run_fuzz_case(bytes, chunk));
  }
  if (fault.empty()) {
    // Lines drawn in parallel from the first byte must give the same.
    muntal::FuzzResult parallel = muntal::run_fuzz_case(bytes, 0, 3);
    if (parallel.status != result.status || parallel.out != result.out ||
        parallel.err != result.err) {
      fault = "drawing lines in parallel changes the result";
    }
  }
  if (fault.empty()) {
    // Every output form, at a terminal and with an input that keeps the
    // reader waiting.
    fault = muntal::check_output_forms(bytes, result);
  }
  if (fault.empty()) {
    muntal::FaultPlan plan =
        muntal::fault_plan_of(bytes, muntal::fuzz_case_input(bytes).size(), result.out.size());
    muntal::FaultyResult failing = muntal::run_fuzz_case_failing(bytes, plan, chunk);
    fault = muntal::check_fuzz_result(failing.result, bytes);
    if (fault.empty()) fault = muntal::check_failing_run(result, failing, plan);
  }
  if (!fault.empty()) {
    std::fprintf(stderr, "muntal fuzz case: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
