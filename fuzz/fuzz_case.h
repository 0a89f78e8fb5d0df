// One fuzz case run through the whole program in-process. A case is bytes:
// those before the first NUL are the command-line words, one per line (the
// program name is added), and those after it are standard input. A case with
// no NUL is all standard input with no words. The fuzzer and the replay test
// of saved cases share this, so a saved case runs exactly as it was found.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/option_state.h"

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
// With `line_drawers` above 1, lines are drawn in parallel from the start
// (which must not change a byte of the result).
FuzzResult run_fuzz_case(std::string_view data, size_t read_chunk = 0, int line_drawers = 1);

// A failure of the streams, chosen from the bytes of a case.
enum class StreamFault {
  none,
  read_error,   // reading fails with EIO after `at` bytes
  read_again,   // reading fails once with EAGAIN after `at` bytes, then goes on
  short_write,  // every write takes at most `at` bytes (at least 1)
  no_space,     // writing fails with ENOSPC after `at` bytes
  broken_pipe,  // writing fails with EPIPE after `at` bytes (SIGPIPE ignored)
};
inline constexpr int kStreamFaultKinds = 6;

struct FaultPlan {
  StreamFault fault = StreamFault::none;
  size_t at = 0;
};

// The fault of a case, from its last three bytes: the kind from the last, the
// place from the two before it, within the bytes the clean run read or wrote
// (`input_size`, `output_size`).
FaultPlan fault_plan_of(std::string_view data, size_t input_size, size_t output_size);

// The standard input of a case (what follows the first NUL, or all of it).
std::string_view fuzz_case_input(std::string_view data);

// Runs one case with its streams failing as `plan` says, reading the input
// in pieces of `read_chunk` bytes. `fired` tells whether the failure happened;
// `late_writes` counts writes tried after a write failure.
struct FaultyResult {
  FuzzResult result;
  bool fired = false;
  int late_writes = 0;
};
FaultyResult run_fuzz_case_failing(std::string_view data, const FaultPlan& plan, size_t read_chunk,
                                   int line_drawers = 1);

// Empty when the failing run agrees with the clean one: the same result when
// the failure is harmless or never happened; otherwise status 1, standard
// output a prefix of the clean run's, standard error a prefix of the clean
// run's followed by the failure's one message, and nothing written after a
// write failure.
std::string check_failing_run(const FuzzResult& clean, const FaultyResult& failing,
                              const FaultPlan& plan);

// Empty when the two runs of one case agree in every stream and the status.
std::string compare_fuzz_results(const FuzzResult& from_memory, const FuzzResult& from_fd);

// How a case is run besides its own bytes.
struct FuzzRunOptions {
  std::vector<std::string> words_before;  // words put before the case's own words
  size_t read_chunk = 0;                  // as for run_fuzz_case
  int line_drawers = 1;
  bool output_terminal = false;  // standard output is a terminal
  // The reading the locale chooses (the case's own options may change it).
  TextEncoding locale_encoding = TextEncoding::sjis;
  // Standard input read in pieces of read_chunk (at least 1) bytes that says,
  // before every other piece, that the read would wait.
  bool input_waits = false;
};
FuzzResult run_fuzz_case_with(std::string_view data, const FuzzRunOptions& options);

// Empty when every output form of the forms' table keeps its promises on the
// case whose text form gave `text`: each form whose lines are drawn apart
// gives the same bytes serially and in parallel; the html and svg forms are
// well formed (banner/testing/markup_check.h); the ansi form's only escapes
// are SGR codes; every form reads back through its decoder
// (banner/testing/form_decoders.h) into the text form's picture, glyphs or
// dots where the case leaves no doubt about it (plain ASCII output, the
// default ink, no ESC); a run at a terminal writes no control character
// outside the lines passed through (none that the reading's terminal would
// obey: C0 and DEL, and by the reading C1 bytes, UTF-8 C1 characters,
// malformed UTF-8 and the bidirectional controls); and an input that keeps
// the reader waiting changes nothing. Otherwise what is wrong.
std::string check_output_forms(std::string_view data, const FuzzResult& text);

// Empty when the result is one the program may give for any input: status 0
// or 1, and a message on standard error whenever the status is 1. Without
// debug switches among `data`'s words (traces echo any text), standard error
// holds exactly one of the program's fatal messages, as its last line, with
// status 1, and none with status 0. Otherwise what is wrong with it.
std::string check_fuzz_result(const FuzzResult& result, std::string_view data = {});

}  // namespace muntal
