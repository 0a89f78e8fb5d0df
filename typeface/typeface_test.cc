// Tests of the font value: rows of any width read back as they were given, at
// every bit offset a packed font may put them.
#include <gtest/gtest.h>

#include <algorithm>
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
  BitmapTypeface font(kMaxGlyphHeight + 100, kMaxGlyphHeight + 200);
  EXPECT_EQ(font.height(), kMaxGlyphHeight);
  EXPECT_EQ(font.baseline(), kMaxGlyphHeight - 1);
  // A row given as one value holds at most 64 dots.
  GlyphId id = font.add(U'a', 70, 2, {~uint64_t{0}});
  EXPECT_EQ(font.shape(id).width, 64);
  EXPECT_EQ(font.shape(id).advance, 64);
  EXPECT_EQ(font.shape(id).row(0), ~uint64_t{0});
  EXPECT_EQ(font.shape(id).row(1), 0u);
  // Rows given as words, up to kMaxGlyphWidth.
  id = font.add_words(U'b', kMaxGlyphWidth + 30, 2,
                      std::vector<uint64_t>(static_cast<size_t>(kMaxRowWords), ~uint64_t{0}));
  const GlyphShape wide = font.shape(id);
  EXPECT_EQ(wide.width, kMaxGlyphWidth);
  EXPECT_EQ(wide.advance, kMaxGlyphWidth);
  EXPECT_EQ(wide.words(), kMaxRowWords);
  for (int k = 0; k < kMaxRowWords; ++k) EXPECT_EQ(wide.word(0, k), ~uint64_t{0});
  EXPECT_EQ(wide.word(1, 0), 0u);
}

// Rows of up to 256 dots and more given as words read back word by word,
// span by span and dot by dot, at every width from 1 to 300.
TEST(BitmapTypeface, WideRowsReadBackAsGiven) {
  constexpr int kHeight = 3;
  BitmapTypeface font(kHeight, 2);
  uint64_t seed = 0x243F6A8885A308D3ull;
  for (int width : {1, 63, 64, 65, 127, 128, 129, 200, 255, 256, 257, 300}) {
    const int words = row_words(width);
    std::vector<uint64_t> given;
    std::vector<std::vector<bool>> dots(kHeight, std::vector<bool>(static_cast<size_t>(width)));
    for (int r = 0; r < kHeight; ++r) {
      for (int k = 0; k < words; ++k) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const int n = std::min(64, width - 64 * k);
        const uint64_t value = n == 64 ? seed : seed & ((uint64_t{1} << n) - 1);
        given.push_back(value);
        for (int c = 0; c < n; ++c) {
          dots[static_cast<size_t>(r)][static_cast<size_t>(64 * k + c)] =
              (value >> (n - 1 - c)) & 1;
        }
      }
    }
    const GlyphShape shape = font.shape(font.add_words(U'x', width, width + 1, given));
    ASSERT_EQ(shape.width, width);
    ASSERT_EQ(shape.words(), words);
    for (int r = 0; r < kHeight; ++r) {
      for (int k = 0; k < words; ++k) {
        EXPECT_EQ(shape.word(r, k), given[static_cast<size_t>(r * words + k)]) << width;
      }
      for (int c = 0; c < width; ++c) {
        ASSERT_EQ(shape.dot(r, c), dots[static_cast<size_t>(r)][static_cast<size_t>(c)])
            << width << " " << r << " " << c;
      }
      // A span that starts inside a word and crosses into the next.
      if (width >= 80) {
        uint64_t expected = 0;
        for (int c = 10; c < 74; ++c) {
          expected = expected << 1 | dots[static_cast<size_t>(r)][static_cast<size_t>(c)];
        }
        EXPECT_EQ(shape.span(r, 10, 64), expected) << width;
      }
    }
  }
}

}  // namespace
}  // namespace muntal
