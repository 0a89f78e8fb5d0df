// The cache of inflated fonts: each entry a header (what it was made from and
// the checksum of its bytes), the font file's path, and the inflated bytes.
// The folders are opened without following symbolic links and checked before
// anything in them is read or written.
#include "typeface/inflated_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace muntal {

namespace {

constexpr char kMagic[8] = {'m', 'u', 'n', 't', 'a', 'l', 'G', 'Z'};
constexpr uint64_t kVersion = 1;
constexpr char kSubfolder[] = "inflated";
// The header, then the path, padded to a multiple of this.
constexpr size_t kAlignment = 64;

// What an entry was made from, and what it holds. Native byte order: the
// cache is the machine's own, and another order fails the version check.
struct Header {
  char magic[8];
  uint64_t version;
  uint64_t header_size;  // this, the path and its padding
  uint64_t body_size;    // the inflated bytes
  uint64_t checksum;     // of the inflated bytes
  uint64_t source_size;
  uint64_t source_device;
  uint64_t source_inode;
  int64_t modified_seconds;
  int64_t modified_nanoseconds;
  int64_t changed_seconds;
  int64_t changed_nanoseconds;
  uint64_t path_size;
};

size_t padded(size_t size) {
  return (size + kAlignment - 1) / kAlignment * kAlignment;
}

// `path` made absolute (not resolved: the device and inode name the file).
std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::vector<char> cwd(4096);
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE || cwd.size() > (1u << 20)) return "";
    cwd.resize(cwd.size() * 2);
  }
  return std::string(cwd.data()) + "/" + path;
}

Header header_for(const std::string& path, const struct stat& source) {
  Header h;
  std::memset(&h, 0, sizeof h);
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kVersion;
  h.header_size = padded(sizeof(Header) + path.size());
  h.source_size = static_cast<uint64_t>(source.st_size);
  h.source_device = static_cast<uint64_t>(source.st_dev);
  h.source_inode = static_cast<uint64_t>(source.st_ino);
  h.modified_seconds = source.st_mtim.tv_sec;
  h.modified_nanoseconds = source.st_mtim.tv_nsec;
  h.changed_seconds = source.st_ctim.tv_sec;
  h.changed_nanoseconds = source.st_ctim.tv_nsec;
  h.path_size = path.size();
  return h;
}

