// Output: big buffered writes, retried on EINTR and on short writes, handed to
// a writer thread so that the kernel's copy of one buffer overlaps the
// drawing of the next.
#include "base/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/sendfile.h>
#define MUNTAL_HAVE_SENDFILE 1
#endif
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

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

// One buffer at a time is written here while the caller fills the other.
struct Output::WriterThread {
  std::mutex mutex;
  std::condition_variable changed;
  const char* pending = nullptr;  // the buffer being written, until it is done
  size_t pending_size = 0;
  int error = 0;  // of the last buffer written
  bool stop = false;
  Buffer spare;  // the buffer not being filled
  std::thread thread;

  // Waits until the last buffer handed over is written; its error, or 0.
  int wait_idle() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return pending == nullptr; });
    return error;
  }
};

Output::Output(int fd, size_t capacity) : fd_(fd), buffer_(capacity), capacity_(capacity) {
  widen_pipe(fd, capacity);
  // Only a regular file gains from the thread: the kernel's copy into the
  // page cache is long enough to overlap. A device (/dev/null, a terminal)
  // takes its bytes at once, and a pipe's reader shares the processors with
  // both threads, so that waking the writer for every buffer costs what it
  // saves there (measured, bench/RESULTS.md).
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) no_thread_ = true;
}

Output::Output(RawWriter* writer, size_t capacity)
    : writer_(writer), buffer_(capacity), capacity_(capacity) {}

Output::Output(std::string* sink, size_t capacity)
    : sink_(sink), buffer_(capacity), capacity_(capacity) {}

Output::Output(Keep) : capacity_(0), no_thread_(true), keep_(true) {}

