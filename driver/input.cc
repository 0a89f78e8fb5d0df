// Text-mode reading of standard input, and the line reader of the input loop.
#include "driver/input.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "base/fatal.h"

namespace muntal {

namespace {
constexpr char kEndOfText = 0x1A;  // DOS end-of-file mark
}  // namespace

Input::Input(int fd, size_t capacity) : fd_(fd), buffer_(capacity) {}

Input::Input(std::string_view bytes) : next_(bytes.data()), end_(bytes.data() + bytes.size()) {}

bool Input::refill() {
  if (next_ != end_) return true;
  if (ended_ || fd_ < 0) return false;
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      next_ = buffer_.data();
      end_ = next_ + n;
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    // End of file and read errors end the input alike.
    ended_ = true;
    return false;
  }
}

int Input::read_text(char* dest, int max_chars) {
  int n = 0;
  while (n < max_chars && !ended_ && refill()) {
    // Copy the plain stretch of the chunk in one go; only CR, LF and 0x1A
    // need a look of their own.
    size_t room = static_cast<size_t>(max_chars - n);
    size_t avail = static_cast<size_t>(end_ - next_);
    size_t span = avail < room ? avail : room;
    // The first of the three, found by searching for each in turn within
    // what is left before the previous one found.
    const char* limit = next_ + span;
    for (char special : {'\n', '\r', kEndOfText}) {
      const void* hit = std::memchr(next_, special, static_cast<size_t>(limit - next_));
      if (hit != nullptr) limit = static_cast<const char*>(hit);
    }
    size_t k = static_cast<size_t>(limit - next_);
    std::memcpy(dest + n, next_, k);
    n += static_cast<int>(k);
    next_ += k;
    if (k == span) continue;
    char c = *next_++;
    if (c == kEndOfText) {
      ended_ = true;
      next_ = end_;
      break;
    }
    if (c == '\n') {
      dest[n++] = '\n';
      break;
    }
    // CR: one newline together with a following LF, else an ordinary
    // character. The LF may only arrive with the next chunk.
    if (refill() && *next_ == '\n') {
      ++next_;
      dest[n++] = '\n';
      break;
    }
    dest[n++] = '\r';
  }
  dest[n] = '\0';
  return n;
}

int read_line(Input& in, char* buffer, int capacity, long line_number) {
  int got = in.read_text(buffer, capacity - 1);
  if (got == 0) return -1;
  // The limit counts every character read, so that a NUL inside a long line
  // cannot make its remainder come back as a line of its own.
  if (got >= capacity - 1) fatal_error(1, "line #%ld too long\n", line_number);
  return static_cast<int>(std::strlen(buffer));
}

int strip_newline(char* buffer, int length) {
  if (length > 0 && buffer[length - 1] == '\n') {
    buffer[length - 1] = '\0';
    return length - 1;
  }
  return length;
}

}  // namespace muntal
