// The stop signals' handler and its pipe: the handler calls write(2) and
// sets a flag, both async-signal-safe, and keeps errno as it was.
#include "driver/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace muntal {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT};

volatile sig_atomic_t caught = 0;
int stop_pipe[2] = {-1, -1};

void on_stop_signal(int signal) {
  const int saved = errno;
  if (caught == 0) caught = signal;
  // The pipe is non-blocking: a second byte into a full pipe is not needed.
  const char byte = 1;
  ssize_t ignored = ::write(stop_pipe[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

}  // namespace

int catch_stop_signals() {
#ifdef __EMSCRIPTEN__
  // A page's module has no process to signal (nor pipes without a file
  // system).
  return -1;
#endif
  if (stop_pipe[0] >= 0) return stop_pipe[0];
  if (::pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    stop_pipe[0] = stop_pipe[1] = -1;
    return -1;
  }
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  action.sa_flags = SA_RESETHAND;  // no SA_RESTART: a blocked read returns EINTR
  sigemptyset(&action.sa_mask);
  for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kStopSignals) {
    struct sigaction before;
    if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
  return stop_pipe[0];
}

int caught_stop_signal() {
  return caught;
}

void raise_caught_stop_signal() {
  const int signal = caught;
  if (signal == 0) return;
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
}

}  // namespace muntal
