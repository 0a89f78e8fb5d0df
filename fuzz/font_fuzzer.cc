// Arbitrary bytes as a font file: opened through the typeface layer as
// --font opens a file, every glyph of a sample rasterised and read back as a
// Typeface in cells and proportional. A font that cannot be read must be
// refused with a problem, never crash or read outside a bitmap.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "typeface/installed_font.h"
#include "typeface/installed_typeface.h"
#include "typeface/spaced_typeface.h"

namespace {

uint16_t ks_code(char32_t c) {
  if (c >= 0xAC00 && c < 0xAC00 + 2350) return static_cast<uint16_t>(0xB0A1 + (c - 0xAC00) % 94);
  return 0;
}

constexpr char32_t kSample[] = {U' ', U'A', U'g', U'i', U'W', 0xAC00, 0xD55C, 0x3131, 0xFF21};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("font", 0);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  muntal::FontRequest request;
  request.name = "/proc/self/fd/" + std::to_string(fd);
  request.ks_code_of = ks_code;
  muntal::FontProblem problem;
  std::unique_ptr<muntal::InstalledFont> font = muntal::InstalledFont::open(request, problem);
  if (font) {
    muntal::InstalledTypeface typeface(std::move(font));
    muntal::CellTypeface cells(typeface, typeface.cell_width());
    muntal::ProportionalTypeface proportional(typeface);
    uint64_t sum = 0;
    for (char32_t c : kSample) {
      for (const muntal::Typeface* t : {static_cast<const muntal::Typeface*>(&cells),
                                        static_cast<const muntal::Typeface*>(&proportional)}) {
        muntal::GlyphId id = t->find(c);
        if (id == muntal::kNoGlyph) continue;
        muntal::GlyphShape s = t->shape(id);
        for (int r = 0; r < t->height(); ++r) {
          for (int k = 0; k < s.words(); ++k) sum += s.word(r, k);
        }
      }
    }
    if (sum == 1) write(STDERR_FILENO, "", 0);  // keeps the reads
  }
  close(fd);
  return 0;
}
