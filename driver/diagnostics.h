// The help text and its printer, and the one way this program writes a message
// to standard error: formatted in one piece and flushed at once, so that
// messages never interleave with each other or get split across writes.
#pragma once

#include <string>

#include "base/output.h"

namespace muntal {

inline constexpr int kHelpLineCount = 22;

// The help, line by line; the first two texts carry no newline and make up the
// first output line together.
extern const char* const help_lines[kHelpLineCount];

// Writes all of help_lines to `err` as one message.
void print_help(Output& err);

// The program's version, from the build (the project version).
extern const char* const kProgramVersion;

// The licence of muntal's own code, as "--version" states it.
extern const char* const kLicenceLines;

// "--version": "muntal VERSION", the licence and the credits of the help,
// written to `out`.
void write_version(Output& out);

// Characters of a value or an option that a message echoes; a longer text is
// cut there, with "...".
inline constexpr int kEchoCharacters = 64;

// `text` as a message of a modern option echoes it: control characters (C0
// but tab, DEL, the C1 controls and the bidirectional formatting characters
// in UTF-8, a byte 0x80-0x9F of no UTF-8 character; terminal_control_length)
// as a backslash and three octal digits, as the classic messages write them,
// and at most kEchoCharacters characters (a well-formed UTF-8 character
// counts as one, any other byte as one), a longer text cut with "...".
std::string echoed(const char* text);

// Ends the run (FatalError, status 1) with a message about the command line:
// `format` (already translated) filled in, then the line that says where
// help is ("Try 'muntal --help' ..."), in the language of the locale.
[[noreturn]] void usage_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf-style; the whole message goes out in one write. Failures to write
// standard error are ignored: there is nowhere left to report them.
void write_message(Output& err, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace muntal
