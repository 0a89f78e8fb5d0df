// One fuzz case run through the whole program in-process. A case is bytes:
// those before the first NUL are the command-line words, one per line (the
// program name is added), and those after it are standard input. A case with
// no NUL is all standard input with no words. The fuzzer and the replay test
// of saved cases share this, so a saved case runs exactly as it was found.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace muntal {

// Command-line words taken from one case at most; the rest are ignored, so
// that a case cannot build an argument vector without bound.
inline constexpr int kFuzzMaxWords = 64;

struct FuzzResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs one case. With `read_chunk` 0 standard input is read from memory;
// otherwise from a descriptor through a buffer of that many bytes, so that
// line ends fall across reads at every place the buffer size puts them.
FuzzResult run_fuzz_case(std::string_view data, size_t read_chunk = 0);

// Empty when the two runs of one case agree in every stream and the status.
std::string compare_fuzz_results(const FuzzResult& from_memory, const FuzzResult& from_fd);

// Empty when the result is one the program may give for any input: status 0
// or 1, and a message on standard error whenever the status is 1. Otherwise
// what is wrong with it.
std::string check_fuzz_result(const FuzzResult& result);

}  // namespace muntal