Output::~Output() {
  try {
    flush();
  } catch (const WriteError&) {
    // Nothing sensible is left to do with an error at teardown.
  }
  if (thread_) {
    {
      std::lock_guard<std::mutex> lock(thread_->mutex);
      thread_->stop = true;
    }
    thread_->changed.notify_all();
    thread_->thread.join();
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
  if (keep_) {
    grow_kept(size);
    std::memcpy(buffer_.data() + used_, data, size);
    used_ += size;
    return;
  }
  if (sink_ != nullptr && size >= capacity_) {
    flush();
    sink_->append(data, size);
    handed_bytes_ += size;
    return;
  }
  // Through the buffers piece by piece, so that the bytes keep their order
  // behind the buffer the thread may be writing.
  while (size > 0) {
    if (used_ == capacity_) hand_over();
    size_t n = std::min(size, capacity_ - used_);
    std::memcpy(buffer_.data() + used_, data, n);
    used_ += n;
    data += n;
    size -= n;
  }
}

void Output::fail(int error) {
  if (failed_ == 0) failed_ = error;
  if (!ignore_errors_) throw WriteError{error};
}

void Output::grow_kept(size_t size) {
  constexpr size_t kLeast = 64 << 10;
  size_t room = std::max({2 * capacity_, used_ + size, kLeast});
  buffer_.resize(room);
  capacity_ = room;
}

void Output::swap_kept(KeptBytes& bytes) {
  std::swap(buffer_, bytes.buffer);
  std::swap(used_, bytes.size);
  capacity_ = buffer_.size();
}

void Output::write_large(const char* data, size_t size) {
  // A small piece is cheaper copied than written on its own.
  constexpr size_t kLarge = 32 << 10;
  if (size < kLarge || keep_ || ignore_errors_) {
    write(data, size);
    return;
  }
  if (sink_ != nullptr) {
    flush();
    sink_->append(data, size);
    handed_bytes_ += size;
    return;
  }
  if (failed_ != 0) {
    used_ = 0;
    fail(failed_);
    return;
  }
  // The writer thread finishes the buffer it has; these bytes follow it,
  // written from here.
  if (thread_) {
    if (int error = thread_->wait_idle()) {
      used_ = 0;
      fail(error);
      return;
    }
  }
  size_t buffered = used_;
  used_ = 0;
  handed_bytes_ += buffered + size;
  if (int error = write_all(buffer_.data(), buffered, data, size)) fail(error);
}

size_t Output::write_from_file(int fd, size_t offset, size_t size) {
#ifdef MUNTAL_HAVE_SENDFILE
  if (fd_ < 0 || keep_ || ignore_errors_ || size == 0) return 0;
  // A regular file takes its bytes through the buffers, where the writer
  // thread overlaps the kernel's copy into the file with the reading of the
  // next piece: the kernel's copy alone measured slower there.
  struct stat st;
  if (::fstat(fd_, &st) != 0 || S_ISREG(st.st_mode)) return 0;
  // The bytes buffered (and any the writer thread has) go first.
  flush();
  // No single call takes more than about 2 GiB.
  constexpr size_t kLargestPiece = size_t{1} << 30;
  size_t done = 0;
  while (done < size) {
    off_t at = static_cast<off_t>(offset + done);
    ssize_t n = ::sendfile(fd_, fd, &at, std::min(size - done, kLargestPiece));
    if (n < 0 && errno == EINTR) continue;
    // Refused (EINVAL and the like), the file shorter than said, or a
    // failure: the caller's own copy goes on from here and meets the same
    // failure in write(), reported as every other.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
    handed_bytes_ += static_cast<size_t>(n);
  }
  return done;
#else
  (void)fd;
  (void)offset;
  (void)size;
  return 0;
#endif
}

void Output::hand_over() {
  if (keep_) {
    grow_kept(1);
    return;
  }
  if (!thread_ && (sink_ != nullptr || ignore_errors_ || failed_ != 0 || no_thread_)) {
    flush();
    return;
  }
  if (failed_ != 0) {
    used_ = 0;
    fail(failed_);
    return;
  }
  if (!thread_ && !start_thread()) {
    flush();
    return;
  }
  // The buffer counts as handed over even if an earlier one failed, so that
  // a later flush (at teardown) does not try the same bytes again.
  size_t size = used_;
  used_ = 0;
  handed_bytes_ += size;
  if (int error = thread_->wait_idle()) fail(error);
  if (size == 0) return;
  {
    std::lock_guard<std::mutex> lock(thread_->mutex);
    thread_->pending = buffer_.data();
    thread_->pending_size = size;
  }
  thread_->changed.notify_all();
  buffer_.swap(thread_->spare);
  // The spare may predate a buffer grown by reserve; the thread is done with it.
  if (buffer_.size() < capacity_) buffer_.resize(capacity_);
}

void Output::reserve_slow(size_t size) {
  if (keep_) {
    grow_kept(size);
    return;
  }
  hand_over();
  if (size > buffer_.size()) buffer_.resize(size);
  if (size > capacity_) capacity_ = size;
}

bool Output::start_thread() {
  try {
    auto t = std::make_unique<WriterThread>();
    t->spare.resize(capacity_);
    WriterThread* w = t.get();
    t->thread = std::thread([this, w] {
      std::unique_lock<std::mutex> lock(w->mutex);
      for (;;) {
        w->changed.wait(lock, [w] { return w->pending != nullptr || w->stop; });
        if (w->pending == nullptr) return;
        const char* data = w->pending;
        size_t size = w->pending_size;
        lock.unlock();
        int error = write_all(data, size);
        lock.lock();
        w->error = error;
        w->pending = nullptr;
        w->changed.notify_all();
      }
    });
    thread_ = std::move(t);
    return true;
  } catch (const std::exception&) {
    // No thread (or no memory for the second buffer): write from here.
    no_thread_ = true;
    return false;
  }
}

void Output::flush() {
  if (keep_) return;
  if (sink_ != nullptr) {
    sink_->append(buffer_.data(), used_);
    handed_bytes_ += used_;
    used_ = 0;
    return;
  }
  if (failed_ != 0) {
    // Nothing is written after a failure.
    used_ = 0;
    fail(failed_);
    return;
  }
  if (thread_) {
    hand_over();
    if (int error = thread_->wait_idle()) fail(error);
    return;
  }
  if (used_ == 0) return;
  size_t size = used_;
  // The buffer counts as handed over even if the write fails, so that a later
  // flush (at teardown) does not try the same bytes again.
  used_ = 0;
  handed_bytes_ += size;
  if (int error = write_all(buffer_.data(), size)) fail(error);
}

int Output::write_all(const char* data, size_t size) {
  while (size > 0) {
    long n = writer_ != nullptr ? writer_->write_some(data, size) : ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int Output::write_all(const char* first, size_t first_size, const char* second,
                      size_t second_size) {
  if (writer_ != nullptr || first_size == 0) {
    if (int error = write_all(first, first_size)) return error;
    return write_all(second, second_size);
  }
  iovec pieces[2] = {{const_cast<char*>(first), first_size},
                     {const_cast<char*>(second), second_size}};
  iovec* next = pieces;
  int count = 2;
  while (count > 0) {
    long n = ::writev(fd_, next, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    size_t done = static_cast<size_t>(n);
    while (count > 0 && done >= next->iov_len) {
      done -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + done;
      next->iov_len -= done;
    }
  }
  return 0;
}

}  // namespace muntal
