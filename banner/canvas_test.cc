// Tests of the token output: the fit rule and the widths of items, the gap
// between syllables, glyphless fallbacks, line ends, pass-through text, the
// silent switch and the token trace. Printed blocks are decoded back into
// glyphs and columns rather than compared as pictures.
#include "banner/canvas.h"
#include "banner/testing/tokens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "banner/testing/banner_decode.h"

namespace muntal {
namespace {

// Syllable and symbol indices used below (from the syllable table and the
// symbol keys): ka 0, keul 152, han 2210; ',' 0, acute accent 9, '0' 105,
// 'A' 115 .. 'G' 121; the letter k is letter 0, the letter a letter 30.

class BannerTest : public ::testing::Test {
 protected:
  void syllable(const char* s) { banner.emit(syllable_token(s)); }
  void letter(const char* s) { banner.emit(letter_token(s)); }
  void plain(const char* s) { banner.emit(plain_token(s)); }
  void line_end() { banner.emit(line_end_token()); }
  void pass_through(const char* s) { banner.emit(pass_through_token(s)); }
  void end_of_input() { banner.emit(end_of_input_token()); }

  const std::string& output() {
    out.flush();
    return out_text;
  }
  const std::string& trace() {
    err.flush();
    return err_text;
  }
  // Ends the input and describes every printed block, one per line.
  std::string blocks() {
    end_of_input();
    return describe_banner(output(), options.banner_char);
  }
  std::vector<int> block_widths() {
    end_of_input();
    std::vector<int> widths;
    for (const Block& b : decode_banner_blocks(output(), options.banner_char)) {
      widths.push_back(b.width());
    }
    return widths;
  }

  OptionState options;
  std::string out_text;
  std::string err_text;
  Output out{&out_text};
  Output err{&err_text};
  Banner banner{options, out, err};
};

TEST_F(BannerTest, SixSyllablesFillTheDefaultWidthAndTheSeventhWraps) {
  for (int i = 0; i < 7; ++i) syllable("ka");
  EXPECT_EQ(blocks(),
            "syl0@0 blank1@12 syl0@13 blank1@25 syl0@26 blank1@38 syl0@39 blank1@51 syl0@52 "
            "blank1@64 syl0@65\n"
            "syl0@0\n");  // no gap in front of the first syllable of a block
  std::vector<Block> printed = decode_banner_blocks(output(), '@');
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0].width(), 77);
  EXPECT_EQ(printed[1].width(), 12);
}

TEST_F(BannerTest, SixSymbolsFillSeventytwoColumnsAndTheSeventhWraps) {
  plain("ABCDEFG");
  EXPECT_EQ(blocks(),
            "sym115@0 sym116@12 sym117@24 sym118@36 sym119@48 sym120@60\n"
            "sym121@0\n");
}

TEST_F(BannerTest, ItemEndingExactlyAtTheLimitFits) {
  // 3 glyphs and 6 blanks bring the cursor to 66; a glyph then ends at 78.
  plain("AAA      B");
  plain("C");
  EXPECT_EQ(blocks(), "sym115@0 sym115@12 sym115@24 blank30@36 sym116@66\nsym117@0\n");
}

TEST_F(BannerTest, SyllableAfterSyllableAtColumn66FitsAndEndsAt79) {
  // The gap is not counted in the fit test.
  plain("   ");
  for (int i = 0; i < 4; ++i) syllable("ka");  // ending at 66
  syllable("keul");
  EXPECT_EQ(blocks(),
            "blank15@0 syl0@15 blank1@27 syl0@28 blank1@40 syl0@41 blank1@53 syl0@54 blank1@66 "
            "syl152@67\n");
  EXPECT_EQ(decode_banner_blocks(output(), '@').at(0).width(), 79);
}

