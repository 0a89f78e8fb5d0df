// The user's cache of inflated gzipped fonts: a gzipped font (Debian ships
// unifont and most bitmap fonts that way) costs more to inflate than the rest
// of a run's start-up, so its bytes are kept, uncompressed, in
// $XDG_CACHE_HOME/muntal/inflated, one file per font file, and mapped by the
// next run instead of inflated again.
//
// An entry is used only for the very file it was made from: the same path,
// device, inode, size, modification and change time; and only whole, its
// bytes checked against the checksum it was written with. Anything else (a
// stale entry, a damaged or truncated one, a symbolic link, a folder or file
// of another user or open to others) is ignored, and the font is inflated as
// if there were no cache. Entries are written whole to a new file renamed over
// the old, mode 0600 in folders of mode 0700; a cache that cannot be written
// is silently left alone.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace muntal {

// A cached font's inflated bytes, mapped read-only for as long as the value
// lives.
class CachedFont {
 public:
  CachedFont() = default;
  ~CachedFont();
  CachedFont(CachedFont&& other) noexcept;
  CachedFont& operator=(CachedFont&& other) noexcept;
  CachedFont(const CachedFont&) = delete;
  CachedFont& operator=(const CachedFont&) = delete;

  const unsigned char* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return map_ == nullptr; }

 private:
  friend bool read_inflated_cache(const std::string&, const std::string&, const struct stat&,
                                  CachedFont&);
  void release();
  void* map_ = nullptr;  // the whole cache file
  size_t map_size_ = 0;
  const unsigned char* data_ = nullptr;  // the font's bytes within it
  size_t size_ = 0;
};

// The entry of folder `folder` (muntal's caches, $XDG_CACHE_HOME/muntal) for
// the gzipped file at `path` whose status is `source`, mapped into `font`;
// false when there is none that is whole and made from this very file.
bool read_inflated_cache(const std::string& folder, const std::string& path,
                         const struct stat& source, CachedFont& font);

// Keeps `size` inflated bytes of the gzipped file at `path` (status `source`)
// in `folder` for the next run, making the folders; false, silently, when
// that cannot be done.
bool write_inflated_cache(const std::string& folder, const std::string& path,
                          const struct stat& source, const unsigned char* bytes, size_t size);

// The file of the entry for `path` within `folder`, whether or not it exists.
std::string inflated_cache_file(const std::string& folder, const std::string& path);

// The checksum an entry's bytes are written with: 64 bits, four lanes, a few
// tenths of a millisecond for a font of megabytes.
uint64_t inflated_checksum(const unsigned char* bytes, size_t size);

}  // namespace muntal
