// Mapping a font file: stat(2) first, so that a FIFO is never opened, then
// open(2) with O_NONBLOCK, so that one put in its place since does not block
// either, and fstat(2) of what was opened before it is mapped.
#include "typeface/font_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace muntal {

namespace {

// What `st` is, when it is no regular file.
FontFileFault fault_of(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return FontFileFault::none;
  return S_ISDIR(st.st_mode) ? FontFileFault::directory : FontFileFault::not_regular;
}

// The bytes of an empty file: FreeType is handed a valid address and no size.
unsigned char kNoBytes[1];

}  // namespace

FontFile::~FontFile() {
  release();
}

FontFile::FontFile(FontFile&& other) noexcept
    : data_(other.data_), size_(other.size_), mapped_(other.mapped_), fd_(other.fd_) {
  other.data_ = nullptr;
  other.size_ = 0;
  other.mapped_ = false;
  other.fd_ = -1;
}

FontFile& FontFile::operator=(FontFile&& other) noexcept {
  if (this != &other) {
    release();
    data_ = other.data_;
    size_ = other.size_;
    mapped_ = other.mapped_;
    fd_ = other.fd_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.mapped_ = false;
    other.fd_ = -1;
  }
  return *this;
}

void FontFile::release() {
  if (mapped_) ::munmap(data_, size_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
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
  // stat; on the regular file it is meant for, it changes nothing, and the
  // descriptor is closed once the file is mapped.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    fault = FontFileFault::system;
    error = errno;
    return false;
  }
  if (::fstat(fd, &st) != 0) {
    fault = FontFileFault::system;
    error = errno;
  } else {
    fault = fault_of(st);
  }
  if (fault == FontFileFault::none && st.st_size == 0) {
    data_ = kNoBytes;
  } else if (fault == FontFileFault::none) {
    void* map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
      error = errno;
      fault = error == ENOMEM ? FontFileFault::out_of_memory : FontFileFault::system;
    } else {
      data_ = static_cast<unsigned char*>(map);
      size_ = static_cast<size_t>(st.st_size);
      mapped_ = true;
      fd_ = fd;
      fd = -1;
    }
  }
  if (fd >= 0) ::close(fd);
  return fault == FontFileFault::none;
}

size_t read_file_bytes(int fd, size_t size, size_t offset, unsigned char* out, size_t count) {
  if (fd < 0 || offset >= size) return 0;
  count = std::min(count, size - offset);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace muntal