TEST_F(BannerTest, SmallestWidthPutsEveryGlyphAndAFollowingSpaceInBlocksOfTheirOwn) {
  options.banner_width = 14;
  syllable("ka");
  syllable("han");
  plain("A ");
  EXPECT_EQ(blocks(), "syl0@0\nsyl2210@0\nsym115@0\nblank5@0\n");
}

TEST_F(BannerTest, SpaceThatDoesNotFitOpensABlockOfFiveBlanks) {
  plain("ABCDEF ");  // 72 + 5 = 77 still fits
  plain(" ");        // 82 does not
  plain("A");
  EXPECT_EQ(blocks(),
            "sym115@0 sym116@12 sym117@24 sym118@36 sym119@48 sym120@60 blank5@72\n"
            "blank5@0 sym115@5\n");
}

TEST_F(BannerTest, SpaceBetweenSyllablesReplacesTheGap) {
  syllable("han");
  plain(" ");
  syllable("keul");
  EXPECT_EQ(blocks(), "syl2210@0 blank5@12 syl152@17\n");
  EXPECT_EQ(decode_banner_blocks(output(), '@').at(0).width(), 29);
}

TEST_F(BannerTest, NonSyllableItemsBreakTheGap) {
  // Whatever is drawn between two syllables, the second gets no gap.
  syllable("ka");
  letter("k");
  syllable("ka");
  plain("0");
  syllable("ka");
  syllable("ttom");  // not among the 2350
  syllable("ka");
  EXPECT_EQ(blocks(), "syl0@0 jamo0@12 syl0@24 sym105@36 syl0@48 text'ttom'@60 syl0@64\n");
}

TEST_F(BannerTest, ByteWithoutGlyphTakesTheRestOfTheTokenToTheBottomRow) {
  const std::string rest = std::string(1, '\xA1') + "CD";  // 0xA1 has no glyph
  plain(("AB" + rest).c_str());
  EXPECT_EQ(blocks(), "sym115@0 sym116@12 text'" + rest + "'@24\n");
  const Block block = decode_banner_blocks(output(), '@').at(0);
  ASSERT_EQ(block.width(), 27);
  for (int r = 0; r < 11; ++r) EXPECT_EQ(block.rows[r].substr(24), "   ") << "row " << r;
  EXPECT_EQ(block.rows[11].substr(24), rest);
}

TEST_F(BannerTest, PlainTextWiderThanTheLimitStandsAlone) {
  options.banner_width = 14;
  plain("A");
  plain("\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0C\x0E\x0F\x10\x11\x12");
  plain("B");
  EXPECT_EQ(block_widths(), (std::vector<int>{12, 15, 12}));
}

TEST_F(BannerTest, DoubleByteCharacters) {
  plain("\x81\x4C,");  // the acute accent, then a comma: both bytes make one glyph
  plain("A");
  plain("\x81\x43");  // full-width comma: no glyph
  plain("\x81");      // a lead byte cut short by the end of the token
  EXPECT_EQ(blocks(), "sym9@0 sym0@12 sym115@24 text'\x81\x43\x81'@36\n");
}

TEST_F(BannerTest, StandAloneLetters) {
  letter("k");
  letter("a");   // also a syllable's spelling: still the letter glyph
  letter("xq");  // no letter of that spelling: mark and spelling
  options.jamo_mark_char = '#';
  letter("xq");
  EXPECT_EQ(blocks(), "jamo0@0 jamo30@12 text'*xq#xq'@24\n");
}

TEST_F(BannerTest, MarkOfALetterWithoutGlyphCountsInTheFitTest) {
  plain("ABCDEF");  // 72 columns
  letter("xqzyw");  // 6 columns with the mark: ends at 78
  plain("ABCDEF");
  letter("xqzywv");  // 7 columns: does not fit
  EXPECT_EQ(blocks(),
            "sym115@0 sym116@12 sym117@24 sym118@36 sym119@48 sym120@60 text'*xqzyw'@72\n"
            "sym115@0 sym116@12 sym117@24 sym118@36 sym119@48 sym120@60\n"
            "text'*xqzywv'@0\n");
}

