// Output: big buffered writes, retried on EINTR and on short writes.
#include "base/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace muntal {

namespace {

// A pipe holds 64 KiB by default, less than one buffer: every flush would then
// wait for the reader several times over instead of handing the whole buffer
// over at once and going on with the next one while the reader drains it.
constexpr int kPipeCapacity = 1 << 20;

void widen_pipe(int fd, size_t buffer_capacity) {
#ifdef F_SETPIPE_SZ
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
  int current = ::fcntl(fd, F_GETPIPE_SZ);
  if (current < 0 || static_cast<size_t>(current) >= 2 * buffer_capacity) return;
  // Refused beyond the system's limit for unprivileged processes: the
  // pipe then simply keeps its size.
  (void)::fcntl(fd, F_SETPIPE_SZ, kPipeCapacity);
#else
  (void)fd;
  (void)buffer_capacity;
#endif
}

}  // namespace

Output::Output(int fd, size_t capacity) : fd_(fd), buffer_(capacity), capacity_(capacity) {
  widen_pipe(fd, capacity);
}

Output::Output(RawWriter* writer, size_t capacity)
    : writer_(writer), buffer_(capacity), capacity_(capacity) {}

Output::Output(std::string* sink)
    : sink_(sink), buffer_(kDefaultCapacity), capacity_(kDefaultCapacity) {}

Output::~Output() {
  try {
    flush();
  } catch (const WriteError&) {
    // Nothing sensible is left to do with an error at teardown.
  }
}

void Output::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
}

void Output::vprintf(const char* format, va_list args) {
  char small[512];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    write(small, static_cast<size_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n), '\0');
  std::vsnprintf(big.data(), big.size() + 1, format, args);
  write(big.data(), big.size());
}

void Output::write_slow(const char* data, size_t size) {
  flush();
  if (size >= capacity_) {
    // Too big to be worth copying: hand it over directly.
    if (sink_ != nullptr) {
      sink_->append(data, size);
      return;
    }
    write_all(data, size);
    return;
  }
  std::memcpy(buffer_.data(), data, size);
  used_ = size;
}

void Output::flush() {
  if (used_ == 0) return;
  if (sink_ != nullptr) {
    sink_->append(buffer_.data(), used_);
    used_ = 0;
    return;
  }
  size_t left = used_;
  // The buffer counts as handed over even if the write fails, so that a later
  // flush (at teardown) does not try the same bytes again.
  used_ = 0;
  write_all(buffer_.data(), left);
}

void Output::write_all(const char* data, size_t size) {
  while (size > 0) {
    long n = writer_ != nullptr ? writer_->write_some(data, size) : ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (ignore_errors_) return;
      throw WriteError{errno};
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace muntal
