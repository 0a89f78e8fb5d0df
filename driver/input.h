// Standard input as a text stream: read in big chunks from a descriptor, or
// from bytes in memory (tests, the fuzzer). CR LF reads as one newline, a lone
// CR is an ordinary character and 0x1A ends the input. read_line adds the
// program's line rules on top: the length limit and the too-long error.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace muntal {

// Room for one input line: at most kLineCapacity - 1 characters are read at a
// time, like fgets with a buffer of this size.
inline constexpr int kLineCapacity = 8000;

class Input {
 public:
  // Reads `fd` through a buffer of `capacity` bytes. Read errors end the input.
  explicit Input(int fd, size_t capacity = kDefaultCapacity);
  // Reads `bytes`, which must outlive the Input.
  explicit Input(std::string_view bytes);
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Like fgets on a text stream: reads at most `max_chars` characters into
  // `dest`, stopping after a newline, and NUL-terminates (dest holds
  // max_chars + 1). Returns the number of characters read; 0 at end of input.
  int read_text(char* dest, int max_chars);

  static constexpr size_t kDefaultCapacity = 1 << 16;

 private:
  // Makes at least one byte available; false at end of input.
  bool refill();

  int fd_ = -1;
  std::vector<char> buffer_;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  bool ended_ = false;  // end of file, a read error or 0x1A was seen
};

// Reads one line into `buffer` (`capacity` bytes), newline included and
// NUL-terminated. Returns -1 at end of input, else the length up to the first
// NUL, which is 0 for a line that begins with NUL. A line whose characters,
// newline included, reach capacity - 1 is fatal: "line #N too long".
int read_line(Input& in, char* buffer, int capacity, long line_number);

// Removes one newline at the end of the `length` characters of `buffer` and
// returns the new length.
int strip_newline(char* buffer, int length);

}  // namespace muntal