TEST_F(BannerTest, BlockHoldingOnlyTextIsStillPrinted) {
  letter("xq");
  line_end();
  syllable("ttom");
  line_end();
  std::vector<Block> pieces = decode_banner(output(), '@');
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(describe(pieces[0]), "text'*xq'@0");
  EXPECT_EQ(pieces[1].text, "\n");
  EXPECT_EQ(describe(pieces[2]), "text'ttom'@0");
  EXPECT_EQ(pieces[3].text, "\n");
}

TEST_F(BannerTest, LineEnds) {
  line_end();  // nothing drawn: just the line feed
  EXPECT_EQ(output(), "\n");

  plain("  ");
  line_end();
  std::string twelve_rows;
  for (int r = 0; r < 12; ++r) twelve_rows += std::string(10, ' ') + "\n";
  EXPECT_EQ(output(), "\n" + twelve_rows + "\n\n");

  plain("A");
  line_end();
  std::vector<Block> pieces = decode_banner(output(), '@');
  ASSERT_EQ(pieces.size(), 5u);  // "\n", the blanks, "\n", the A, "\n"
  EXPECT_EQ(describe(pieces[3]), "sym115@0");
  EXPECT_EQ(pieces[3].width(), 12);
  EXPECT_EQ(pieces[4].text, "\n");  // with the empty line under the block: two empty lines
}

TEST_F(BannerTest, LineFeedInsideATokenEndsTheBlockAndTheRestIsDrawn) {
  syllable("ka");
  plain("A\nB");
  syllable("ka");  // no gap: the plain token came between
  end_of_input();
  std::vector<Block> pieces = decode_banner(output(), '@');
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(describe(pieces[0]), "syl0@0 sym115@12");
  EXPECT_EQ(pieces[1].text, "\n");
  EXPECT_EQ(describe(pieces[2]), "sym116@0 syl0@12");
}

// The scanner hands a lone symbol, blank or tab over as a token of its kind,
// and ends every line with a line-end token: each draws what the same
// character walked as plain text draws, with the same fit tests, and the line
// end prints the block before its line feed.
TEST_F(BannerTest, SymbolBlankTabAndLineEndTokens) {
  // A symbol of two bytes: the first key of the table that has two.
  const char* wide = nullptr;
  for (int k = 0; SymbolKeyTable[k] != nullptr && wide == nullptr; ++k) {
    if (std::strlen(SymbolKeyTable[k]) == 2) wide = SymbolKeyTable[k];
  }
  ASSERT_NE(wide, nullptr);
  auto drawn = [this](const std::vector<Token>& tokens) {
    OptionState fresh = options;
    std::string text;
    Output to(&text);
    std::string trace_text;
    Output trace_to(&trace_text);
    Banner b(fresh, to, trace_to);
    for (const Token& t : tokens) b.emit(t);
    b.emit(end_of_input_token());
    to.flush();
    trace_to.flush();
    return text + "|" + trace_text;
  };
  struct Case {
    const char* name;
    std::vector<Token> tokens;
    std::string same_as;  // as plain text
    const char* blocks;
  } cases[] = {
      {"symbols", {symbol_token("A"), symbol_token(wide)}, std::string("A") + wide, nullptr},
      {"a blank between",
       {symbol_token("A"), blank_token(), symbol_token("B")},
       "A B",
       "sym115@0 blank5@12 sym116@17\n"},
      {"a tab between",
       {symbol_token("A"), tab_token(), symbol_token("B")},
       "A\tB",
       "sym115@0 blank10@12 sym116@22\n"},
      {"a tab split by the fit test",
       {plain_token("ABCDEF"), tab_token(), symbol_token("A")},
       "ABCDEF\tA",
       "sym115@0 sym116@12 sym117@24 sym118@36 sym119@48 sym120@60 blank5@72\n"
       "blank5@0 sym115@5\n"},
      {"a blank that does not fit",
       {plain_token("ABCDEF "), blank_token(), symbol_token("A")},
       "ABCDEF  A",
       "sym115@0 sym116@12 sym117@24 sym118@36 sym119@48 sym120@60 blank5@72\n"
       "blank5@0 sym115@5\n"},
      {"a line end prints the block, then its line feed",
       {symbol_token("A"), line_end_token(), symbol_token("B")},
       "A\nB",
       nullptr},
      {"a line end alone", {line_end_token()}, "\n", nullptr},
  };
  for (int traced = 0; traced < 2; ++traced) {
    options.debug2 = static_cast<uint8_t>(traced);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (traced ? ", traced" : ""));
      std::string typed = drawn(c.tokens);
      EXPECT_EQ(typed, drawn({plain_token(c.same_as.c_str())}));
      if (c.blocks != nullptr) {
        EXPECT_EQ(describe_banner(typed.substr(0, typed.find('|')), '@'), c.blocks);
      }
    }
  }
  // The line end's block comes before its line feed, and the next block after.
  std::string ends = drawn({symbol_token("A"), line_end_token(), symbol_token("B")});
  std::vector<Block> pieces = decode_banner(ends.substr(0, ends.find('|')), '@');
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(describe(pieces[0]), "sym115@0");
  EXPECT_EQ(pieces[1].text, "\n");
  EXPECT_EQ(describe(pieces[2]), "sym116@0");
}

