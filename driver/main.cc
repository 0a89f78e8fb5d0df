// main(): wires the standard streams, the locale and the terminal to one run of
// the program, and reports memory that runs out before the run can.
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>

#include "base/output.h"
#include "driver/environment.h"
#include "driver/input.h"
#include "driver/program.h"
#include "driver/stop_signals.h"
#include "driver/translation.h"

namespace {

// Memory held back from the start and given up when an allocation first
// fails, so that the C++ runtime still finds room to throw std::bad_alloc and
// the run can end with its message.
constexpr size_t kReserveBytes = 64 << 10;
char* reserve = nullptr;

void release_reserve() {
  delete[] reserve;
  reserve = nullptr;
  std::set_new_handler(nullptr);  // the next failure throws
}

constexpr char kOutOfMemory[] = "muntal: out of memory\n";

void write_out_of_memory() {
  ssize_t ignored = ::write(2, kOutOfMemory, sizeof kOutOfMemory - 1);
  (void)ignored;
}

// The runtime ends the process without an exception in flight only when it
// could not even allocate the exception to throw: memory ran out before the
// program got any of it (the reserve above included).
std::terminate_handler default_terminate = nullptr;

void terminate_out_of_memory() {
  if (std::current_exception() == nullptr) {
    write_out_of_memory();
    std::_Exit(1);
  }
  default_terminate();
}

}  // namespace

int main(int argc, char** argv) {
  // Large blocks (the line workers' batch memory that grows for long lines
  // of many bytes) are mapped and unmapped on their own, so that memory freed
  // goes back to the system instead of staying in the heap: glibc would
  // otherwise raise this threshold past the blocks it has freed.
#ifdef M_MMAP_THRESHOLD
  constexpr int kMapThresholdBytes = 256 << 10;
  mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes);
#endif
  default_terminate = std::set_terminate(terminate_out_of_memory);
  reserve = new (std::nothrow) char[kReserveBytes];
  if (reserve != nullptr) std::set_new_handler(release_reserve);
  try {
    muntal::Input in(0);
    muntal::Output out(1);
    muntal::Output err(2);
    muntal::RunEnvironment environment = muntal::process_environment();
    muntal::use_locale_language();
    int status = muntal::run_program(argc, argv, in, out, err, environment);
    // A run ended by SIGTERM or SIGINT has written its closing part; the
    // process now ends as the signal asks.
    muntal::raise_caught_stop_signal();
    return status;
  } catch (const std::bad_alloc&) {
    // Not even the stream buffers could be had; run_program reports the rest.
    write_out_of_memory();
    return 1;
  }
}
