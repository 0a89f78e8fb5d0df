// A font file read into memory for FreeType: mapped only when it is a regular
// file. FreeType opening a path itself would wait for ever on a FIFO (open(2)
// blocks until a writer comes) and read a device without end, so every font
// file is opened here and handed to FreeType as bytes.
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
  out_of_memory,  // no room to map it
};

// The bytes of one font file, mapped read-only for as long as the value lives.
class FontFile {
 public:
  FontFile() = default;
  ~FontFile();
  FontFile(FontFile&& other) noexcept;
  FontFile& operator=(FontFile&& other) noexcept;
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  // Maps the regular file at `path`; false, with `fault` and `error` (the
  // errno, for FontFileFault::system) set, for anything else. An empty file
  // maps to no bytes.
  bool open(const std::string& path, FontFileFault& fault, int& error);

  const unsigned char* data() const { return data_; }
  size_t size() const { return size_; }

  // The file, open for as long as the value lives (-1 for none): read with
  // read_file_bytes, a font keeps none of its pages in the process's memory.
  // A text of many distinct characters reads outlines all over a large font
  // (an ideograph font's), and each page of a mapping read maps those around
  // it too, until most of the font is resident.
  int descriptor() const { return fd_; }

 private:
  void release();
  unsigned char* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
  int fd_ = -1;  // the file, kept open for read()
};

// Reads `count` bytes at `offset` of the file `fd` of `size` bytes; the
// bytes read, fewer only at its end or on an error.
size_t read_file_bytes(int fd, size_t size, size_t offset, unsigned char* out, size_t count);

}  // namespace muntal