TEST_F(BannerTest, TabsAreTwoBlanksWithAFitTestBeforeEach) {
  plain("A\tB");
  line_end();
  plain("ABCDEF\t");  // 72 + 5 fits, the second half does not
  plain("A");
  line_end();
  plain("ABCDEF \t");  // 77: not even the first half fits
  plain("A");
  EXPECT_EQ(blocks(),
            "sym115@0 blank10@12 sym116@22\n"
            "sym115@0 sym116@12 sym117@24 sym118@36 sym119@48 sym120@60 blank5@72\n"
            "blank5@0 sym115@5\n"
            "sym115@0 sym116@12 sym117@24 sym118@36 sym119@48 sym120@60 blank5@72\n"
            "blank10@0 sym115@10\n");
}

TEST_F(BannerTest, PassThroughFlushesThePendingBlockFirstAndIsWrittenUnchanged) {
  syllable("han");
  pass_through("//banc=# @\t\xA1 [raw]");
  pass_through("\n");
  syllable("keul");
  end_of_input();
  std::vector<Block> pieces = decode_banner(output(), '@');
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(describe(pieces[0]), "syl2210@0");
  EXPECT_EQ(pieces[1].text, "//banc=# @\t\xA1 [raw]\n");
  EXPECT_EQ(describe(pieces[2]), "syl152@0");  // a new block, no gap
  EXPECT_EQ(trace(), "");                      // pass-through is not traced
}

TEST_F(BannerTest, EndOfInputFlushesOnceAndOnlyWhatWasDrawn) {
  end_of_input();
  EXPECT_EQ(output(), "");
  syllable("ka");
  end_of_input();
  end_of_input();
  EXPECT_EQ(describe_banner(output(), '@'), "syl0@0\n");
  EXPECT_EQ(output().size(), 13u * 12 + 1);
}

TEST_F(BannerTest, TokenTrace) {
  options.debug2 = 1;
  syllable("han");
  syllable("ttom");  // no syllable of that spelling
  letter("a");       // a letter spelled like a syllable
  letter("k");       // a letter that is not a syllable
  plain("AB");
  plain(" ");
  line_end();
  pass_through("thru");  // neither pass-through text nor the end is traced
  end_of_input();
  EXPECT_EQ(trace(), "<han><#ttom><*a><#k>AB \n");
  // Tracing does not change the drawing.
  EXPECT_EQ(describe_banner(output(), '@'),
            "syl2210@0 text'ttom'@12 jamo30@16 jamo0@28 sym115@40 sym116@52 blank5@64\n");
}

