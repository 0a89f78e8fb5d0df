// Fatal errors. fatal_error formats its message and throws FatalError; main()
// catches it once, writes the message to standard error, flushes what standard
// output already holds and exits with the status. Tests and the fuzzer catch it
// the same way, so a fatal error ends one case, not the process.
#pragma once

#include <cstdarg>
#include <string>

namespace muntal {

struct FatalError {
  int status;
  std::string message;  // complete, newline included
};

// A printf-style message with its arguments as a va_list.
std::string format_message(const char* format, va_list args);

// The C library's English text for the error number `error`, whatever the
// process's locale, for the messages that are not translated. (strerror under
// a Korean LC_MESSAGES would both give "?" for every Korean letter, the run's
// LC_CTYPE being "C", and keep that text for the translated messages after
// it: the C library remembers a translation without its codeset.)
const char* english_error_text(int error);

// printf-style message; never returns.
[[noreturn]] void fatal_error(int status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace muntal
