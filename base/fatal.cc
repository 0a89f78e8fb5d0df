// fatal_error: format the message and leave through an exception.
#include "base/fatal.h"

#include <locale.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace muntal {

std::string format_message(const char* format, va_list args) {
  va_list copy;
  // Measuring uses up the list it reads, so it gets a copy and `args` stays fresh for the writing
  // pass.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string message(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The limit counts the closing NUL, which lands on the string's own terminator: "abc" gives n =
  // 3, limit 4.
  if (n > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);
  return message;
}

const char* english_error_text(int error) {
  // Created on the first call, then reused and never freed.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  if (c_locale == nullptr) return std::strerror(error);
  return strerror_l(error, c_locale);
}

void fatal_error(int status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = format_message(format, args);
  va_end(args);
  throw FatalError{status, std::move(message)};
}

}  // namespace muntal
