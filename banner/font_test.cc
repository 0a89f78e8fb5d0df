// Tests of the glyph font and its key tables. The letter codes and the symbol
// keys are checked against glibc's iconv (EUC-KR, SHIFT_JIS), a source that
// did not come from this project, and the lookups against a plain table walk.
#include "banner/font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "banner/testing/iconv_check.h"
#include "base/text.h"

namespace muntal {
namespace {

// The high byte goes first, as EUC-KR stores it, so 0xA4A1 becomes the two bytes A4 A1 that
// iconv_decode is given.
std::string bytes_of(KsCode code) {
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// The rows of a glyph read straight from its 144-bit stream, without glyph_row.
std::vector<int> stream_rows(const Glyph& glyph) {
  std::vector<int> rows(kGlyphRows, 0);
  for (int bit = 0; bit < kGlyphRows * 12; ++bit) {
    // Bit 7 of a byte is its leftmost dot. Stream bit 36 is in byte 4 (36 / 8) at shift 3 (7 - 36
    // % 8), and lands in row 3 (36 / 12).
    int set = glyph.bytes[bit / 8] >> (7 - bit % 8) & 1;
    rows[bit / 12] = rows[bit / 12] << 1 | set;
  }
  return rows;
}

// Reads the rows through glyph_row, the function under test; stream_rows gives the independent
// answer to hold it against.
std::vector<int> rows_of(const Glyph& glyph) {
  std::vector<int> rows;
  for (int r = 0; r < kGlyphRows; ++r) rows.push_back(glyph_row(glyph, r));
  return rows;
}

// The lookups as a walk of the tables, to compare the indexed versions with.
int walk_symbol(const char* text) {
  auto c0 = static_cast<unsigned char>(text[0]);
  for (int i = 0; SymbolKeyTable[i] != nullptr; ++i) {
    if (static_cast<unsigned char>(SymbolKeyTable[i][0]) != c0) continue;
    // A one-byte key matches on the first byte alone, whatever follows, so "AB" gives the place of
    // "A", just as lookup_symbol does.
    if (!is_lead_byte(c0)) return i;
    // A lone lead byte has the NUL as its second byte. No key holds that, so the walk runs to the
    // null entry and gives -1.
    if (SymbolKeyTable[i][1] == text[1]) return i;
  }
  return -1;
}

// The walk ends at the entry whose spelling is null, and 0 can stand for "none" because the
// letters' codes all begin with 0xA4.
KsCode walk_jamo(const char* spelling) {
  for (const JamoCodeEntry* e = JamoCodeTable; e->spelling != nullptr; ++e) {
    if (std::strcmp(e->spelling, spelling) == 0) {
      return static_cast<KsCode>(static_cast<unsigned char>(e->ks_code[0]) << 8 |
                                 static_cast<unsigned char>(e->ks_code[1]));
    }
  }
  return 0;
}

// ---- Glyph data -----------------------------------------------------------

struct FixedGlyph {
  const char* name;
  // Counted over the whole of GlyphFont, so the cases add kFirstSyllableGlyph or kFirstSymbolGlyph
  // to an index within a region.
  int glyph_number;
  const char* hex;  // 18 bytes
  // The same 144 bits as `hex`, regrouped by twelve: the bytes 00 00 60 hold the rows 0x000 and
  // 0x060.
  std::vector<int> rows;
};

TEST(GlyphFont, FixedGlyphsHaveTheirBytesAndRows) {
  const std::vector<FixedGlyph> cases = {
      {"symbol 115 (A)",
       kFirstSymbolGlyph + 115,
       "00 00 60 06 00 90 09 00 90 10 81 F8 10 82 04 20 40 00",
       {0x000, 0x060, 0x060, 0x090, 0x090, 0x090, 0x108, 0x1F8, 0x108, 0x204, 0x204, 0x000}},
      {"symbol 105 (0)",
       kFirstSymbolGlyph + 105,
       "00 00 E0 11 02 08 20 82 08 20 82 08 20 81 10 0E 00 00",
       {0x000, 0x0E0, 0x110, 0x208, 0x208, 0x208, 0x208, 0x208, 0x208, 0x110, 0x0E0, 0x000}},
      {"symbol 75 (yen)",
       kFirstSymbolGlyph + 75,
       "00 02 08 20 81 10 7F C0 A0 04 07 FC 04 00 40 04 00 00",
       {0x000, 0x208, 0x208, 0x110, 0x7FC, 0x0A0, 0x040, 0x7FC, 0x040, 0x040, 0x040, 0x000}},
      {"syllable 0 (0xB0A1)",
       kFirstSyllableGlyph + 0,
       "00 C0 04 7C 40 44 04 40 87 10 42 04 C0 40 04 00 40 04",
       {0x00C, 0x004, 0x7C4, 0x044, 0x044, 0x087, 0x104, 0x204, 0xC04, 0x004, 0x004, 0x004}},
      {"letter 0 (0xA4A1)",
       0,
       "00 00 00 00 00 F0 01 00 10 01 00 10 01 00 00 00 00 00",
       {0x000, 0x000, 0x000, 0x0F0, 0x010, 0x010, 0x010, 0x010, 0x010, 0x000, 0x000, 0x000}},
      {"letter 51 (filler)", 51, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       std::vector<int>(12, 0)},
      {"symbol 13 (overline)",
       kFirstSymbolGlyph + 13,
       "FF F0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       {0xFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const FixedGlyph& c : cases) {
    SCOPED_TRACE(c.name);
    const Glyph& glyph = GlyphFont[c.glyph_number];
    for (int i = 0; i < kGlyphBytes; ++i) {
      // Each byte takes two digits and a space in `hex`, so byte i starts at character 3 * i. The
      // format must stay exactly that, with one space between bytes.
      EXPECT_EQ(glyph.bytes[i], std::stoi(std::string(c.hex + 3 * i, 2), nullptr, 16))
          << "byte " << i;
    }
    EXPECT_EQ(rows_of(glyph), c.rows);
  }
}

TEST(GlyphFont, AccessorsPickTheirRegion) {
  // The places are written as plain numbers here, not through the constants the accessors use, so
  // a shifted region boundary shows up: 94 letters, then 2350 syllables (94 to 2443), then 167
  // symbols (2444 to 2610).
  EXPECT_EQ(&syllable_glyph(0), &GlyphFont[94]);
  EXPECT_EQ(&syllable_glyph(2349), &GlyphFont[2443]);
  EXPECT_EQ(&symbol_glyph(0), &GlyphFont[2444]);
  EXPECT_EQ(&symbol_glyph(166), &GlyphFont[2610]);
  EXPECT_EQ(&jamo_glyph(0xA4A1), &GlyphFont[0]);
  EXPECT_EQ(&jamo_glyph(0xA4FE), &GlyphFont[93]);
  EXPECT_EQ(&symbol_glyph(lookup_symbol("\\")), &GlyphFont[kFirstSymbolGlyph + 75]);
  // The other modern syllables follow the symbols, in syllable index order.
  EXPECT_EQ(&syllable_glyph(kSyllableCount), &GlyphFont[2611]);
  EXPECT_EQ(&syllable_glyph(kModernSyllableCount - 1), &GlyphFont[kFontGlyphCount - 1]);
  EXPECT_EQ(kFontGlyphCount, 2611 + 8822);
}

// The embedded font is the two files one after the other, byte for byte.
TEST(GlyphFont, EmbedsBothFilesInOrder) {
  const char* dir = std::getenv("MUNTAL_SOURCE_DIR");
  // This has to stop the test, since a std::string cannot be built from the null pointer below.
  ASSERT_NE(dir, nullptr) << "MUNTAL_SOURCE_DIR is not set";
  std::string bytes;
  for (const char* name : {"/banner/glyphs.bin", "/banner/modern_glyphs.bin"}) {
    std::ifstream file(std::string(dir) + name, std::ios::binary);
    ASSERT_TRUE(file.good()) << name;
    bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // Comes before the memcmp calls, which read as many bytes as `bytes` holds: (2611 + 8822) * 18 =
  // 205794. With another size they could run past the end of one of the two buffers.
  ASSERT_EQ(bytes.size(), sizeof GlyphFont);
  EXPECT_EQ(std::memcmp(bytes.data(), GlyphFont, bytes.size()), 0);
  // Syllable index 2350 is the first glyph of modern_glyphs.bin.
  EXPECT_EQ(std::memcmp(bytes.data() + kGlyphCount * kGlyphBytes,
                        syllable_glyph(kSyllableCount).bytes, kGlyphBytes),
            0);
}

TEST(GlyphFont, OnlyTheFillerIsBlank) {
  for (int n = 0; n < kGlyphCount; ++n) {
    bool ink = false;
    for (uint8_t b : GlyphFont[n].bytes) ink = ink || b != 0;
    // Glyph 51 is the filler's place among the letters: 0xA4D4 - 0xA4A1 = 0x33 = 51. The loop ends
    // at kGlyphCount, so the syllables after the symbols are not looked at.
    EXPECT_EQ(ink, n != 51) << "glyph " << n;
  }
  EXPECT_EQ(rows_of(jamo_glyph(0xA4D4)), std::vector<int>(12, 0));
}

TEST(GlyphFont, NoTwoSyllablesShareABitmap) {
  // A wrong offset or code in the font tool shows as repeated glyphs.
  std::set<std::string> seen;
  for (int i = 0; i < kSyllableCount; ++i) {
    const Glyph& g = syllable_glyph(i);
    // The length is passed along with the pointer because bitmaps contain zero bytes, at which a
    // plain C string would end. The `second` of the result is false when the same 18 bytes are
    // already in the set.
    EXPECT_TRUE(seen.emplace(reinterpret_cast<const char*>(g.bytes), kGlyphBytes).second)
        << "syllable " << i;
  }
}

TEST(GlyphRow, MatchesTheBitStreamForEveryGlyph) {
  for (int n = 0; n < kGlyphCount; ++n) {
    ASSERT_EQ(rows_of(GlyphFont[n]), stream_rows(GlyphFont[n])) << "glyph " << n;
  }
  Glyph all_ink;
  std::memset(all_ink.bytes, 0xFF, sizeof all_ink.bytes);
  // With every bit set, a row that kept bits of its neighbour would come out above 0xFFF. Odd rows
  // depend on this: they share their first byte with the row above and must mask off its upper
  // half.
  EXPECT_EQ(rows_of(all_ink), std::vector<int>(12, 0xFFF));
  // Each row boundary falls in the middle of a byte on odd rows.
  Glyph one_bit{};
  one_bit.bytes[4] = 0x08;  // stream bit 36: row 3, leftmost dot
  // Row 3 starts in the low half of byte 4, so 0x08 there is shifted up by 8 to 0x800. Row 2 ends
  // in the high half of the same byte and must stay empty.
  EXPECT_EQ(glyph_row(one_bit, 3), 0x800);
  EXPECT_EQ(glyph_row(one_bit, 2), 0);
}

// ---- JamoCodeTable ------------------------------------------------------------

TEST(JamoCodeTable, CodesAreTheLettersIconvNames) {
  // Checked first because walk_jamo, used below, relies on this null to stop.
  ASSERT_EQ(JamoCodeTable[kLetterCount].spelling, nullptr);
  std::set<KsCode> codes;
  for (int i = 0; i < kLetterCount; ++i) {
    const JamoCodeEntry& e = JamoCodeTable[i];
    ASSERT_NE(e.spelling, nullptr) << i;
    SCOPED_TRACE(e.spelling);
    // ks_code is an array of three chars, so a length of 2 shows that both code bytes are there
    // and the NUL follows them.
    ASSERT_EQ(std::strlen(e.ks_code), 2u);
    KsCode code = walk_jamo(e.spelling);
    EXPECT_EQ(static_cast<unsigned char>(e.ks_code[0]), 0xA4);
    EXPECT_GE(code, 0xA4A1);
    EXPECT_LE(code, 0xA4FE);
    EXPECT_EQ(iconv_decode(bytes_of(code), "EUC-KR"),
              std::vector<char32_t>{static_cast<char32_t>(0x3131 + (code - 0xA4A1))});
    if (i > 0) {
      // Equal neighbours are allowed because "ng" and "0" both stand for 0xA4B7; a strict
      // comparison would fail on that pair.
      EXPECT_GE(code, walk_jamo(JamoCodeTable[i - 1].spelling)) << "code order";
    }
    codes.insert(code);
  }
  // 93 letters: all but the filler, with IEUNG named twice.
  EXPECT_EQ(codes.size(), 93u);
  EXPECT_EQ(codes.count(0xA4D4), 0u);
}

TEST(JamoCodeTable, SpellingsAreUniqueShortAscii) {
  std::set<std::string> spellings;
  for (int i = 0; i < kLetterCount; ++i) {
    std::string s = JamoCodeTable[i].spelling;
    EXPECT_TRUE(spellings.insert(s).second) << s;
    EXPECT_GE(s.size(), 1u);
    EXPECT_LE(s.size(), 5u);
    // Leaves out the space and DEL. A byte from 0x80 up fails whether char is signed (it is
    // negative) or unsigned (it is above 0x7F).
    for (char c : s) EXPECT_TRUE(c > 0x20 && c < 0x7F) << s;
  }
}

TEST(LookupJamoCode, GivesTheCodeOfAnExactSpelling) {
  for (int i = 0; i < kLetterCount; ++i) {
    const char* s = JamoCodeTable[i].spelling;
    EXPECT_EQ(lookup_jamo_code(s), walk_jamo(s)) << s;
  }
  // Written-out codes, so that an error shared by the table and the walk would still show. The
  // zeros cover the wrong case, a trailing character, a spelling that is too long and the empty
  // string.
  const std::map<std::string, KsCode> cases = {
      {"ng", 0xA4B7},    {"0", 0xA4B7}, {"00", 0xA4F0}, {"@", 0xA4FD},
      {"@i", 0xA4FE},    {"k", 0xA4A1}, {"i", 0xA4D3},  {"nn", 0xA4D5},
      {"yoyae", 0xA4F8}, {"K", 0},      {"kx", 0},      {"", 0},
      {"k ", 0},         {"yoyaee", 0}, {"ngg", 0},     {"@I", 0},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(lookup_jamo_code(text.c_str()), code) << text;
}

TEST(LookupJamoCode, AgreesWithATableWalkOnNearMisses) {
  // A spelling far longer than any in the table, and bytes outside ASCII, which may be negative as
  // plain char.
  std::vector<std::string> probes = {std::string(5000, 'k'), "\xA4\xA1", "\x81"};
  for (int i = 0; i < kLetterCount; ++i) {
    std::string s = JamoCodeTable[i].spelling;
    // A one-letter spelling becomes the empty string here, while "kk" becomes "k", itself a
    // spelling.
    probes.push_back(s.substr(0, s.size() - 1));
    // Some of these are spellings too, such as "k" + "k" or "n" + "z", so the test compares with
    // the walk and does not expect 0.
    for (char c : std::string("aeknyz@0")) probes.push_back(s + c);
    std::string flipped = s;  // first letter's case flipped
    // Letters change case; the same flip turns "@" into a backquote and "0" into the control
    // character 0x10, neither of which starts a spelling.
    flipped[0] = static_cast<char>(flipped[0] ^ 0x20);
    probes.push_back(flipped);
  }
  for (const std::string& p : probes) EXPECT_EQ(lookup_jamo_code(p.c_str()), walk_jamo(p.c_str()));
}

// ---- SymbolKeyTable -------------------------------------------------------------

// The Shift JIS code of JIS X 0208 row r, cell c.
std::string shift_jis_of(int row, int cell) {
  int j1 = 0x20 + row, j2 = 0x20 + cell;
  // Two JIS rows share one lead byte: rows 1 and 2 both give 0x81, row 3 gives 0x82.
  int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
  // Odd rows take the lower half of the second-byte range and even rows the upper. Cell 4 of row 1
  // gives 0x24 + 0x1F = 0x43, and cell 1 of row 2 gives 0x21 + 0x7E = 0x9F. The extra 1 steps over
  // 0x7F, which is not a second byte: cell 64 of row 1 gives 0x80.
  int s2 = (j1 & 1) ? j2 + 0x1F + (j2 >= 0x60 ? 1 : 0) : j2 + 0x7E;
  return {static_cast<char>(s1), static_cast<char>(s2)};
}

// Single-byte keys whose byte does not decode to the half-width form of the
// full-width character they draw: {byte, what iconv reads, character drawn}.
struct KeyException {
  unsigned char byte;
  char32_t byte_reads_as;
  char32_t glyph_char;
};
// These pairs break the fixed distance of 0xFEE0 tested below. For the yen sign, 0xFFE5 - 0xFEE0
// is 0x105, not 0xA5. A new one-byte key that breaks it needs an entry here, and an entry no key
// uses makes the final count fail.
constexpr KeyException KeyExceptionTable[] = {
    {0x5C, 0x00A5, 0xFFE5},  // yen sign
    {0x7E, 0x203E, 0xFFE3},  // overline
    {0x27, 0x0027, 0x2019},  // right single quotation mark
    {0x22, 0x0022, 0x201D},  // right double quotation mark
    {0x2D, 0x002D, 0x2212},  // minus sign
    {0xA5, 0xFF65, 0x30FB},  // katakana middle dot
    {0xB0, 0xFF70, 0x30FC},  // prolonged sound mark
    {0xDE, 0xFF9E, 0x309B},  // voiced sound mark
    {0xDF, 0xFF9F, 0x309C},  // semi-voiced sound mark
    {0xA2, 0xFF62, 0x300C},  // left corner bracket
    {0xA3, 0xFF63, 0x300D},  // right corner bracket
};

TEST(SymbolKeyTable, KeysNameTheCharactersTheirGlyphsDraw) {
  ASSERT_EQ(SymbolKeyTable[kSymbolCount], nullptr);
  int single = 0, double_byte = 0, exceptions_used = 0;
  for (int i = 0; i < kSymbolCount; ++i) {
    ASSERT_NE(SymbolKeyTable[i], nullptr) << i;
    std::string key = SymbolKeyTable[i];
    auto [row, cell] = symbol_row_cell(i);
    SCOPED_TRACE("symbol " + std::to_string(i) + " at " + std::to_string(row) + "-" +
                 std::to_string(cell));
    std::vector<char32_t> drawn = iconv_decode(shift_jis_of(row, cell), "SHIFT_JIS");
    // Stops the test before drawn[0] is read from an empty result; the check on `read` does the
    // same.
    ASSERT_EQ(drawn.size(), 1u);
    std::vector<char32_t> read = iconv_decode(key, "SHIFT_JIS");
    ASSERT_EQ(read.size(), 1u);

    if (key.size() == 2) {
      ++double_byte;
      EXPECT_EQ(static_cast<unsigned char>(key[0]), 0x81);
      // A two-byte key is the Shift JIS code of the drawn character itself, so both decodings must
      // agree with no exceptions.
      EXPECT_EQ(read[0], drawn[0]);
      continue;
    }
    ASSERT_EQ(key.size(), 1u);
    ++single;
    auto byte = static_cast<unsigned char>(key[0]);
    const KeyException* exception = nullptr;
    for (const KeyException& e : KeyExceptionTable) {
      if (e.byte == byte) exception = &e;
    }
    if (exception != nullptr) {
      ++exceptions_used;
      EXPECT_EQ(read[0], exception->byte_reads_as);
      EXPECT_EQ(drawn[0], exception->glyph_char);
    } else {
      EXPECT_GE(drawn[0], 0xFF01u);
      EXPECT_LE(drawn[0], 0xFF5Eu);
      // The full-width forms U+FF01 to U+FF5E follow ASCII 0x21 to 0x7E in order, 0xFEE0 higher:
      // 0xFF21 for "A" less 0xFEE0 is 0x41.
      EXPECT_EQ(read[0], drawn[0] - 0xFEE0);
    }
  }
  // The 94 printable ASCII characters and 6 katakana-range bytes (A2, A3, A5, B0, DE, DF) make
  // 100, and with the 67 two-byte keys the 167 symbols.
  EXPECT_EQ(single, 100);
  EXPECT_EQ(double_byte, 67);
  EXPECT_EQ(exceptions_used, static_cast<int>(std::size(KeyExceptionTable)));
}

TEST(SymbolKeyTable, KeysAreUniqueAndCoverPrintableAscii) {
  std::set<std::string> keys;
  for (int i = 0; i < kSymbolCount; ++i) EXPECT_TRUE(keys.insert(SymbolKeyTable[i]).second) << i;
  // Runs from 0x21 to 0x7E: the space has no key and is left out.
  for (int c = 0x21; c < 0x7F; ++c) EXPECT_EQ(keys.count(std::string(1, c)), 1u) << c;
}

// ---- lookup_symbol ------------------------------------------------------------------

TEST(LookupSymbol, SamplesAndEdges) {
  struct Case {
    std::string text;
    int index;
  };
  // Bytes after a complete key are ignored ("AB", or 81 4C followed by 81). A lone 0x81 and the
  // empty string give -1, as do lead bytes other than 0x81.
  const std::vector<Case> cases = {
      {",", 0},         {"0", 105},       {"A", 115},       {"z", 166},          {"AB", 115},
      {"\\", 75},       {"~", 13},        {"\x81\x4C", 9},  {"\x81\x4C\x81", 9}, {"\x81\xAC", 104},
      {" ", -1},        {"", -1},         {"\x81\x43", -1}, {"\x81", -1},        {"\x81\x8F", -1},
      {"\x82\x4F", -1}, {"\xE0\x40", -1}, {"\xFC", -1},     {"\xA1", -1},        {"\xA4", -1},
      {"\xFF", -1},     {"\t", -1},       {"\xA5", 2},      {"\xDF", 8},
  };
  for (const Case& c : cases) EXPECT_EQ(lookup_symbol(c.text.c_str()), c.index) << c.text;
}

TEST(LookupSymbol, FullWidthFormsOfSingleByteKeysHaveNoGlyph) {
  for (int i = 0; i < kSymbolCount; ++i) {
    // Two-byte keys are skipped because their Shift JIS code is the key itself and does find a
    // glyph.
    if (std::strlen(SymbolKeyTable[i]) != 1) continue;
    auto [row, cell] = symbol_row_cell(i);
    // Full-width "A" is 82 60, whose lead byte no key has; the full-width comma is 81 43, whose
    // second byte no key has.
    EXPECT_EQ(lookup_symbol(shift_jis_of(row, cell).c_str()), -1) << i;
  }
}

TEST(LookupSymbol, AgreesWithATableWalkForEveryBytePair) {
  for (int c0 = 0; c0 < 256; ++c0) {
    for (int c1 = 0; c1 < 256; ++c1) {
      // The third byte ends the text after two bytes. Zero is tried in both places too, which
      // covers the empty text and a lone lead byte.
      const char text[3] = {static_cast<char>(c0), static_cast<char>(c1), '\0'};
      ASSERT_EQ(lookup_symbol(text), walk_symbol(text)) << c0 << " " << c1;
    }
  }
}

}  // namespace
}  // namespace muntal
