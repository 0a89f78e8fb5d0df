// The option keywords that the command line and inline option lines share, the
// switches that exist only on the command line ("?", "silent", "debugN"), and
// the one-time reconciliation of the KS options after the command line.
#pragma once

#include <cstdint>

#include "base/option_state.h"
#include "base/output.h"
#include "base/run_state.h"

namespace muntal {

// Keywords whose inline option lines are dropped under OptionLineMode::drop_listed;
// each list ends with a null entry.
extern const char* const tool_keyword_list[];
extern const char* const common_keyword_list[];

// Applies the first keyword that begins `text` (A-Z folded). Returns 0 when
// nothing matches or a required parameter is missing (nothing changed), else
// non-zero: 1, or the width given to "banw". Throws FatalError for a bad
// width or an over-long word parameter. `err` receives the debug3 echo.
// "inym" and "outym" move the scanner's stretch in `run`; messages print its
// line number.
int16_t apply_option(OptionState& state, RunState& run, const char* text, Output& err);

// Fills the 20-byte `field` with the first word of `text` (blanks and tabs
// skipped; empty when nothing is left) and returns 1. A word of 20 characters
// or more is fatal; `label` names the option in that message.
int read_string_parameter(const OptionState& state, const RunState& run, char* field,
                          const char* text, const char* label, Output& err);

// A decimal number as the width and debug options read it: blanks and tabs
// skipped, an optional sign, digits up to the first non-digit; no digits give
// 0. Numbers beyond int are clamped to its range.
int read_number(const char* text);

enum class SwitchOutcome {
  kApplied,    // the run goes on
  kHelpShown,  // the help was printed; the run ends with status 0
};

// Applies one command-line switch (its text after "-" or "//").
SwitchOutcome process_switch(OptionState& state, RunState& run, const char* text, Output& err);

// Settles "kw"/"jh" against "an"/"kh" once after the command line, writing a
// note unless "q" was given. Throws FatalError for "kw" with "jh".
void reconcile_ks_options(OptionState& state, Output& err);

// True when some keyword of the null-terminated `list` begins `text`.
bool keyword_list_matches(const char* text, const char* const* list);

// True when `text` begins with a keyword of either list.
bool is_listed_option(const char* text);

}  // namespace muntal
