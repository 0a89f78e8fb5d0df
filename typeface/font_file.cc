// Opening a font file: stat(2) first, so that a FIFO is never opened, then
// open(2) with O_NONBLOCK, so that one put in its place since does not block
// either, and fstat(2) of what was opened before it is kept.
#include "typeface/font_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace muntal {

namespace {

// What `st` is, when it is no regular file.
FontFileFault fault_of(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return FontFileFault::none;
  return S_ISDIR(st.st_mode) ? FontFileFault::directory : FontFileFault::not_regular;
}

}  // namespace

FontFile::~FontFile() {
  release();
}

FontFile::FontFile(FontFile&& other) noexcept : fd_(other.fd_), size_(other.size_) {
  other.fd_ = -1;
  other.size_ = 0;
}

FontFile& FontFile::operator=(FontFile&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    size_ = other.size_;
    other.fd_ = -1;
    other.size_ = 0;
  }
  return *this;
}

void FontFile::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

size_t FontFile::read_at(size_t offset, unsigned char* buffer, size_t count) const {
  size_t done = 0;
  while (done < count && offset + done < size_) {
    const ssize_t n = ::pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool FontFile::open(const std::string& path, FontFileFault& fault, int& error) {
  release();
  fault = FontFileFault::none;
  error = 0;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    fault = FontFileFault::system;
    error = errno;
    return false;
  }
  if ((fault = fault_of(st)) != FontFileFault::none) return false;
  // O_NONBLOCK matters only if the file was replaced by a FIFO since the
  // stat; on the regular file it is meant for, it changes nothing.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    fault = errno == ENOMEM ? FontFileFault::out_of_memory : FontFileFault::system;
    error = errno;
    return false;
  }
  if (::fstat(fd, &st) != 0) {
    fault = FontFileFault::system;
    error = errno;
  } else {
    fault = fault_of(st);
  }
  if (fault != FontFileFault::none) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = static_cast<size_t>(st.st_size);
  return fault == FontFileFault::none;
}

}  // namespace muntal
