// FIGlet fonts (FIGfont 2, .flf) and TOIlet fonts (.tlf, UTF-8 sub-characters)
// as a value: the header, every FIGcharacter as rows of sub-characters, and
// the dots they make as a Typeface, where each sub-character that is neither
// a blank nor the hardblank is a dot. Zipped fonts (as figlet reads them: the
// first member of a zip archive) are inflated with zlib, loaded when such a
// font is opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "typeface/typeface.h"

namespace muntal {

// The layout bits of a FIGfont header (Full_Layout), as figlet reads them.
inline constexpr int kSmushEqual = 1;
inline constexpr int kSmushLowline = 2;
inline constexpr int kSmushHierarchy = 4;
inline constexpr int kSmushPair = 8;
inline constexpr int kSmushBigX = 16;
inline constexpr int kSmushHardblank = 32;
inline constexpr int kLayoutKern = 64;
inline constexpr int kLayoutSmush = 128;

// The sub-characters of one FIGcharacter, row by row (each as many as the
// font's line gave, after the endmarks). In a .flf font a sub-character is a
// byte (kept as 0..255); in a .tlf font a Unicode character.
struct FigletGlyph {
  std::vector<std::u32string> rows;
  // The width figlet takes for it: the length of its first row.
  int width() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
};

class FigletFont {
 public:
  // Reads a font from its bytes (zipped or not); null, with `problem` saying
  // what is wrong, for bytes that are not a FIGlet or TOIlet font.
  static std::unique_ptr<FigletFont> parse(std::string_view bytes, std::string& problem);
  // Reads the font file at `path`.
  static std::unique_ptr<FigletFont> open(const std::string& path, std::string& problem);

  bool toilet() const { return toilet_; }  // "tlf2a": sub-characters are UTF-8
  char32_t hardblank() const { return hardblank_; }
  int height() const { return height_; }
  int baseline() const { return baseline_; }  // rows from the top to the baseline, 1..height
  int max_length() const { return max_length_; }
  int old_layout() const { return old_layout_; }
  // Full_Layout, or the one that Old_Layout implies when the header has none.
  int full_layout() const { return full_layout_; }
  bool full_layout_given() const { return full_layout_given_; }
  bool right_to_left() const { return right_to_left_; }
  int codetag_count() const { return codetag_count_; }
  const std::string& comments() const { return comments_; }
  // figlet's layout of the font's own choosing: the horizontal bits of the
  // full layout (kerning, smushing and its rules).
  int default_smush_mode() const { return full_layout_ & 0xFF; }

  // The FIGcharacter of a character code (negative codes too), or null.
  const FigletGlyph* find(int64_t code) const;
  // Every code the font has, in the order they were read (a code read
  // twice counts where it came first).
  const std::vector<int64_t>& codes() const { return codes_; }
  size_t glyph_count() const { return glyphs_.size(); }

 private:
  FigletFont() = default;
  bool toilet_ = false;
  char32_t hardblank_ = '$';
  int height_ = 1;
  int baseline_ = 1;
  int max_length_ = 1;
  int old_layout_ = 0;
  int full_layout_ = 0;
  bool full_layout_given_ = false;
  bool right_to_left_ = false;
  int codetag_count_ = 0;
  std::string comments_;
  std::vector<FigletGlyph> glyphs_;
  std::unordered_map<int64_t, size_t> by_code_;
  std::vector<int64_t> codes_;
};

// Whether `bytes` start as a FIGlet or TOIlet font, or as a zip archive.
bool looks_like_figlet_font(std::string_view bytes);

// A FIGlet font's dots: a glyph for every code point the font has (figlet's
// missing character 0 is not one: a character the font lacks is drawn by the
// fallback), each dot a sub-character that is neither blank nor hardblank.
// Glyphs wider than kMaxGlyphWidth show their first kMaxGlyphWidth columns;
// a font taller than kMaxGlyphHeight is refused when it is opened. The dots
// are made once, when the typeface is, and never freed before it: hold() and
// release() are not needed.
class FigletTypeface final : public Typeface {
 public:
  explicit FigletTypeface(std::shared_ptr<const FigletFont> font);
  GlyphId find(char32_t code_point) const override;
  GlyphShape shape(GlyphId glyph) const override;
  const FigletFont& font() const { return *font_; }
  // The FIGcharacter of a glyph number that find gave.
  const FigletGlyph& glyph(GlyphId id) const { return *glyphs_[static_cast<size_t>(id)]; }

 private:
  std::shared_ptr<const FigletFont> font_;
  std::unordered_map<char32_t, GlyphId> ids_;
  std::vector<const FigletGlyph*> glyphs_;
  std::vector<PackedDots> packed_;
};

// Inflates the first member of a zip archive into `out`; false, with
// `problem`, when it cannot (zlib missing, a damaged archive).
bool unzip_first_member(std::string_view archive, std::string& out, std::string& problem);

}  // namespace muntal
