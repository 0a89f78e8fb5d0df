// A font file opened for FreeType only when it is a regular file. FreeType
// opening a path itself would wait for ever on a FIFO (open(2) blocks until
// a writer comes) and read a device without end, so every font file is
// opened here and FreeType reads its bytes through read_at. The bytes are
// read, not mapped: a mapped file keeps in the program's memory every page
// its glyphs were read from (megabytes for a font of every syllable), and
// pages are mapped 64 KiB at a time however few bytes a glyph has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace muntal {

// Why a font file could not be mapped.
enum class FontFileFault : uint8_t {
  none,
  system,         // open, stat or mmap failed: the errno says why
  directory,      // the path names a directory
  not_regular,    // a FIFO, a device or a socket
  out_of_memory,  // no room to open it
};

// One font file, open for reading for as long as the value lives.
class FontFile {
 public:
  FontFile() = default;
  ~FontFile();
  FontFile(FontFile&& other) noexcept;
  FontFile& operator=(FontFile&& other) noexcept;
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  // Opens the regular file at `path`; false, with `fault` and `error` (the
  // errno, for FontFileFault::system) set, for anything else.
  bool open(const std::string& path, FontFileFault& fault, int& error);

  // Its size when it was opened.
  size_t size() const { return size_; }
  // Reads up to `count` bytes at `offset` into `buffer`; the bytes read,
  // fewer past the end or on an error.
  size_t read_at(size_t offset, unsigned char* buffer, size_t count) const;

 private:
  void release();
  int fd_ = -1;
  size_t size_ = 0;
};

}  // namespace muntal
