// Setting text in an installed font, as a text renderer sets it: which of the
// font's faces (the chosen one, then fontconfig's fallbacks) draws each
// character, the script and the bidirectional level of each character
// (HarfBuzz's Unicode functions, FriBidi), HarfBuzz's glyphs and positions
// for a run of one face, script and direction, the break chances of UAX #14
// (libunibreak), and each glyph's monochrome bitmap. The banner lays out
// lines from these; nothing here knows about blocks or output forms.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace muntal {

class InstalledFont;

struct GlyphBitmap;

// One glyph of a shaped run, in the run's visual order. Positions are in
// 64ths of a dot, as FreeType and HarfBuzz give them.
struct ShapedGlyph {
  const GlyphBitmap* bitmap = nullptr;  // its dots, null without any
  int32_t face = 0;
  uint32_t index = 0;    // the glyph's index in its face
  uint32_t cluster = 0;  // the first character it stands for, from the run's start
  int32_t x_advance = 0;
  int32_t x_offset = 0;
  int32_t y_offset = 0;  // upwards
};

// A glyph's dots as FreeType draws them, placed by the pen: `left` columns
// right of it, `top` rows above the baseline.
struct GlyphBitmap {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  // Row r's dots as words of 64, the leftmost dot the highest bit of the
  // first: words() of them a row.
  std::vector<uint64_t> bits;
  int words() const { return (width + 63) / 64; }
  uint64_t word(int r, int k) const {
    return bits[static_cast<size_t>(r) * static_cast<size_t>(words()) + static_cast<size_t>(k)];
  }
  bool ink(int r, int c) const { return (word(r, c / 64) >> (63 - c % 64) & 1) != 0; }
};

// Break chances after each character, as UAX #14 gives them.
enum class BreakChance : uint8_t { must, allow, none };

class Shaper {
 public:
  // The shaper of `font`, or null when HarfBuzz, FriBidi or libunibreak
  // cannot be loaded (the font is then set glyph by glyph). `font` is used
  // only under `lock`, which the caller shares with whoever else uses it.
  static std::unique_ptr<Shaper> make(InstalledFont& font, std::mutex& lock);
  ~Shaper();
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;

  // Rows of the font's box above its baseline, and its em in dots.
  int baseline() const;
  int em() const;

  // The face that draws `c`, or -1 when no font has it.
  int face_of(char32_t c) const;
  // Whether face `face` draws `c` itself.
  bool face_has(int face, char32_t c) const;
  // HarfBuzz's script of `c` (an hb_script_t), and whether it inherits the
  // script of the character before it (common punctuation, marks).
  uint32_t script_of(char32_t c) const;
  bool inherits_script(uint32_t script) const;
  // Whether `c` is a combining mark: it goes with the character before it.
  bool is_mark(char32_t c) const;
  // The character `base` and `mark` compose to, or 0.
  char32_t composed(char32_t base, char32_t mark) const;
  // The embedding level of each character of a paragraph (odd: right to
  // left), its base direction taken from its first strong character.
  void bidi_levels(std::u32string_view text, std::vector<uint8_t>& levels) const;
  // The break chance after each character of a paragraph.
  void break_chances(std::u32string_view text, std::vector<BreakChance>& chances) const;

  // Appends the glyphs of `text`, one run, shaped in face `face`, with
  // their bitmaps (the caller keeps the runs it has seen).
  void shape(int face, std::u32string_view text, bool rtl, uint32_t script,
             std::vector<ShapedGlyph>& glyphs) const;
  // The dots of glyph `index` of face `face`, made once and kept for the
  // shaper's life; null when FreeType cannot draw it.
  const GlyphBitmap* bitmap(int face, uint32_t index) const;

  struct Impl;

 private:
  explicit Shaper(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace muntal
