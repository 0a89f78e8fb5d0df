// For tests: runs the whole program in-process on an argument list and a
// standard input held in memory, and returns what it wrote and its status.
#pragma once

#include <string>
#include <vector>

#include "base/output.h"
#include "driver/input.h"
#include "driver/program.h"

namespace muntal {

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

// `args` without the program name, which is supplied. The environment is
// fixed, never the machine's: by default the classic reading and no terminal.
inline RunResult run_in_process(std::vector<const char*> args, const std::string& input,
                                const RunEnvironment& environment = {}) {
  args.insert(args.begin(), "muntal");
  Input in(input);
  RunResult r;
  Output out(&r.out);
  Output err(&r.err);
  r.status = run_program(static_cast<int>(args.size()), args.data(), in, out, err, environment);
  out.flush();
  err.flush();
  return r;
}

}  // namespace muntal
