// Bytes collected now and written out later, with a bound on the memory they
// take: the first few MiB stay in memory, the rest goes to an unlinked
// temporary file in $TMPDIR (else /tmp), made when it is first needed and
// gone when the buffer is. For a form whose header is known only at the end
// (the SVG's size), so that its memory stays flat however long the input is.
// Built to WebAssembly there are no files: every byte stays in memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "base/output.h"

namespace muntal {

// Whether a SpillBuffer's bytes past those it holds go to a temporary file:
// not in a WebAssembly build, which has no file system.
#ifdef __EMSCRIPTEN__
inline constexpr bool kSpillsToFile = false;
#else
inline constexpr bool kSpillsToFile = true;
#endif

class SpillBuffer {
 public:
  // Bytes held in memory before they go to the file.
  static constexpr size_t kHeldBytes = 2 << 20;

  explicit SpillBuffer(size_t held_bytes = kHeldBytes) : held_bytes_(held_bytes) {}
  ~SpillBuffer();
  SpillBuffer(const SpillBuffer&) = delete;
  SpillBuffer& operator=(const SpillBuffer&) = delete;

  // Appends bytes. A temporary file that cannot be made or written is fatal
  // (fatal_error): "muntal: cannot write a temporary file in DIR: REASON".
  void append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(reserve(bytes.size()), bytes.data(), bytes.size());
    commit(bytes.size());
  }
  // Room for `size` bytes appended in place: the caller writes at most `size`
  // bytes at the pointer, then hands over how many it wrote with commit.
  // The memory is allocated once, not zeroed, and grows only for a piece
  // larger than the room left.
  char* reserve(size_t size) {
    if (size > held_.size() - used_) reserve_slow(size);
    return held_.data() + used_;
  }
  void commit(size_t size) {
    used_ += size;
    if (kSpillsToFile && used_ >= held_bytes_) spill();
  }

  // Writes everything appended, in order, to `out`, and empties the buffer.
  void write_to(Output& out);
  // Hands everything appended, in order, to `piece` in pieces of any size
  // (a record may be cut between two of them), and empties the buffer.
  // A file that cannot be read back is fatal, as one that cannot be written.
  void read_back(void (*piece)(void* context, const char* data, size_t size), void* context);

  size_t size() const { return spilled_ + used_; }
  // Whether the temporary file has been made.
  bool has_file() const { return fd_ >= 0; }
  // From now on the bytes go to the file once `held_bytes` are held.
  void hold_at_most(size_t held_bytes) {
    held_bytes_ = held_bytes;
    if (kSpillsToFile && used_ >= held_bytes_) spill();
  }
  // The temporary file failed (and fatal_error was called). What was
  // appended before stays whole (the bytes of the file written before the
  // failing write, and those held); from then on every byte is held in
  // memory, so that the output can still be closed with them.
  bool failed() const { return failed_; }

 private:
  // Moves the bytes held in memory to the file.
  void spill();
  // Makes room for `size` bytes after the held ones.
  void reserve_slow(size_t size);
  [[noreturn]] void fail(const char* what, int error);

  size_t held_bytes_;
  Buffer held_;  // its size is the room; the first used_ bytes are held
  size_t used_ = 0;
  int fd_ = -1;
  size_t spilled_ = 0;  // bytes in the file
  std::string directory_;
  bool failed_ = false;
};

}  // namespace muntal
