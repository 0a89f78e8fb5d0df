// The help text and its printer, and the one way this program writes a message
// to standard error: formatted in one piece and flushed at once, so that
// messages never interleave with each other or get split across writes.
#pragma once

#include "base/output.h"

namespace muntal {

inline constexpr int kHelpLineCount = 22;

// The help, line by line; the first two texts carry no newline and make up the
// first output line together.
extern const char* const help_lines[kHelpLineCount];
// The lines --help adds after help_lines: the long options of the output forms.
inline constexpr int kOutputFormHelpLineCount = 6;
extern const char* const output_form_help_lines[kOutputFormHelpLineCount];

// Writes all of help_lines to `err` as one message.
void print_help(Output& err);

// The program's version, from the build (the project version).
extern const char* const kProgramVersion;

// "--help": the same help text, written to `out` (standard output).
void write_help(Output& out);

// "--version": "muntal VERSION" and the credits of the help, written to `out`.
void write_version(Output& out);

// printf-style; the whole message goes out in one write. Failures to write
// standard error are ignored: there is nowhere left to report them.
void write_message(Output& err, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace muntal