TEST_F(BannerTest, SilentWritesNothingToStandardOutputButStillTraces) {
  options.output_enabled = 0;
  options.debug2 = 1;
  syllable("han");
  plain(" A");
  letter("xq");
  line_end();
  pass_through("thru");
  pass_through("\n");
  end_of_input();
  EXPECT_EQ(output(), "");
  EXPECT_EQ(trace(), "<han> A<#xq>\nthru\n");
  EXPECT_FALSE(banner.canvas().has_content);
}

TEST_F(BannerTest, LongPlainTextMakesTheRowsGrow) {
  // Far wider than the 255 characters a row was once limited to.
  std::string text(1000, '\x01');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = '\xA1';
  text[0] = '\xA1';  // no glyph: the whole token goes to the bottom row
  syllable("ka");
  plain(text.c_str());
  for (const CanvasRow& row : banner.canvas().rows) EXPECT_EQ(row.size, 1000u);
  EXPECT_EQ(banner.canvas().cursor, 1000);
  syllable("ka");
  std::string long_spelling(600, 'q');
  letter(long_spelling.c_str());
  syllable(long_spelling.c_str());
  syllable("ka");
  end_of_input();
  std::vector<Block> printed = decode_banner_blocks(output(), '@');
  ASSERT_EQ(printed.size(), 6u);
  EXPECT_EQ(describe(printed[0]), "syl0@0");
  ASSERT_EQ(printed[1].width(), 1000);
  EXPECT_EQ(printed[1].rows[11], text);
  for (int r = 0; r < 11; ++r) EXPECT_EQ(printed[1].rows[r], std::string(1000, ' '));
  EXPECT_EQ(describe(printed[2]), "syl0@0");
  EXPECT_EQ(printed[3].rows[11], "*" + long_spelling);
  EXPECT_EQ(printed[4].rows[11], long_spelling);
  EXPECT_EQ(describe(printed[5]), "syl0@0");
}

TEST_F(BannerTest, BannerCharacterMayChangeBetweenTokens) {
  options.banner_char = '#';
  plain("A");
  options.banner_char = '@';
  plain("B");
  options.banner_char = '#';
  syllable("ka");
  end_of_input();
  // Mask out one ink character to read the glyphs drawn with the other.
  std::string hashes = output(), ats = output();
  for (char& c : hashes) c = c == '@' ? ' ' : c;
  for (char& c : ats) c = c == '#' ? ' ' : c;
  EXPECT_EQ(describe_banner(hashes, '#'), "sym115@0 blank12@12 syl0@24\n");
  EXPECT_EQ(describe_banner(ats, '@'), "blank12@0 sym116@12 blank12@24\n");
}

TEST_F(BannerTest, GlyphRowsAreDrawnLeftmostBitFirst) {
  // The capital A as the font lays it out, top row first.
  plain("A");
  const char* expected[12] = {
      "            ", "     @@     ", "     @@     ", "    @  @    ",
      "    @  @    ", "    @  @    ", "   @    @   ", "   @@@@@@   ",
      "   @    @   ", "  @      @  ", "  @      @  ", "            ",
  };
  for (int r = 0; r < 12; ++r)
    EXPECT_EQ(banner.canvas().rows[r].text(), expected[r]) << "row " << r;
}

TEST_F(BannerTest, EveryRowEndsAtTheCursorAfterEveryStep) {
  options.banner_width = 42;
  const char* tokens[] = {"han", "A\t", "keul", "\xA1xy", "ka", " ", "\x81\x4C", "ka"};
  for (const char* t : tokens) {
    if (t[0] >= 'a' && t[0] <= 'z') {
      syllable(t);
    } else {
      plain(t);
    }
    for (const CanvasRow& row : banner.canvas().rows) {
      EXPECT_EQ(static_cast<long>(row.size), banner.canvas().cursor) << "after " << t;
    }
  }
}

}  // namespace
}  // namespace muntal
