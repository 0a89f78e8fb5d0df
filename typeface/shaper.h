// Setting text in an installed font, as a text renderer sets it: which of the
// font's faces (the chosen one, then fontconfig's fallbacks) draws each
// character, the script and the bidirectional level of each character
// (HarfBuzz's Unicode functions, FriBidi), HarfBuzz's glyphs and positions
// for a run of one face, script and direction, the break chances of UAX #14
// (libunibreak), and each glyph's monochrome bitmap. The banner lays out
// lines from these; nothing here knows about blocks or output forms.
#pragma once

#include <atomic>
#include <cstddef>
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
  // Its dots, null without any; valid while the shaper is held and its
  // generation current (Shaper::current), drawn again by Shaper::redraw.
  const GlyphBitmap* bitmap = nullptr;
  uint32_t generation = 0;  // the shaper's bitmap generation it was read in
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

// The bytes of glyph bitmaps a shaper keeps, by default.
inline constexpr size_t kBitmapBytes = size_t{2} << 20;

// The glyph bitmaps a shaper draws are kept within a number of bytes, in two
// generations: when the newer one takes half of them it becomes the older,
// whose glyphs are let go, save those asked for again, which move into the
// newer. A glyph's dots stay where they are while it is kept, so a bitmap
// read in generation g is still kept while the generation is g + 1 at most.
// One let go is freed once no hold taken before it was let go is in force:
// whoever reads bitmaps holds the shaper (hold()), checks that the ones it
// kept from before are current() and redraws those that are not, and uses
// them until it releases the hold or renews it.
class Shaper {
 public:
  // The shaper of `font`, or null when HarfBuzz, FriBidi or libunibreak
  // cannot be loaded (the font is then set glyph by glyph). `font` is used
  // only under `lock`, which the caller shares with whoever else uses it.
  // The glyph bitmaps kept take about `bitmap_bytes` at most.
  static std::unique_ptr<Shaper> make(InstalledFont& font, std::mutex& lock,
                                      size_t bitmap_bytes = kBitmapBytes);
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
  // their bitmaps (the caller keeps the runs it has seen). The caller holds
  // the shaper to use the bitmaps.
  void shape(int face, std::u32string_view text, bool rtl, uint32_t script,
             std::vector<ShapedGlyph>& glyphs) const;

  // Keeps every bitmap kept now, or read or redrawn from now on, valid until
  // release(token) is called with what this gave; any thread, any number of
  // holders at once.
  uint64_t hold() const;
  void release(uint64_t token) const;
  // Releases `token` and holds again, letting the shaper free what was let
  // go since; the bitmaps read before are then to be checked again.
  uint64_t renew(uint64_t token) const;
  // Whether the bitmap `glyph` was given is still kept (true without one).
  bool current(const ShapedGlyph& glyph) const {
    return glyph.bitmap == nullptr ||
           glyph.generation + 1 >= generation_->load(std::memory_order_acquire);
  }
  // Reads again the bitmaps of those of `count` glyphs that are not current.
  void redraw(ShapedGlyph* glyphs, size_t count) const;

  // The bitmaps kept now, their bytes, and the ones let go and not yet
  // freed.
  size_t kept_bitmaps() const;
  size_t kept_bytes() const;
  size_t retired_bitmaps() const;

  struct Impl;

 private:
  explicit Shaper(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  const std::atomic<uint32_t>* generation_;  // impl_'s bitmap generation
};

}  // namespace muntal
