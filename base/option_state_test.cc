// The typed setters: what each accepts, and that a refused value leaves the
// record as it was.
#include "base/option_state.h"

#include <gtest/gtest.h>

#include <cstring>

namespace muntal {
namespace {

TEST(OptionState, BannerWidthWithinItsBounds) {
  struct Case {
    int width;
    bool accepted;
  } cases[] = {
      {kMinBannerWidth, true},
      {kMaxBannerWidth, true},
      {40, true},
      {kMinBannerWidth - 1, false},
      {kMaxBannerWidth + 1, false},
      {0, false},
      {-20, false},
      {65536 + 40, false},
  };
  for (const Case& c : cases) {
    OptionState state;
    EXPECT_EQ(set_banner_width(state, c.width), c.accepted) << c.width;
    EXPECT_EQ(state.banner_width, c.accepted ? c.width : kDefaultBannerWidth) << c.width;
  }
}

TEST(OptionState, InkFromTheFirstCharacter) {
  struct Case {
    const char* text;
    char byte_ink;
    const char* utf8_ink;
  } cases[] = {
      {"#", '#', "#"},
      {"#xyz", '#', "#"},
      {" ", ' ', " "},
      {"\xE2\x96\x88", '\xE2', "\xE2\x96\x88"},           // a whole UTF-8 character
      {"\xF0\x9F\x98\x80z", '\xF0', "\xF0\x9F\x98\x80"},  // four bytes, then more
      {"\x82\xA0", '\x82', "\x82"},                       // no UTF-8 character: the byte
      {"\xE2\x96", '\xE2', "\xE2"},                       // cut short: the byte
  };
  for (const Case& c : cases) {
    OptionState state;
    EXPECT_TRUE(set_banner_ink(state, c.text));
    EXPECT_EQ(state.banner_char, c.byte_ink);
    EXPECT_STREQ(state.banner_ink, c.utf8_ink);
  }
  OptionState state;
  EXPECT_FALSE(set_banner_ink(state, ""));
  EXPECT_EQ(state.banner_char, '@');
  EXPECT_STREQ(state.banner_ink, "@");
}

}  // namespace
}  // namespace muntal
