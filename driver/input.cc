// Text-mode reading of standard input, and the line reader of the input loop.
#include "driver/input.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/fatal.h"
#include "driver/stop_signals.h"
#include "driver/translation.h"

namespace muntal {

namespace {
constexpr char kEndOfText = 0x1A;  // DOS end-of-file mark
}  // namespace

Input::Input(int fd, size_t capacity) : fd_(fd), buffer_(new char[capacity]), capacity_(capacity) {
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) may_wait_ = false;
}

void Input::before_read() {
  if (!wait_hook_ || !may_wait_) return;
  if (reader_ != nullptr) {
    if (!reader_->would_wait()) return;
  } else {
    pollfd ready = {fd_, POLLIN, 0};
    // Readable, at its end or in error: the read does not wait.
    if (::poll(&ready, 1, 0) != 0) return;
  }
  wait_hook_();
}

void Input::wait_unless_stopped() {
  if (stop_fd_ < 0) return;
  pollfd ready[2] = {{stop_fd_, POLLIN, 0}, {fd_, POLLIN, 0}};
  // A regular file (or a reader) never waits: only the stop is looked at.
  const bool both = may_wait_ && reader_ == nullptr;
  while (::poll(ready, both ? 2 : 1, both ? -1 : 0) < 0) {
    if (errno != EINTR) return;  // the read then says what is wrong
  }
  if ((ready[0].revents & POLLIN) != 0) {
    throw FatalError{128 + caught_stop_signal(), std::string()};
  }
}

Input::Input(RawReader* reader, size_t capacity)
    : reader_(reader), buffer_(new char[capacity]), capacity_(capacity) {}

Input::Input(std::string_view bytes) : next_(bytes.data()), end_(bytes.data() + bytes.size()) {}

long Input::read_some(char* data, size_t size) {
  if (reader_ != nullptr) return reader_->read_some(data, size);
  return ::read(fd_, data, size);
}

bool Input::wait_readable() {
  if (reader_ != nullptr) return reader_->wait_readable() == 0;
  pollfd ready = {fd_, POLLIN, 0};
  for (;;) {
    if (::poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

bool Input::refill() {
  if (next_ != end_) return true;
  if (ended_ || (fd_ < 0 && reader_ == nullptr)) return false;
  for (;;) {
    before_read();
    wait_unless_stopped();
    long n = read_some(buffer_.get(), capacity_);
    if (n > 0) {
      next_ = buffer_.get();
      end_ = next_ + n;
      next_lf_ = next_cr_ = next_end_mark_ = nullptr;
      return true;
    }
    if (n == 0) {
      ended_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    // A non-blocking descriptor that has nothing yet: its input is still to
    // come (with a stop descriptor, wait_unless_stopped waits for it).
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && (stop_fd_ >= 0 || wait_readable())) {
      continue;
    }
    int error = errno;
    fatal_error(1, _("muntal: read error: %s\n"), system_error_text(error));
  }
}

const char* Input::next_of(char c, const char*& cache) {
  if (cache == nullptr || cache < next_) {
    // A run of the same character (lone CRs) needs no search.
    if (*next_ == c) return cache = next_;
    const void* hit = std::memchr(next_, c, static_cast<size_t>(end_ - next_));
    cache = hit != nullptr ? static_cast<const char*>(hit) : end_;
  }
  return cache;
}

int Input::read_text(char* dest, int max_chars) {
  int n = 0;
  while (n < max_chars && !ended_ && refill()) {
    // Copy the plain stretch of the chunk in one go; only CR, LF and 0x1A
    // need a look of their own.
    size_t room = static_cast<size_t>(max_chars - n);
    size_t avail = static_cast<size_t>(end_ - next_);
    size_t span = avail < room ? avail : room;
    const char* limit = next_ + span;
    limit = std::min(limit, next_of('\n', next_lf_));
    limit = std::min(limit, next_of('\r', next_cr_));
    limit = std::min(limit, next_of(kEndOfText, next_end_mark_));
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
    // More lone CRs, as far as the chunk shows what follows each: one byte
    // apiece rather than a round of the loop.
    while (n < max_chars && end_ - next_ >= 2 && next_[0] == '\r' && next_[1] != '\n') {
      dest[n++] = '\r';
      ++next_;
    }
  }
  dest[n] = '\0';
  return n;
}

int read_line(Input& in, char* buffer, int capacity, long line_number) {
  int got = in.read_text(buffer, capacity - 1);
  if (got == 0) return -1;
  // The limit counts every character read, NULs included.
  if (got >= capacity - 1) fatal_error(1, "line #%ld too long\n", line_number);
  return got;
}

int strip_newline(char* buffer, int length) {
  if (length > 0 && buffer[length - 1] == '\n') {
    buffer[length - 1] = '\0';
    return length - 1;
  }
  return length;
}

}  // namespace muntal
