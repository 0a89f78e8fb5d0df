// Every one of the 11172 modern Hangul syllables through the whole program, in
// every form it can be typed: UTF-8, conjoining jamo (as macOS writes them),
// CP949 and YM-Roman under "modern". Each line must come out as one block of
// one glyph, that syllable's, with nothing written as plain text; the forms
// must give the same banner and the same trace.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "banner/font.h"
#include "banner/modern_syllables.h"
#include "banner/testing/banner_decode.h"
#include "banner/testing/format_decode.h"
#include "driver/testing/run_in_process.h"
#include "scanner/text_table.h"

namespace muntal {
namespace {

RunResult run(std::vector<const char*> args, const std::string& input) {
  return run_in_process(std::move(args), input);
}

void append_utf8(std::string& out, uint32_t cp) {
  out += static_cast<char>(0xE0 | cp >> 12);
  out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

std::string utf8(std::initializer_list<uint32_t> cps) {
  std::string out;
  for (uint32_t cp : cps) append_utf8(out, cp);
  return out;
}

// The 11172 syllables in Unicode order, one per line, in each form.
struct SyllableLines {
  std::string utf8, jamo, cp949, romanized;
  std::vector<int> index;  // the syllable index of each line
};

SyllableLines syllable_lines() {
  SyllableLines lines;
  char spelling[16];
  for (int offset = 0; offset < kModernSyllableCount; ++offset) {
    uint32_t cp = kFirstSyllableCodePoint + static_cast<uint32_t>(offset);
    int index = modern_syllable_index(offset);
    lines.index.push_back(index);
    append_utf8(lines.utf8, cp);
    lines.utf8 += '\n';
    SyllableParts p = syllable_parts_of(offset);
    append_utf8(lines.jamo, 0x1100u + static_cast<uint32_t>(p.initial));
    append_utf8(lines.jamo, 0x1161u + static_cast<uint32_t>(p.vowel));
    if (p.final != 0) append_utf8(lines.jamo, 0x11A7u + static_cast<uint32_t>(p.final));
    lines.jamo += '\n';
    // CP949 is EUC-KR for the 2350, and its extension for the others.
    uint16_t code =
        index < kSyllableCount ? syllable_ks_code(index) : cp949_code_of_syllable(index);
    lines.cp949 += static_cast<char>(code >> 8);
    lines.cp949 += static_cast<char>(code & 0xFF);
    lines.cp949 += '\n';
    modern_syllable_spelling(index, spelling);
    lines.romanized += spelling;
    lines.romanized += '\n';
  }
  return lines;
}

TEST(AllSyllables, EveryModernSyllableIsItsOwnGlyphInEveryForm) {
  const SyllableLines lines = syllable_lines();
  struct Form {
    const char* name;
    std::vector<const char*> args;
    const std::string& input;
  } forms[] = {
      {"UTF-8", {"-utf8", "-debug2"}, lines.utf8},
      {"conjoining jamo", {"-utf8", "-debug2"}, lines.jamo},
      {"CP949", {"-euckr", "-debug2"}, lines.cp949},
      {"YM-Roman", {"-modern", "-debug2"}, lines.romanized},
  };
  RunResult first = run(forms[0].args, forms[0].input);
  ASSERT_EQ(first.status, 0);
  // No syllable without its glyph: the trace marks those "<#".
  EXPECT_EQ(first.err.find("<#"), std::string::npos);
  std::vector<Block> blocks = decode_banner_blocks(first.out, '@');
  ASSERT_EQ(blocks.size(), static_cast<size_t>(kModernSyllableCount));
  for (int i = 0; i < kModernSyllableCount; ++i) {
    const Block& block = blocks[static_cast<size_t>(i)];
    const int index = lines.index[static_cast<size_t>(i)];
    ASSERT_EQ(block.items.size(), 1u) << "U+" << std::hex << 0xAC00 + i << ": " << describe(block);
    const BlockItem& item = block.items[0];
    ASSERT_EQ(item.kind, ItemKind::kGlyph) << describe(block);
    // Glyphs are told apart by their dots alone, so this is the syllable's
    // glyph and no other's.
    ASSERT_EQ(item.glyph, glyph_number(syllable_glyph(index))) << std::hex << 0xAC00 + i;
    ASSERT_EQ(block.width(), kGlyphColumns);
  }
  for (size_t f = 1; f < std::size(forms); ++f) {
    SCOPED_TRACE(forms[f].name);
    RunResult r = run(forms[f].args, forms[f].input);
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == first.out);
    EXPECT_TRUE(r.err == first.err);
  }
}

TEST(AllSyllables, TheGapRuleAndTheWidthAsForTheOthers) {
  // 한 똠 글 햏: KS X 1001 and not, one column apart.
  const std::string line = utf8({0xD55C, 0xB620, 0xAE00, 0xD58F});
  char ttom[16], haeh[16];
  int ttom_index = modern_syllable_of_code_point(0xB620);
  int haeh_index = modern_syllable_of_code_point(0xD58F);
  modern_syllable_spelling(ttom_index, ttom);
  modern_syllable_spelling(haeh_index, haeh);
  std::string expected = "syl2210@0 blank1@12 syl" + std::to_string(ttom_index) +
                         "@13 blank1@25 syl152@26 blank1@38 syl" + std::to_string(haeh_index) +
                         "@39\n";
  RunResult r = run({"-utf8", "-debug2"}, line + "\n");
  EXPECT_EQ(describe_banner(r.out, '@'), expected);
  EXPECT_EQ(r.err, std::string("<han><") + ttom + "><keul><" + haeh + ">\n");
  // The same from YM-Roman, and from decomposed text.
  EXPECT_TRUE(run({"-modern"}, "hanttomgeulhaeh\n").out == r.out);
  RunResult jamo = run({"-utf8"}, utf8({0x1112, 0x1161, 0x11AB, 0x1104, 0x1169, 0x11B7, 0x1100,
                                        0x1173, 0x11AF, 0x1112, 0x1162, 0x11C2}) +
                                      "\n");
  EXPECT_TRUE(jamo.out == r.out);
  // Seven syllables fill a block of six and begin the next, whichever they are.
  RunResult seven =
      run({"-utf8"}, utf8({0xB620, 0xD55C, 0xB620, 0xD55C, 0xB620, 0xD55C, 0xB620}) + "\n");
  std::vector<Block> blocks = decode_banner_blocks(seven.out, '@');
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].width(), 77);
  EXPECT_EQ(blocks[1].width(), 12);
}

