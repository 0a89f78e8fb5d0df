// Buffered output to a file descriptor, or into a string for tests. Standard
// output goes through one large buffer written in big chunks; standard error
// uses the same class and is flushed after every complete message.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace muntal {

// Thrown when a write fails; `error` is the errno value (EPIPE for a closed pipe).
struct WriteError {
  int error;
};

// A destination that behaves like write(2) on a descriptor, for tests and the
// fuzzer, which make it fail on command.
class RawWriter {
 public:
  virtual ~RawWriter() = default;
  // Writes up to `size` bytes: the number written, or -1 with errno set.
  virtual long write_some(const char* data, size_t size) = 0;
};

class Output {
 public:
  // Writes to `fd` through a buffer of `capacity` bytes.
  explicit Output(int fd, size_t capacity = kDefaultCapacity);
  // Writes to `writer` (which must outlive the Output) as to a descriptor.
  explicit Output(RawWriter* writer, size_t capacity = kDefaultCapacity);
  // Collects everything in `sink` (tests); nothing is written to a descriptor.
  explicit Output(std::string* sink);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();  // flushes, ignoring errors

  void write(const char* data, size_t size) {
    if (size <= capacity_ - used_) {
      std::memcpy(buffer_.data() + used_, data, size);
      used_ += size;
      return;
    }
    write_slow(data, size);
  }
  void write(std::string_view text) { write(text.data(), text.size()); }
  void put(char c) {
    if (used_ == capacity_) flush();
    buffer_[used_++] = c;
  }
  // printf-style; the formatted text is written in one piece.
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void vprintf(const char* format, va_list args);

  // Hands everything buffered to the descriptor (or the sink). Throws WriteError.
  void flush();

  // From now on a failed write drops its bytes instead of throwing: for
  // standard error, where there is nowhere left to report the failure.
  void ignore_write_errors() { ignore_errors_ = true; }

  static constexpr size_t kDefaultCapacity = 1 << 18;

 private:
  void write_slow(const char* data, size_t size);
  // Hands `size` bytes to the descriptor or the writer, retrying after EINTR
  // and short writes. Throws WriteError unless errors are ignored.
  void write_all(const char* data, size_t size);

  int fd_ = -1;
  RawWriter* writer_ = nullptr;
  std::string* sink_ = nullptr;
  std::vector<char> buffer_;
  size_t capacity_;
  size_t used_ = 0;
  bool ignore_errors_ = false;
};

}  // namespace muntal
