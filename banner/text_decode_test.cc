// The decoders of EUC-KR and Shift JIS text against glibc's iconv(3) at test
// time, code by code: every pair of the double-byte ranges and every single
// byte, so that the generated tables hold what the character sets say.
#include "banner/text_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banner/testing/iconv_check.h"

namespace muntal {
namespace {

// What iconv makes of `bytes` as one character of `charset`, or 0.
char32_t iconv_char(const std::string& bytes, const char* charset) {
  std::vector<char32_t> cps = iconv_decode(bytes, charset);
  return cps.size() == 1 ? cps[0] : 0;
}

void expect_decoded(TextEncoding encoding, const std::string& bytes, char32_t expected) {
  DecodedChar d = decode_char(encoding, bytes.data(), bytes.data() + bytes.size());
  if (expected == 0) {
    EXPECT_FALSE(d.valid) << std::hex << int(static_cast<unsigned char>(bytes[0])) << ' '
                          << int(static_cast<unsigned char>(bytes.back()));
    return;
  }
  EXPECT_TRUE(d.valid && d.code_point == expected && d.length == static_cast<int>(bytes.size()))
      << std::hex << int(static_cast<unsigned char>(bytes[0])) << ' '
      << int(static_cast<unsigned char>(bytes.back())) << ": " << d.code_point << " for "
      << static_cast<uint32_t>(expected);
}

TEST(TextDecode, EucKrAndCp949AsIconvReadsThem) {
  if (iconv_decode("a", "CP949").empty()) GTEST_SKIP() << "iconv knows no CP949";
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x41; trail <= 0xFE; ++trail) {
      std::string bytes = {static_cast<char>(lead), static_cast<char>(trail)};
      const bool pair = lead >= 0xA1 && trail >= 0xA1;
      // Pairs as EUC-KR has them; elsewhere only the syllables CP949 adds
      // (its other codes are no EUC-KR).
      char32_t expected = iconv_char(bytes, pair ? "EUC-KR" : "CP949");
      if (!pair && (expected < 0xAC00 || expected > 0xD7A3)) expected = 0;
      DecodedChar d = decode_char(TextEncoding::euc_kr, bytes.data(), bytes.data() + 2);
      if (expected == 0 && !d.valid) continue;
      expect_decoded(TextEncoding::euc_kr, bytes, expected);
    }
  }
}

TEST(TextDecode, ShiftJisAsIconvReadsIt) {
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    std::string single = {static_cast<char>(lead)};
    const bool is_lead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    if (!is_lead) {
      expect_decoded(TextEncoding::sjis, single, iconv_char(single, "SHIFT_JIS"));
      continue;
    }
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      std::string bytes = {static_cast<char>(lead), static_cast<char>(trail)};
      char32_t expected = iconv_char(bytes, "SHIFT_JIS");
      if (expected == 0) expected = iconv_char(bytes, "CP932");
      expect_decoded(TextEncoding::sjis, bytes, expected);
    }
  }
}

TEST(TextDecode, AsciiIsItselfAndUtf8AsItIs) {
  for (int b = 0; b < 0x80; ++b) {
    char c = static_cast<char>(b);
    for (TextEncoding e : {TextEncoding::sjis, TextEncoding::utf8, TextEncoding::euc_kr}) {
      DecodedChar d = decode_char(e, &c, &c + 1);
      EXPECT_TRUE(d.valid && d.code_point == static_cast<uint32_t>(b) && d.length == 1);
    }
  }
  const std::string han = "\xED\x95\x9C";
  DecodedChar d = decode_char(TextEncoding::utf8, han.data(), han.data() + 3);
  EXPECT_TRUE(d.valid && d.code_point == 0xD55C && d.length == 3);
  EXPECT_FALSE(decode_char(TextEncoding::utf8, han.data(), han.data() + 2).valid);
}

}  // namespace
}  // namespace muntal