// A folder fit to hold the cache: a real folder (no symbolic link), the
// user's own, writable by nobody else.
bool private_folder(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The cache's own folder within `folder`, opened; -1 when either is missing
// or unfit. With `make`, missing folders are made (0700), parents included.
int open_cache_folder(const std::string& folder, bool make) {
  if (folder.empty() || folder[0] != '/') return -1;
  if (make) {
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
      ::mkdir(folder.substr(0, at).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
  }
  const int top = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (top < 0) return -1;
  if (!private_folder(top)) {
    ::close(top);
    return -1;
  }
  if (make) ::mkdirat(top, kSubfolder, 0700);
  const int fd = ::openat(top, kSubfolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  ::close(top);
  if (fd >= 0 && !private_folder(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The entry's name within the cache folder: the path's 64-bit FNV-1a hash in
// hexadecimal (the path itself is in the entry and compared).
std::string entry_name(const std::string& path) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (unsigned char c : path) hash = (hash ^ c) * 0x100000001B3ull;
  char name[32];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return name;
}

bool write_all(int fd, const void* bytes, size_t size) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

uint64_t rotate(uint64_t x, int bits) {
  return (x << bits) | (x >> (64 - bits));
}

}  // namespace

uint64_t inflated_checksum(const unsigned char* bytes, size_t size) {
  // xxHash64's round on four lanes, then its final mixing.
  constexpr uint64_t k1 = 0x9E3779B185EBCA87ull;
  constexpr uint64_t k2 = 0xC2B2AE3D27D4EB4Full;
  constexpr uint64_t k3 = 0x165667B19E3779F9ull;
  uint64_t lane[4] = {k1 + k2, k2, 0, 0 - k1};
  size_t at = 0;
  for (; at + 32 <= size; at += 32) {
    for (int i = 0; i < 4; ++i) {
      uint64_t word;
      std::memcpy(&word, bytes + at + 8 * i, 8);
      lane[i] = rotate(lane[i] + word * k2, 31) * k1;
    }
  }
  uint64_t hash = rotate(lane[0], 1) + rotate(lane[1], 7) + rotate(lane[2], 12) +
                  rotate(lane[3], 18) + static_cast<uint64_t>(size);
  for (; at < size; ++at) hash = rotate(hash ^ (bytes[at] * k3), 11) * k1;
  hash ^= hash >> 33;
  hash *= k2;
  hash ^= hash >> 29;
  hash *= k3;
  hash ^= hash >> 32;
  return hash;
}

CachedFont::~CachedFont() {
  release();
}

CachedFont::CachedFont(CachedFont&& other) noexcept
    : map_(other.map_), map_size_(other.map_size_), data_(other.data_), size_(other.size_) {
  other.map_ = nullptr;
  other.map_size_ = 0;
  other.data_ = nullptr;
  other.size_ = 0;
}

CachedFont& CachedFont::operator=(CachedFont&& other) noexcept {
  if (this != &other) {
    release();
    map_ = other.map_;
    map_size_ = other.map_size_;
    data_ = other.data_;
    size_ = other.size_;
    other.map_ = nullptr;
    other.map_size_ = 0;
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

void CachedFont::release() {
  if (map_ != nullptr) ::munmap(map_, map_size_);
  map_ = nullptr;
  map_size_ = 0;
  data_ = nullptr;
  size_ = 0;
}

std::string inflated_cache_file(const std::string& folder, const std::string& path) {
  return folder + "/" + kSubfolder + "/" + entry_name(absolute(path));
}

bool read_inflated_cache(const std::string& folder, const std::string& path,
                         const struct stat& source, CachedFont& font) {
  font.release();
  const std::string key = absolute(path);
  if (key.empty()) return false;
  const int dir = open_cache_folder(folder, false);
  if (dir < 0) return false;
  const int fd =
      ::openat(dir, entry_name(key).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  ::close(dir);
  if (fd < 0) return false;
  struct stat st;
  const Header expected = header_for(key, source);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
      static_cast<uint64_t>(st.st_size) <= expected.header_size) {
    ::close(fd);
    return false;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return false;
  const unsigned char* bytes = static_cast<const unsigned char*>(map);
  Header h;
  std::memcpy(&h, bytes, sizeof h);
  // Every field but the body's size and checksum is what this file gives.
  Header known = h;
  known.body_size = 0;
  known.checksum = 0;
  const bool same = std::memcmp(&known, &expected, sizeof known) == 0 &&
                    std::memcmp(bytes + sizeof h, key.data(), key.size()) == 0 &&
                    h.body_size == size - h.header_size &&
                    inflated_checksum(bytes + h.header_size, h.body_size) == h.checksum;
  if (!same) {
    ::munmap(map, size);
    return false;
  }
  font.map_ = map;
  font.map_size_ = size;
  font.data_ = bytes + h.header_size;
  font.size_ = static_cast<size_t>(h.body_size);
  return true;
}

bool write_inflated_cache(const std::string& folder, const std::string& path,
                          const struct stat& source, const unsigned char* bytes, size_t size) {
  const std::string key = absolute(path);
  if (key.empty() || size == 0) return false;
  const int dir = open_cache_folder(folder, true);
  if (dir < 0) return false;
  const std::string name = entry_name(key);
  // A new file of a name no other run picks, renamed over the entry when
  // whole, so that a reader never sees half an entry.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%ld.%d", static_cast<long>(::getpid()),
                  static_cast<long>(now.tv_nsec), attempt);
    temporary = name + suffix;
    fd = ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    ::close(dir);
    return false;
  }
  Header h = header_for(key, source);
  h.body_size = size;
  h.checksum = inflated_checksum(bytes, size);
  std::vector<char> head(h.header_size, '\0');
  std::memcpy(head.data(), &h, sizeof h);
  std::memcpy(head.data() + sizeof h, key.data(), key.size());
  bool ok = write_all(fd, head.data(), head.size()) && write_all(fd, bytes, size);
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::renameat(dir, temporary.c_str(), dir, name.c_str()) == 0;
  if (!ok) ::unlinkat(dir, temporary.c_str(), 0);
  ::close(dir);
  return ok;
}

}  // namespace muntal
