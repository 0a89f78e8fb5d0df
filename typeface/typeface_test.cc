// Tests of the font value: rows of any width up to 64 read back as they were
// given, at every bit offset a packed font may put them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "typeface/bitmap_typeface.h"

namespace muntal {
namespace {

uint64_t mask_of(int width) {
  return width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
}

TEST(BitmapTypeface, RowsOfEveryWidthReadBackAsGiven) {
  BitmapTypeface font(20, 15);
  EXPECT_EQ(font.height(), 20);
  EXPECT_EQ(font.baseline(), 15);
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (int width = 0; width <= 64; ++width) {
    std::vector<uint64_t> rows;
    for (int r = 0; r < 20; ++r) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      rows.push_back(seed & mask_of(width));
    }
    GlyphId id = font.add(static_cast<char32_t>(0x100 + width), width, width + 3, rows);
    ASSERT_EQ(font.find(static_cast<char32_t>(0x100 + width)), id);
    GlyphShape shape = font.shape(id);
    EXPECT_EQ(shape.width, width);
    EXPECT_EQ(shape.advance, std::min(width + 3, kMaxGlyphWidth));
    for (int r = 0; r < 20; ++r) EXPECT_EQ(shape.row(r), rows[static_cast<size_t>(r)]) << width;
  }
  EXPECT_EQ(font.find(U'x'), kNoGlyph);
}

TEST(GlyphShape, RowsPackedWithoutGapsAtAnyOffset) {
  // Three rows of 13 dots packed one after the other: rows start at bits 0,
  // 13 and 26, inside bytes.
  const uint64_t rows[3] = {0x1ABC, 0x0F0F, 0x1001};
  uint8_t bits[8] = {};
  int at = 0;
  for (uint64_t row : rows) {
    for (int c = 12; c >= 0; --c, ++at) {
      if ((row >> c) & 1) bits[at / 8] |= static_cast<uint8_t>(0x80 >> (at % 8));
    }
  }
  GlyphShape shape{13, 13, bits, 13};
  for (int r = 0; r < 3; ++r) EXPECT_EQ(shape.row(r), rows[r]);
}

TEST(BitmapTypeface, SizesAreClampedIntoTheContract) {
  BitmapTypeface font(100, 200);
  EXPECT_EQ(font.height(), kMaxGlyphHeight);
  EXPECT_EQ(font.baseline(), kMaxGlyphHeight - 1);
  GlyphId id = font.add(U'a', 70, 2, {~uint64_t{0}});
  EXPECT_EQ(font.shape(id).width, kMaxGlyphWidth);
  EXPECT_EQ(font.shape(id).advance, kMaxGlyphWidth);
  EXPECT_EQ(font.shape(id).row(0), ~uint64_t{0});
  EXPECT_EQ(font.shape(id).row(1), 0u);
}

}  // namespace
}  // namespace muntal