TEST(AllSyllables, WithoutModernYmRomanIsAsEver) {
  // The spelling on the bottom row, marked in the trace.
  RunResult r = run({"-debug2"}, "ttom hangeul\n");
  EXPECT_EQ(r.err, "<#ttom> <han><keul>\n");
  EXPECT_EQ(describe_banner(r.out, '@'), "text'ttom'@0 blank5@4 syl2210@9 blank1@21 syl152@22\n");
  // "nomodern" on an option line turns it off again.
  RunResult toggled = run({"-modern"}, "ttom\n//nomodern\nttom\n");
  RunResult on = run({"-modern"}, "ttom\n");
  RunResult off = run({}, "ttom\n");
  EXPECT_TRUE(toggled.out == on.out + off.out);
  EXPECT_TRUE(run({"--all-syllables"}, "ttom\n").out == on.out);
}

TEST(AllSyllables, EveryOutputFormDrawsThem) {
  const std::string input = utf8({0xB620, 0xBDC1, 0xD58F}) + " " + utf8({0x1104, 0x1169, 0x11B7}) +
                            "\n";  // 똠뷁햏 and 똠 decomposed
  RunResult text = run({"-utf8"}, input);
  ASSERT_EQ(text.status, 0);
  EXPECT_EQ(text.out.find('\xEB'), std::string::npos);  // no UTF-8 of them as text
  EXPECT_TRUE(strip_ansi(run({"-utf8", "--color=rainbow"}, input).out) == text.out);
  EXPECT_TRUE(html_to_text(run({"-utf8", "--format=html"}, input).out) == text.out);
  std::vector<std::string> picture = svg_picture(run({"-utf8", "--format=svg"}, input).out, '@');
  std::vector<std::string> expected = text_picture(text.out);
  while (!expected.empty() && expected.back().empty()) expected.pop_back();
  while (!picture.empty() && picture.back().empty()) picture.pop_back();
  EXPECT_EQ(picture, expected);
}

}  // namespace
}  // namespace muntal
