// The decoders of plain text: table lookups by the bytes' position in their
// double-byte range.
#include "banner/text_decode.h"

#include "banner/modern_syllables.h"
#include "base/text.h"

namespace muntal {

namespace {

#include "banner/decode_tables.inc"

constexpr int kKsCells = 94;
constexpr int kShiftJisTrails = 188;  // 0x40-0x7E and 0x80-0xFC
static_assert(sizeof KsX1001Table / sizeof KsX1001Table[0] == kKsCells * kKsCells);
static_assert(sizeof ShiftJisTable / sizeof ShiftJisTable[0] == 60 * kShiftJisTrails);

DecodedChar euc_kr_char(const unsigned char* p, const unsigned char* end) {
  auto in_pair = [](unsigned char c) { return c >= 0xA1 && c <= 0xFE; };
  if (end - p < 2) return {};
  if (in_pair(p[0]) && in_pair(p[1])) {
    uint16_t cp = KsX1001Table[(p[0] - 0xA1) * kKsCells + (p[1] - 0xA1)];
    // A pair the character set leaves empty is still one (unknown) character,
    // as the banner's columns count it.
    return {cp, 2, cp != 0};
  }
  int index = syllable_of_cp949_code(static_cast<uint16_t>(p[0] << 8 | p[1]));
  if (index < 0) return {};
  return {kFirstSyllableCodePoint + static_cast<uint32_t>(modern_syllable_offset(index)), 2, true};
}

DecodedChar shift_jis_char(const unsigned char* p, const unsigned char* end) {
  const unsigned char b = p[0];
  if (b >= 0xA1 && b <= 0xDF) return {0xFF61u + (b - 0xA1u), 1, true};  // half-width katakana
  int lead = b >= 0x81 && b <= 0x9F ? b - 0x81 : b >= 0xE0 && b <= 0xFC ? b - 0xE0 + 31 : -1;
  if (lead < 0 || end - p < 2) return {};
  const unsigned char t = p[1];
  int trail = t >= 0x40 && t <= 0x7E ? t - 0x40 : t >= 0x80 && t <= 0xFC ? t - 0x80 + 63 : -1;
  if (trail < 0) return {};  // the lead byte alone; its follower is read on its own
  uint16_t cp = ShiftJisTable[lead * kShiftJisTrails + trail];
  return {cp, 2, cp != 0};
}

}  // namespace

DecodedChar decode_char(TextEncoding encoding, const char* p, const char* end) {
  const unsigned char b = static_cast<unsigned char>(*p);
  if (b < 0x80) return {b, 1, true};
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  const auto* u_end = reinterpret_cast<const unsigned char*>(end);
  switch (encoding) {
    case TextEncoding::utf8: {
      int n = utf8_sequence_length(p, end - p);
      if (n == 0) return {};
      return {utf8_decode(p, n), n, true};
    }
    case TextEncoding::euc_kr:
      return euc_kr_char(u, u_end);
    case TextEncoding::sjis:
      break;
  }
  return shift_jis_char(u, u_end);
}

}  // namespace muntal
