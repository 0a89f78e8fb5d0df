// Checks of banner/modern_glyphs.bin, the composed glyphs of the modern Hangul
// syllables that KS X 1001 lacks: its size follows from the syllables glibc's
// iconv reads from EUC-KR, and every syllable glyph is inked and distinct.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "banner/font.h"
#include "banner/testing/iconv_check.h"

namespace muntal {
namespace {

constexpr char32_t kFirstSyllable = 0xAC00;
constexpr int kModernSyllables = 11172;

using Bits = std::array<uint8_t, kGlyphBytes>;

std::vector<uint8_t> read_modern_glyphs() {
  const char* dir = std::getenv("MUNTAL_SOURCE_DIR");
  EXPECT_NE(dir, nullptr) << "MUNTAL_SOURCE_DIR is not set";
  std::string path = std::string(dir != nullptr ? dir : ".") + "/banner/modern_glyphs.bin";
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.good()) << path;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Bits bits_of(const uint8_t* bytes) {
  Bits bits;
  for (int i = 0; i < kGlyphBytes; ++i) bits[i] = bytes[i];
  return bits;
}

// The code points of the 2350 KS X 1001 syllables, as iconv decodes them.
std::set<char32_t> ks_syllables() {
  std::set<char32_t> syllables;
  for (int i = 0; i < kSyllableCount; ++i) {
    KsCode code = syllable_ks_code(i);
    std::string bytes{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    std::vector<char32_t> decoded = iconv_decode(bytes, "EUC-KR");
    EXPECT_EQ(decoded.size(), 1U) << "KS code " << std::hex << code;
    if (decoded.size() == 1) syllables.insert(decoded[0]);
  }
  return syllables;
}

TEST(ModernGlyphs, OneGlyphForEachSyllableOutsideKsInCodePointOrder) {
  std::set<char32_t> ks = ks_syllables();
  ASSERT_EQ(ks.size(), static_cast<size_t>(kSyllableCount));
  for (char32_t cp : ks) {
    EXPECT_GE(cp, kFirstSyllable);
    EXPECT_LT(cp, kFirstSyllable + kModernSyllables);
  }
  std::vector<uint8_t> data = read_modern_glyphs();
  EXPECT_EQ(data.size(), static_cast<size_t>(kModernSyllables - kSyllableCount) * kGlyphBytes);
}

TEST(ModernGlyphs, EverySyllableGlyphInkedAndDistinct) {
  std::vector<uint8_t> data = read_modern_glyphs();
  ASSERT_EQ(data.size() % kGlyphBytes, 0U);
  std::map<Bits, std::string> owner;  // glyph -> which glyph of which file has it
  for (int n = 0; n < kGlyphCount; ++n) {
    owner.emplace(bits_of(GlyphFont[n].bytes), "font glyph " + std::to_string(n));
  }
  // A few symbol glyphs of the font look alike; a composed glyph may equal
  // none of the font's glyphs, nor another composed one.
  for (size_t n = 0; n < data.size() / kGlyphBytes; ++n) {
    Bits bits = bits_of(data.data() + n * kGlyphBytes);
    bool inked = false;
    for (uint8_t b : bits) inked = inked || b != 0;
    EXPECT_TRUE(inked) << "modern glyph " << n << " is blank";
    auto [it, inserted] = owner.emplace(bits, "modern glyph " + std::to_string(n));
    EXPECT_TRUE(inserted) << "modern glyph " << n << " repeats " << it->second;
  }
}

}  // namespace
}  // namespace muntal
