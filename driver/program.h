// One run of the program, from the argument vector to the exit status, with
// its streams passed in: main() hands it the real ones, the tests and the
// fuzzer in-memory ones.
#pragma once

#include "base/output.h"
#include "driver/environment.h"
#include "driver/input.h"

namespace muntal {

// Room for the joined free words of the command line, separators and the
// terminating NUL included.
inline constexpr int kCommandTextCapacity = 8000;

// Runs the program: switches and free words in argument order (argv[0] is the
// program name), then the command text or standard input line by line.
// `environment` gives the locale's reading and the terminal's width; its
// defaults are the classic reading and an unknown terminal.
// Returns the exit status: 0 after normal completion or the help, 1 after a
// fatal error, a failed read of `in`, too little memory or a failed write to
// `out`, each with one message on `err` written after `out` is flushed.
// Write errors on `err` are ignored from here on.
int run_program(int argc, const char* const* argv, Input& in, Output& out, Output& err,
                const RunEnvironment& environment = {});

}  // namespace muntal
