// main(): wires the standard streams, the locale and the terminal to one run of
// the program.
#include "base/output.h"
#include "driver/environment.h"
#include "driver/input.h"
#include "driver/program.h"

int main(int argc, char** argv) {
  muntal::Input in(0);
  muntal::Output out(1);
  muntal::Output err(2);
  return muntal::run_program(argc, argv, in, out, err, muntal::process_environment());
}
