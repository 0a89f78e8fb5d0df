// Buffered output to a file descriptor, or into a string for tests. Standard
// output goes through one large buffer written in big chunks; into a regular
// file, through two: while a writer thread hands one to the kernel, the
// program draws into the other. Standard error uses the same class without
// the thread and is flushed after every complete message.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <memory>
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

// Leaves new bytes uninitialized instead of zeroing them, so that a buffer's
// pages are not touched, and do not count toward the resident memory, before
// they are written (standard error's buffer is hardly ever filled).
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using Buffer = std::vector<char, UninitializedAllocator<char>>;

// Bytes collected in memory to be written elsewhere later, without a copy:
// `buffer` holds `size` of them (its own size is the room).
struct KeptBytes {
  Buffer buffer;
  size_t size = 0;
};

class Output {
 public:
  // Writes to `fd` through a buffer of `capacity` bytes.
  explicit Output(int fd, size_t capacity = kDefaultCapacity);
  // Writes to `writer` (which must outlive the Output) as to a descriptor.
  explicit Output(RawWriter* writer, size_t capacity = kDefaultCapacity);
  // Collects everything in `sink` (tests); nothing is written to a descriptor.
  explicit Output(std::string* sink, size_t capacity = kDefaultCapacity);
  // Keeps everything in its buffer, which grows as needed and is exchanged
  // with a KeptBytes by swap_kept: nothing is written anywhere.
  struct Keep {};
  explicit Output(Keep);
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
  // As write(), but a large piece goes to the destination straight from
  // `data`, after the bytes buffered before it, rather than through the
  // buffer: for bytes that were drawn in memory of their own.
  void write_large(const char* data, size_t size);
  // Writes up to `size` bytes of the file `fd` from `offset` on, after the
  // bytes written before, copied by the kernel from the file to the
  // descriptor without passing through the buffer. Returns how many were
  // written so, from 0 (the destination takes none this way: a memory output,
  // a writer, a regular file, a system without the call) to `size`;
  // the caller writes the rest itself, which also reports any write error as
  // write() does. Throws WriteError only for an earlier failure.
  size_t write_from_file(int fd, size_t offset, size_t size);
  void put(char c) {
    if (used_ == capacity_) hand_over();
    buffer_[used_++] = c;
  }
  // Room for `size` bytes written in place: the caller writes at most `size`
  // bytes at the pointer and then hands over how many it wrote with commit.
  // Nothing else may be written in between. The buffer grows for a piece
  // larger than it.
  char* reserve(size_t size) {
    if (size > capacity_ - used_) reserve_slow(size);
    return buffer_.data() + used_;
  }
  void commit(size_t size) { used_ += size; }

  // printf-style; the formatted text is written in one piece.
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void vprintf(const char* format, va_list args);

  // Writes everything buffered to the descriptor (or the sink) and waits
  // until it is written. Throws WriteError for the first failed write; after
  // that nothing more is written.
  void flush();

  // The bytes written so far, buffered or not.
  size_t byte_count() const { return handed_bytes_ + used_; }

  // From now on a failed write drops its bytes instead of throwing: for
  // standard error, where there is nowhere left to report the failure. Such
  // an output writes from the caller's thread only.
  void ignore_write_errors() { ignore_errors_ = true; }
  // The errno value of the first failed write, 0 while every write succeeded
  // (for an output that ignores its write errors: whether one happened).
  int failure() const { return failed_; }

  // From now on the buffer is written from the caller's thread, never from a
  // writer thread: for a process that may run on one processor only, where
  // the thread would overlap nothing.
  void write_from_this_thread() { no_thread_ = true; }

  // For an output that keeps its bytes (Output(Keep)): exchanges the bytes
  // kept so far, and the buffer they are in, with `bytes`, whose buffer is
  // written into next, after its first `bytes.size` bytes.
  void swap_kept(KeptBytes& bytes);

  static constexpr size_t kDefaultCapacity = 1 << 18;

 private:
  void write_slow(const char* data, size_t size);
  // Hands the buffer over and makes it hold at least `size` bytes.
  void reserve_slow(size_t size);
  // The full buffer goes to the writer thread (started on the first call),
  // and drawing goes on in the other; once the thread is busy, the call waits
  // for it. Throws WriteError for a failure of an earlier buffer.
  void hand_over();
  // Starts the writer thread; false (and never again tried) when it cannot be had.
  bool start_thread();
  // Writes `size` bytes to the descriptor or the writer, retrying after EINTR
  // and short writes: 0, or the errno value of the failure.
  int write_all(const char* data, size_t size);
  // The same for two pieces, one after the other (writev on a descriptor).
  int write_all(const char* first, size_t first_size, const char* second, size_t second_size);
  // Makes a kept output's buffer hold at least `size` more bytes.
  void grow_kept(size_t size);
  // Throws the failure, or drops it when errors are ignored.
  void fail(int error);

  int fd_ = -1;
  RawWriter* writer_ = nullptr;
  std::string* sink_ = nullptr;
  Buffer buffer_;
  size_t capacity_;
  size_t used_ = 0;
  size_t handed_bytes_ = 0;  // written before the bytes in the buffer
  bool ignore_errors_ = false;
  int failed_ = 0;  // errno value of the first failed write, then nothing is written
  bool no_thread_ = false;
  bool keep_ = false;  // Output(Keep)

  struct WriterThread;
  std::unique_ptr<WriterThread> thread_;
};

}  // namespace muntal
