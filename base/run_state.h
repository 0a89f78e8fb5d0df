// The state of one run that is not a setting: the input line counter and
// whether the scanner is inside a romanized stretch. The run owns it; the
// driver counts lines, the scanner and the "inym"/"outym" options move the
// stretch, and messages print the line number.
#pragma once

#include <cstdint>

namespace muntal {

struct RunState {
  // Input line counter. Wide so that it never wraps, however long the input;
  // messages still print it with their own formats.
  long line_number = 0;
  uint8_t in_romanized = 1;  // the scanner is in a romanized stretch; carried between lines
  // Standard error is a terminal: the classic messages' echo of what was
  // typed then escapes every control a terminal obeys, not only C0 and DEL.
  uint8_t errors_terminal = 0;
};

// Begins a romanized stretch (true) or a literal one, as "inym" and "outym" do.
inline void set_in_romanized(RunState& run, bool romanized) {
  run.in_romanized = romanized ? 1 : 0;
}

}  // namespace muntal
