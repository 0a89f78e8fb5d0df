// The key tables of the glyph font: the spellings of the 94 stand-alone Hangul
// letters with their KS codes, the 167 keys of the symbol glyphs, and the two
// lookups over them. The bitmaps are generated from glyphs.bin at build time.
#include "banner/font.h"

#include <array>

#include "banner/spelling_index.h"
#include "base/text.h"

namespace muntal {

// In code order; "ng" and "0" both name IEUNG, and the filler 0xA4D4 has no
// spelling, so 94 entries cover 93 letters.
constexpr JamoCodeEntry JamoCodeTable[kLetterCount + 1] = {
    {"k", "\xA4\xA1"},      // ㄱ U+3131 KIYEOK
    {"kk", "\xA4\xA2"},     // ㄲ U+3132 SSANGKIYEOK
    {"ks", "\xA4\xA3"},     // ㄳ U+3133 KIYEOK-SIOS
    {"n", "\xA4\xA4"},      // ㄴ U+3134 NIEUN
    {"nj", "\xA4\xA5"},     // ㄵ U+3135 NIEUN-CIEUC
    {"nh", "\xA4\xA6"},     // ㄶ U+3136 NIEUN-HIEUH
    {"t", "\xA4\xA7"},      // ㄷ U+3137 TIKEUT
    {"tt", "\xA4\xA8"},     // ㄸ U+3138 SSANGTIKEUT
    {"r", "\xA4\xA9"},      // ㄹ U+3139 RIEUL
    {"rk", "\xA4\xAA"},     // ㄺ U+313A RIEUL-KIYEOK
    {"rm", "\xA4\xAB"},     // ㄻ U+313B RIEUL-MIEUM
    {"rp", "\xA4\xAC"},     // ㄼ U+313C RIEUL-PIEUP
    {"rs", "\xA4\xAD"},     // ㄽ U+313D RIEUL-SIOS
    {"rth", "\xA4\xAE"},    // ㄾ U+313E RIEUL-THIEUTH
    {"rph", "\xA4\xAF"},    // ㄿ U+313F RIEUL-PHIEUPH
    {"rh", "\xA4\xB0"},     // ㅀ U+3140 RIEUL-HIEUH
    {"m", "\xA4\xB1"},      // ㅁ U+3141 MIEUM
    {"p", "\xA4\xB2"},      // ㅂ U+3142 PIEUP
    {"pp", "\xA4\xB3"},     // ㅃ U+3143 SSANGPIEUP
    {"ps", "\xA4\xB4"},     // ㅄ U+3144 PIEUP-SIOS
    {"s", "\xA4\xB5"},      // ㅅ U+3145 SIOS
    {"ss", "\xA4\xB6"},     // ㅆ U+3146 SSANGSIOS
    {"ng", "\xA4\xB7"},     // ㅇ U+3147 IEUNG
    {"0", "\xA4\xB7"},      // ㅇ U+3147 IEUNG
    {"j", "\xA4\xB8"},      // ㅈ U+3148 CIEUC
    {"jj", "\xA4\xB9"},     // ㅉ U+3149 SSANGCIEUC
    {"ch", "\xA4\xBA"},     // ㅊ U+314A CHIEUCH
    {"kh", "\xA4\xBB"},     // ㅋ U+314B KHIEUKH
    {"th", "\xA4\xBC"},     // ㅌ U+314C THIEUTH
    {"ph", "\xA4\xBD"},     // ㅍ U+314D PHIEUPH
    {"h", "\xA4\xBE"},      // ㅎ U+314E HIEUH
    {"a", "\xA4\xBF"},      // ㅏ U+314F A
    {"ae", "\xA4\xC0"},     // ㅐ U+3150 AE
    {"ya", "\xA4\xC1"},     // ㅑ U+3151 YA
    {"yae", "\xA4\xC2"},    // ㅒ U+3152 YAE
    {"eo", "\xA4\xC3"},     // ㅓ U+3153 EO
    {"e", "\xA4\xC4"},      // ㅔ U+3154 E
    {"yeo", "\xA4\xC5"},    // ㅕ U+3155 YEO
    {"ye", "\xA4\xC6"},     // ㅖ U+3156 YE
    {"o", "\xA4\xC7"},      // ㅗ U+3157 O
    {"wa", "\xA4\xC8"},     // ㅘ U+3158 WA
    {"wae", "\xA4\xC9"},    // ㅙ U+3159 WAE
    {"oe", "\xA4\xCA"},     // ㅚ U+315A OE
    {"yo", "\xA4\xCB"},     // ㅛ U+315B YO
    {"u", "\xA4\xCC"},      // ㅜ U+315C U
    {"wo", "\xA4\xCD"},     // ㅝ U+315D WEO
    {"we", "\xA4\xCE"},     // ㅞ U+315E WE
    {"wi", "\xA4\xCF"},     // ㅟ U+315F WI
    {"yu", "\xA4\xD0"},     // ㅠ U+3160 YU
    {"eu", "\xA4\xD1"},     // ㅡ U+3161 EU
    {"eui", "\xA4\xD2"},    // ㅢ U+3162 YI
    {"i", "\xA4\xD3"},      // ㅣ U+3163 I
    {"nn", "\xA4\xD5"},     // ㅥ U+3165 SSANGNIEUN
    {"nt", "\xA4\xD6"},     // ㅦ U+3166 NIEUN-TIKEUT
    {"ns", "\xA4\xD7"},     // ㅧ U+3167 NIEUN-SIOS
    {"nz", "\xA4\xD8"},     // ㅨ U+3168 NIEUN-PANSIOS
    {"rks", "\xA4\xD9"},    // ㅩ U+3169 RIEUL-KIYEOK-SIOS
    {"rt", "\xA4\xDA"},     // ㅪ U+316A RIEUL-TIKEUT
    {"rps", "\xA4\xDB"},    // ㅫ U+316B RIEUL-PIEUP-SIOS
    {"rz", "\xA4\xDC"},     // ㅬ U+316C RIEUL-PANSIOS
    {"rq", "\xA4\xDD"},     // ㅭ U+316D RIEUL-YEORINHIEUH
    {"mp", "\xA4\xDE"},     // ㅮ U+316E MIEUM-PIEUP
    {"ms", "\xA4\xDF"},     // ㅯ U+316F MIEUM-SIOS
    {"mz", "\xA4\xE0"},     // ㅰ U+3170 MIEUM-PANSIOS
    {"mng", "\xA4\xE1"},    // ㅱ U+3171 KAPYEOUNMIEUM
    {"pk", "\xA4\xE2"},     // ㅲ U+3172 PIEUP-KIYEOK
    {"pt", "\xA4\xE3"},     // ㅳ U+3173 PIEUP-TIKEUT
    {"psk", "\xA4\xE4"},    // ㅴ U+3174 PIEUP-SIOS-KIYEOK
    {"pst", "\xA4\xE5"},    // ㅵ U+3175 PIEUP-SIOS-TIKEUT
    {"pj", "\xA4\xE6"},     // ㅶ U+3176 PIEUP-CIEUC
    {"pth", "\xA4\xE7"},    // ㅷ U+3177 PIEUP-THIEUTH
    {"png", "\xA4\xE8"},    // ㅸ U+3178 KAPYEOUNPIEUP
    {"ppng", "\xA4\xE9"},   // ㅹ U+3179 KAPYEOUNSSANGPIEUP
    {"sk", "\xA4\xEA"},     // ㅺ U+317A SIOS-KIYEOK
    {"sn", "\xA4\xEB"},     // ㅻ U+317B SIOS-NIEUN
    {"st", "\xA4\xEC"},     // ㅼ U+317C SIOS-TIKEUT
    {"sp", "\xA4\xED"},     // ㅽ U+317D SIOS-PIEUP
    {"sj", "\xA4\xEE"},     // ㅾ U+317E SIOS-CIEUC
    {"z", "\xA4\xEF"},      // ㅿ U+317F PANSIOS
    {"00", "\xA4\xF0"},     // ㆀ U+3180 SSANGIEUNG
    {"gn", "\xA4\xF1"},     // ㆁ U+3181 YESIEUNG
    {"ngs", "\xA4\xF2"},    // ㆂ U+3182 YESIEUNG-SIOS
    {"ngz", "\xA4\xF3"},    // ㆃ U+3183 YESIEUNG-PANSIOS
    {"phng", "\xA4\xF4"},   // ㆄ U+3184 KAPYEOUNPHIEUPH
    {"hh", "\xA4\xF5"},     // ㆅ U+3185 SSANGHIEUH
    {"q", "\xA4\xF6"},      // ㆆ U+3186 YEORINHIEUH
    {"yoya", "\xA4\xF7"},   // ㆇ U+3187 YO-YA
    {"yoyae", "\xA4\xF8"},  // ㆈ U+3188 YO-YAE
    {"yoi", "\xA4\xF9"},    // ㆉ U+3189 YO-I
    {"yuyeo", "\xA4\xFA"},  // ㆊ U+318A YU-YEO
    {"yuye", "\xA4\xFB"},   // ㆋ U+318B YU-YE
    {"yui", "\xA4\xFC"},    // ㆌ U+318C YU-I
    {"@", "\xA4\xFD"},      // ㆍ U+318D ARAEA
    {"@i", "\xA4\xFE"},     // ㆎ U+318E ARAEAE
    {nullptr, ""},
};

// Position i draws a JIS X 0208 character: row 1 cells 4-94, row 2 cells 1-14,
// then the digits and the Latin letters of row 3. Its key is the ASCII or
// half-width katakana byte standing for that character where there is one
// (0x5C for the yen sign, 0x7E for the overline), else its Shift JIS code.
// clang-format off
constexpr const char* SymbolKeyTable[kSymbolCount + 1] = {
    // 0-14, JIS X 0208 1-4 to 1-18: ，．・：；？！゛゜´｀¨＾￣＿
    ",", ".", "\xA5", ":", ";", "?", "!", "\xDE", "\xDF", "\x81\x4C", "`", "\x81\x4E", "^", "~",
    "_",
    // 15-29, JIS X 0208 1-19 to 1-33: ヽヾゝゞ〃仝々〆〇ー―‐／＼〜
    "\x81\x52", "\x81\x53", "\x81\x54", "\x81\x55", "\x81\x56", "\x81\x57", "\x81\x58", "\x81\x59",
    "\x81\x5A", "\xB0", "\x81\x5C", "\x81\x5D", "/", "\x81\x5F", "\x81\x60",
    // 30-44, JIS X 0208 1-34 to 1-48: ‖｜…‥‘’“”（）〔〕［］｛
    "\x81\x61", "|", "\x81\x63", "\x81\x64", "\x81\x65", "'", "\x81\x67", "\"", "(", ")",
    "\x81\x6B", "\x81\x6C", "[", "]", "{",
    // 45-59, JIS X 0208 1-49 to 1-63: ｝〈〉《》「」『』【】＋−±×
    "}", "\x81\x71", "\x81\x72", "\x81\x73", "\x81\x74", "\xA2", "\xA3", "\x81\x77", "\x81\x78",
    "\x81\x79", "\x81\x7A", "+", "-", "\x81\x7D", "\x81\x7E",
    // 60-74, JIS X 0208 1-64 to 1-78: ÷＝≠＜＞≦≧∞∴♂♀°′″℃
    "\x81\x80", "=", "\x81\x82", "<", ">", "\x81\x85", "\x81\x86", "\x81\x87", "\x81\x88",
    "\x81\x89", "\x81\x8A", "\x81\x8B", "\x81\x8C", "\x81\x8D", "\x81\x8E",
    // 75-89, JIS X 0208 1-79 to 1-93: ￥＄¢£％＃＆＊＠§☆★○●◎
    "\\", "$", "\x81\x91", "\x81\x92", "%", "#", "&", "*", "@", "\x81\x98", "\x81\x99", "\x81\x9A",
    "\x81\x9B", "\x81\x9C", "\x81\x9D",
    // 90-104, JIS X 0208 1-94 to 2-14: ◇◆□■△▲▽▼※〒→←↑↓〓
    "\x81\x9E", "\x81\x9F", "\x81\xA0", "\x81\xA1", "\x81\xA2", "\x81\xA3", "\x81\xA4", "\x81\xA5",
    "\x81\xA6", "\x81\xA7", "\x81\xA8", "\x81\xA9", "\x81\xAA", "\x81\xAB", "\x81\xAC",
    // 105-114, JIS X 0208 3-16 to 3-25: ０１２３４５６７８９
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    // 115-140, JIS X 0208 3-33 to 3-58: ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    // 141-166, JIS X 0208 3-65 to 3-90: ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s",
    "t", "u", "v", "w", "x", "y", "z",
    nullptr,
};
// clang-format on

namespace {

constexpr std::array<const char*, kLetterCount> jamo_spellings() {
  std::array<const char*, kLetterCount> spellings{};
  for (int i = 0; i < kLetterCount; ++i) spellings[i] = JamoCodeTable[i].spelling;
  return spellings;
}
constexpr std::array<const char*, kLetterCount> JamoSpellingTable = jamo_spellings();
constexpr SpellingIndex<256> kJamoIndex(JamoSpellingTable.data(), kLetterCount);

// The only Shift JIS lead byte among the keys; every other key is one byte.
constexpr unsigned char kSymbolLeadByte = 0x81;

struct SymbolIndex {
  int16_t by_byte[256];     // a character that is not a lead byte
  int16_t after_lead[256];  // the second byte after kSymbolLeadByte
  bool keys_as_expected;    // the table holds nothing the index cannot see
};

// The first key for each byte, as a walk of the table in order would find it.
constexpr SymbolIndex make_symbol_index() {
  SymbolIndex index{};
  index.keys_as_expected = true;
  for (int b = 0; b < 256; ++b) index.by_byte[b] = index.after_lead[b] = -1;
  for (int i = kSymbolCount - 1; i >= 0; --i) {
    auto c0 = static_cast<unsigned char>(SymbolKeyTable[i][0]);
    auto c1 = static_cast<unsigned char>(SymbolKeyTable[i][1]);
    if (is_lead_byte(c0)) {
      if (c0 != kSymbolLeadByte || c1 == 0) index.keys_as_expected = false;
      index.after_lead[c1] = static_cast<int16_t>(i);
    } else {
      if (c0 == 0 || c1 != 0) index.keys_as_expected = false;
      index.by_byte[c0] = static_cast<int16_t>(i);
    }
  }
  return index;
}
constexpr SymbolIndex kSymbolIndex = make_symbol_index();
static_assert(kSymbolIndex.keys_as_expected,
              "symbol keys must be single non-lead bytes or 0x81 and a second byte");

}  // namespace

KsCode lookup_jamo_code(const char* spelling) {
  int i = kJamoIndex.find(spelling);
  if (i < 0) return 0;
  const char* code = JamoCodeTable[i].ks_code;
  return static_cast<KsCode>(static_cast<unsigned char>(code[0]) << 8 |
                             static_cast<unsigned char>(code[1]));
}

int lookup_symbol(const char* text) {
  auto c0 = static_cast<unsigned char>(text[0]);
  if (!is_lead_byte(c0)) return kSymbolIndex.by_byte[c0];
  // The second byte is read only after a lead byte; for a lone lead byte at
  // the end of the text it is the NUL, which no key holds.
  if (c0 != kSymbolLeadByte) return -1;
  return kSymbolIndex.after_lead[static_cast<unsigned char>(text[1])];
}

}  // namespace muntal
