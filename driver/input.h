// Standard input as a text stream: read in big chunks from a descriptor, or
// from bytes in memory (tests, the fuzzer). CR LF reads as one newline, a lone
// CR is an ordinary character (so is NUL) and 0x1A ends the input. A read
// error is fatal. read_line adds the program's line rules on top: the length
// limit and the too-long error.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace muntal {

// Room for one input line: at most kLineCapacity - 1 characters are read at a
// time, like fgets with a buffer of this size.
inline constexpr int kLineCapacity = 8000;

// A source that behaves like read(2) on a descriptor, for tests and the
// fuzzer, which make it fail on command.
class RawReader {
 public:
  virtual ~RawReader() = default;
  // Reads up to `size` bytes: the number read, 0 at end of input, or -1 with
  // errno set.
  virtual long read_some(char* data, size_t size) = 0;
  // Waits until input is there after read_some failed with EAGAIN: 0, or -1
  // with errno set.
  virtual int wait_readable() = 0;
  // Whether the next read_some would wait for input (tests and the fuzzer
  // say so to see that what was drawn is written out first).
  virtual bool would_wait() { return false; }
};

class Input {
 public:
  // Reads `fd` through a buffer of `capacity` bytes. A descriptor that is not
  // ready (non-blocking, EAGAIN) is waited for.
  explicit Input(int fd, size_t capacity = kDefaultCapacity);
  // Reads `reader` (which must outlive the Input) as a descriptor.
  explicit Input(RawReader* reader, size_t capacity = kDefaultCapacity);
  // Reads `bytes`, which must outlive the Input.
  explicit Input(std::string_view bytes);
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Like fgets on a text stream: reads at most `max_chars` characters into
  // `dest`, stopping after a newline, and NUL-terminates (dest holds
  // max_chars + 1). Returns the number of characters read; 0 at end of input.
  // A read error is fatal: "muntal: read error: <reason>", status 1, and the
  // characters read so far of the line are dropped.
  int read_text(char* dest, int max_chars);

  // Called before a read of the descriptor that would wait: the input has
  // nothing more for now, so what was drawn from it should be written out.
  // Not called for a regular file, which never makes a reader wait.
  void set_wait_hook(std::function<void()> hook) { wait_hook_ = std::move(hook); }

  // From now on the input ends the run as soon as `stop_fd` (the pipe of
  // driver/stop_signals.h) is readable: a read that would wait waits for
  // either, and a regular file is stopped at its next chunk. The end is a
  // FatalError of status 128 + the signal caught, with no message.
  void stop_on(int stop_fd) { stop_fd_ = stop_fd; }

  static constexpr size_t kDefaultCapacity = 1 << 16;

 private:
  // Makes at least one byte available; false at end of input.
  bool refill();
  // One read(2) of the descriptor or the reader.
  long read_some(char* data, size_t size);
  // Waits for a descriptor that is not ready; false (errno set) on failure.
  bool wait_readable();
  // The next `c` at or after next_ in the chunk, or end_; found once and kept
  // in `cache` until next_ has passed it, so that no byte of a chunk is
  // searched twice for the same character.
  const char* next_of(char c, const char*& cache);

  // Calls the wait hook when a read of the descriptor would wait now.
  void before_read();
  // With a stop descriptor: waits until the descriptor or the stop is
  // readable, and ends the run on a stop.
  void wait_unless_stopped();

  int fd_ = -1;
  int stop_fd_ = -1;
  RawReader* reader_ = nullptr;
  std::function<void()> wait_hook_;
  bool may_wait_ = true;  // not a regular file
  // Left uninitialized: a run that never reads costs no resident memory for it.
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  bool ended_ = false;  // end of file or 0x1A was seen
  // Where next_of found each special character in the chunk; nullptr when not
  // searched since the chunk was read.
  const char* next_lf_ = nullptr;
  const char* next_cr_ = nullptr;
  const char* next_end_mark_ = nullptr;
};

// Reads one line into `buffer` (`capacity` bytes), newline included and
// NUL-terminated. Returns -1 at end of input, else the number of characters
// read: a NUL in the line is a character like any other. A line whose
// characters, newline included, reach capacity - 1 is fatal: "line #N too long".
int read_line(Input& in, char* buffer, int capacity, long line_number);

// Removes one newline at the end of the `length` characters of `buffer` and
// returns the new length.
int strip_newline(char* buffer, int length);

}  // namespace muntal
