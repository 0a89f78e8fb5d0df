// SIGTERM and SIGINT turned into the end of a run whose output has a closing
// part (an HTML page, an SVG image): the handler only notes the signal and
// writes a byte to a pipe, the input reader sees the pipe and ends the run as
// a fatal error does (the document closed), and main() then ends the process
// by the same signal, with its default action, so that the parent sees what it
// sent. Every other run keeps the default action of both signals.
#pragma once

namespace muntal {

// Catches SIGTERM and SIGINT, each that is not ignored (a background job's
// SIGINT stays ignored). The handler is reset by its first signal, so that a
// second one ends the process at once, and is installed without SA_RESTART,
// so that a read blocked in the kernel returns. Returns the descriptor that
// becomes readable when one was caught, or -1 when none can be caught.
int catch_stop_signals();

// The signal caught, 0 when none was.
int caught_stop_signal();

// Ends the process by the signal caught, with its default action; returns
// when none was caught.
void raise_caught_stop_signal();

}  // namespace muntal
