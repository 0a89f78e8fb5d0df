// Arbitrary bytes as a FIGlet or TOIlet font (zipped too): read as --font
// reads a file, its glyphs read back as dots, and a sample set by figlet's
// rules in every layout and both directions. A font that cannot be read
// must be refused with a problem, never crash or read outside a row.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "banner/figlet_layout.h"
#include "typeface/figlet_font.h"

namespace {

constexpr char32_t kSample[] = U"Hello, World! /\\_|{}()<> \u00C4\u00DF\uAC00\t\n[]x";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem;
  std::shared_ptr<const muntal::FigletFont> font = muntal::FigletFont::parse(
      std::string_view(reinterpret_cast<const char*>(data), size), problem);
  if (!font) return problem.empty() ? 1 : 0;  // a refusal always says why
  muntal::FigletTypeface face(font);
  uint64_t sum = 0;
  for (char32_t c : kSample) {
    muntal::GlyphId id = face.find(c);
    if (id == muntal::kNoGlyph) continue;
    muntal::GlyphShape s = face.shape(id);
    for (int r = 0; r < face.height(); ++r) {
      for (int k = 0; k < s.words(); ++k) sum += s.word(r, k);
    }
  }
  for (int mode : {0, muntal::kLayoutKern, muntal::kLayoutSmush, font->default_smush_mode()}) {
    for (bool rtl : {false, true}) {
      muntal::FigletLayoutSettings settings;
      settings.smush_mode = mode;
      settings.right_to_left = rtl;
      settings.width = 20;
      settings.hardblank = font->hardblank();
      muntal::FigletSetter setter(
          settings, font->height(), font->baseline() - 1,
          [&](char32_t c, muntal::FigletSetterGlyph& g) {
            const muntal::FigletGlyph* own = font->find(c);
            if (own == nullptr) own = font->find(0);
            if (own == nullptr) return;
            g.rows = own->rows;
            g.rows.resize(static_cast<size_t>(font->height()));
            g.baseline_row = font->baseline() - 1;
          },
          [&](const std::vector<std::u32string>& rows, int) {
            for (const std::u32string& row : rows) sum += row.size();
          });
      for (char32_t c : kSample) setter.put(c);
      setter.finish();
    }
  }
  return sum == 1 ? 0 : 0;
}
