// End-to-end cases of the classic command line: switches and free words, the
// option keywords on the command line and on inline option lines, their
// parameters, notes and messages, and the debug traces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli_cases.h"
#include "tests/spawn.h"

namespace muntal {
namespace {

// The positions follow from a glyph 12 columns wide. The hyphen only parts two syllables, so keul
// starts at 12 + 1 = 13; a blank between words takes 5 columns, so it starts at 17. An empty word
// between the two leaves two separators, 12 + 10 = 22, while the empty word in front shifts
// nothing. A lone "-" or "//" counts as no free word, which is why standard input is still read in
// that case.
TEST(CliClassic, SwitchesAndFreeWords) {
  // Switches act in the order given: "-?" ends the run with status 0 before "-xyz" is looked at,
  // and the other way round the bad switch ends it with status 1. The classic help is expected on
  // standard error, with nothing on standard output even when free words came first.
  run_cases({
      {"no arguments, no input", {}, "", "", "", 0, true},
      {"one word", {"han-geul"}, "", line_of(kHan + "@0 blank1@12 " + kKeul + "@13"), "", 0},
      {"words joined with one blank",
       {"han", "geul"},
       "",
       line_of(kHan + "@0 blank5@12 " + kKeul + "@17"),
       "",
       0},
      {"an empty word adds only its separator",
       {"", "han", "", "geul"},
       "",
       line_of(kHan + "@0 blank10@12 " + kKeul + "@22"),
       "",
       0},
      {"free words leave standard input unread", {"han"}, "geul\n", line_of(kHan + "@0"), "", 0},
      {"a lone - or // is an empty switch", {"-", "//"}, "han\n", line_of(kHan + "@0"), "", 0},
      {"switches after free words apply too",
       {"han", "-banc=#"},
       "",
       line_of(kHan + "@0"),
       "",
       0,
       false,
       '#'},
      {"the later switch wins",
       {"-banc=#", "//banc=%", "han"},
       "",
       line_of(kHan + "@0"),
       "",
       0,
       false,
       '%'},
      {"help after free words draws nothing", {"han", "-?"}, "", "", help_text(), 0, true},
      {"help ends before later switches", {"//?", "-xyz"}, "", "", help_text(), 0, true},
      {"a bad switch ends before the help",
       {"-xyz", "-?"},
       "",
       "",
       "unknown or illegal option \"xyz\"\n",
       1,
       true},
      {"switch text is reported without //",
       {"//Silent"},
       "",
       "",
       "unknown or illegal option \"Silent\"\n",
       1,
       true},
  });
}

TEST(CliClassic, SingleSlashWordIsDrawn) {
  // "/x" is text: its characters come out as symbol glyphs and text, never as
  // an option, and the word after it is still drawn.
  ProcessResult r = run_muntal({"/x", "han"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string drawn = render(r.out);
  // Only the glyph of the second word is looked for. How the slash and the "x" are drawn is left
  // open, so a change to the symbol glyphs does not disturb this test.
  EXPECT_NE(drawn.find(kHan), std::string::npos) << drawn;
}

// Keywords are compared without regard to case, but a parameter keeps the case it was typed in:
// "-banc=X" must draw with a capital X, and the decoder is given that ink, so a folded "x" would
// not be found. "silent" and "debug" are matched exactly as written. As an inline line "//silent"
// is just an unknown option, dropped without a message, and the "han" after it is still drawn.
TEST(CliClassic, CaseFolding) {
  run_cases({
      {"keywords fold", {"-BANC=#"}, "han\n", line_of(kHan + "@0"), "", 0, false, '#'},
      {"the parameter does not fold",
       {"-banc=X"},
       "han\n",
       line_of(kHan + "@0"),
       "",
       0,
       false,
       'X'},
      {"inline keywords fold", {}, "//BaNc=#\nhan\n", line_of(kHan + "@0"), "", 0, false, '#'},
      {"capoff in capitals", {"-CAPOFF"}, "SA\n", line_of(kSa + "@0"), "", 0},
      {"silent only in small letters",
       {"-SILENT"},
       "",
       "",
       "unknown or illegal option \"SILENT\"\n",
       1,
       true},
      {"debug only in small letters",
       {"-Debug1"},
       "",
       "",
       "unknown or illegal option \"Debug1\"\n",
       1,
       true},
      {"silent draws nothing", {"-silent"}, "han\n", "", "", 0, true},
      {"silent is not an inline option", {}, "//silent\nhan\n", line_of(kHan + "@0"), "", 0},
  });
}

// What becomes of option lines in the output depends on a mode set by other option lines. By
// default all are dropped. After "//optthru" they are copied, that line and unknown ones included.
// After "//optdft" that line and certain keywords, here capoff and q, are dropped while kw, banw
// and unknown ones are copied. "//optrm" goes back to dropping, beginning with itself. The mode
// can only be changed inline: "-optthru" as a switch is accepted but leaves "//kw" dropped.
TEST(CliClassic, OptionLines) {
  const std::string han = line_of(kHan + "@0");
  // Copied lines that follow each other come out of the decoder as one piece of text, hence a
  // single "> " for two lines. In the flush case the piece begins with \n because the line feed
  // ending the drawn line comes before the copied "//kw"; text copied ahead of the pending banner
  // would change this order.
  run_cases({
      {"blanks and tabs before //", {}, " \t //banc=#\nhan\n", han, "", 0, false, '#'},
      {"a blank after // makes an unknown option, dropped", {}, "// banc=#\nhan\n", han, "", 0},
      {"unknown option passed through in mode 2",
       {},
       "//optthru\n// banc=#\nhan\n",
       "> //optthru\\n// banc=#\\n\n" + han,
       "",
       0},
      {"unknown option passed through in mode 1",
       {},
       "//optdft\n// banc=#\n",
       "> // banc=#\\n\n",
       "",
       0},
      {"a single slash is an ordinary line", {"-notra"}, "/banc=#\n", "/banc=#\n", "", 0, true},
      {"mode 0 drops every option line", {}, "//kw\n//capoff\n//optrm\n", "", "", 0, true},
      {"optthru on the command line has no effect", {"-optthru"}, "//kw\n", "", "", 0, true},
      {"optthru passes itself through",
       {},
       "//optthru\n  //kw\n//capoff\n",
       "//optthru\n  //kw\n//capoff\n",
       "",
       0,
       true},
      {"optrm drops itself", {}, "//optthru\n//optrm\n//kw\n", "//optthru\n", "", 0, true},
      {"optdft drops itself and listed keywords",
       {},
       "//optdft\n//capoff\n//q\n//kw\n//banw=80\n//optthru\n",
       "//kw\n//banw=80\n//optthru\n",
       "",
       0,
       true},
      {"passing through flushes the banner first",
       {},
       "//optthru\nhan\n//kw\nhan\n",
       "> //optthru\\n\n" + kHan + "@0\n> \\n//kw\\n\n" + han,
       "",
       0},
      {"inline kw then jh is no error", {}, "//kw\n//jh\nhan\n", han, "", 0},
  });
}

// "notra" stops the drawing, not the reading of option lines: "//trans" must still be seen to turn
// drawing on again, and a bad "//banw=13" is still an error with status 1. Free words are copied
// the way they would be drawn, joined with one blank.
TEST(CliClassic, TransliterateSwitchesPerLine) {
  run_cases({
      {"notra lines are copied",
       {},
       "han\n//notra\nhan\n//trans\nhan\n",
       kHan + "@0\n> \\nhan\\n\n" + line_of(kHan + "@0"),
       "",
       0},
      {"notrans on the command line copies the free words",
       {"-notrans", "han", "geul"},
       "",
       "han geul\n",
       "",
       0,
       true},
      {"option lines are still applied and dropped under notra",
       {"-notra"},
       "//banw=13\n",
       "",
       "//banw[=]13 illegal. min 14 .. max 256\n",
       1,
       true},
  });
}

// With "=" the very next character is the parameter, even a blank, so "banc= x" draws with blanks.
// Without "=" the blank only separates, and "banc x" draws with x. "delim" alone is complete and
// means the blank, while "banc" and "nath" without a character are unknown options. A delimiter
// parts syllables without being drawn, so the gap in "han geul" shrinks from 5 columns to 1.
TEST(CliClassic, CharacterParameters) {
  // Dots drawn as blanks cannot be told from the background, so this case compares exact bytes: 12
  // rows of 12 blanks, then two more line feeds.
  const std::string blank_glyph_rows = [] {
    std::string rows;
    for (int r = 0; r < 12; ++r) rows += std::string(12, ' ') + "\n";
    return rows + "\n\n";
  }();
  run_cases({
      {"banc= and a blank draws with blanks",
       {},
       "//banc= x\nhan\n",
       blank_glyph_rows,
       "",
       0,
       true},
      {"banc, a blank and a letter draws with the letter",
       {},
       "//banc x\nhan\n",
       line_of(kHan + "@0"),
       "",
       0,
       false,
       'x'},
      {"banc= alone is no option",
       {"-banc="},
       "",
       "",
       "unknown or illegal option \"banc=\"\n",
       1,
       true},
      {"banc alone is no option",
       {"-banc"},
       "",
       "",
       "unknown or illegal option \"banc\"\n",
       1,
       true},
      {"delim alone makes the blank the delimiter",
       {"-delim"},
       "han geul\n",
       line_of(kHan + "@0 blank1@12 " + kKeul + "@13"),
       "",
       0},
      {"delim= and a character",
       {"-delim=/"},
       "han/geul\n",
       line_of(kHan + "@0 blank1@12 " + kKeul + "@13"),
       "",
       0},
      {"nath alone is no option",
       {"-nath"},
       "",
       "",
       "unknown or illegal option \"nath\"\n",
       1,
       true},
      {"nath= alone is no option",
       {"//nath="},
       "",
       "",
       "unknown or illegal option \"nath=\"\n",
       1,
       true},
  });
}

// "-nath=#" moves the mark instead of adding a second one: "#k" must give what "*k" gives by
// default, and "*k" must then give something else. Without the last check a program that accepted
// both marks would pass.
TEST(CliClassic, NathMarksStandAloneLetters) {
  ProcessResult mark = run_muntal({"-nath=#"}, "#k\n");
  ProcessResult star = run_muntal({}, "*k\n");
  EXPECT_EQ(mark.status, 0);
  EXPECT_EQ(mark.out, star.out);  // the same stand-alone letter
  ProcessResult old_mark = run_muntal({"-nath=#"}, "*k\n");
  EXPECT_NE(old_mark.out, star.out);
}

// Six glyphs and five gaps take 6 * 12 + 5 = 77 columns, and a seventh would need 90, more than
// the default 80, so it opens a new block. At the least width, 14, two glyphs would need 25
// columns, so each gets its own block.
TEST(CliClassic, BannerWidth) {
  const std::string width_error = " illegal. min 14 .. max 256\n";
  // Syllables drawn one after the other have a one-column gap between them.
  const std::string six = kHan + "@0 blank1@12 " + kHan + "@13 blank1@25 " + kHan +
                          "@26 blank1@38 " + kHan + "@39 blank1@51 " + kHan + "@52 blank1@64 " +
                          kHan + "@65";
  // A missing number reads as 0 and fails the range check, but "banw" with nothing after it is no
  // option at all. 4294967376 is 2^32 + 80: cut to 32 bits it would become the valid width 80 and
  // the mistake would go unnoticed, so the message must show the clamped 2147483647. An inline
  // error keeps what was drawn before it, and "geul" after it is not drawn.
  run_cases({
      {"six syllables fill 80 columns, the seventh wraps",
       {},
       "hanhanhanhanhanhanhan\n",
       six + "\n" + line_of(kHan + "@0"),
       "",
       0},
      {"width 14: one glyph to a block",
       {"-banw=14"},
       "hanhan\n",
       kHan + "@0\n" + line_of(kHan + "@0"),
       "",
       0},
      {"width 256", {"-banw256"}, "han\n", line_of(kHan + "@0"), "", 0},
      {"width 13", {"-banw=13"}, "", "", "//banw[=]13" + width_error, 1, true},
      {"width 257", {"-banw = 257"}, "", "", "//banw[=]257" + width_error, 1, true},
      {"banw= and nothing", {"-banw="}, "", "", "//banw[=]0" + width_error, 1, true},
      {"banw and no digit", {"-banwx"}, "", "", "//banw[=]0" + width_error, 1, true},
      {"banw alone is no option",
       {"-banw"},
       "",
       "",
       "unknown or illegal option \"banw\"\n",
       1,
       true},
      {"an int overflow is clamped, not wrapped",
       {"-banw=4294967376"},
       "",
       "",
       "//banw[=]2147483647" + width_error,
       1,
       true},
      {"a negative overflow is clamped",
       {"-banw=-99999999999999"},
       "",
       "",
       "//banw[=]-2147483648" + width_error,
       1,
       true},
      {"inline width error after a drawn line",
       {},
       "han\n//banw=300\ngeul\n",
       line_of(kHan + "@0"),
       "//banw[=]300" + width_error,
       1},
  });
}

TEST(CliClassic, WordParameters) {
  // The two lengths lie on either side of the limit: 19 characters are accepted, 20 are not.
  const std::string w19(19, 'm'), w20(20, 'm');
  run_cases({
      {"19 characters are accepted", {"-ymoff=" + w19}, "han\n", line_of(kHan + "@0"), "", 0},
      {"20 characters are fatal, line 0 on the command line",
       {"-ymoff=" + w20},
       "han\n",
       "",
       "line #00000, parameter too long: \"//opt ymoff " + w20 + ".. \"\n",
       1,
       true},
      {"20 characters inline report the line",
       {},
       "han\n\n//kson = " + w20 + " x\n",
       kHan + "@0\n> \\n\\n\n",
       "line #00003, parameter too long: \"//opt kson  " + w20 + " x.. \"\n",
       1},
      {"debug3 echoes the word",
       {"-debug3", "-ymon=<<"},
       "",
       "",
       "debug3: //opt ymon: <<\n",
       0,
       true},
  });
}

TEST(CliClassic, NewMarkersLeaveTheOldOnesPlain) {
  // With "<<" and ">>" as markers, "[" is no marker any more and "han"
  // between the new markers is plain text, not a syllable.
  ProcessResult literal = run_muntal({"-ymoff=<<", "-ymon=>>"}, "<<han>>han\n");
  EXPECT_EQ(literal.status, 0);
  std::string drawn = render(literal.out);
  // The first and the last place found are the same only if the glyph occurs once or not at all;
  // the next check rules out the second.
  EXPECT_EQ(drawn.find(kHan), drawn.rfind(kHan)) << drawn;  // only the second one
  EXPECT_NE(drawn.find(kHan), std::string::npos) << drawn;
}

// Switches that depend on each other are settled after the whole command line is read, so "-q"
// silences the notes whether it comes before or after "-an" or "-kh". Giving "-kw" yourself leaves
// nothing to note. "-kw" with "-jh" is fatal before any input is drawn. Inline lines skip this
// step, so "//an" says nothing.
TEST(CliClassic, ReconciliationNotes) {
  const std::string kw_note = "ZOVE/ZERI: //kw is auto-set for //an\n";
  // The blank before the line feed belongs to the message and is compared byte for byte; the kw
  // note has none.
  const std::string jh_note = "ZOVE/ZERI: //jh is auto-set for //kh \n";
  run_cases({
      {"an", {"-an"}, "", "", kw_note, 0, true},
      {"kh, with the blank before the newline", {"-kh"}, "", "", jh_note, 0, true},
      {"an and kh: only the kw note", {"-kh", "-an"}, "", "", kw_note, 0, true},
      {"q after an silences", {"-an", "-q"}, "", "", "", 0, true},
      {"anything beginning with q is q", {"//Quiet", "-kh"}, "", "", "", 0, true},
      {"kw given: no note", {"-an", "-kw"}, "", "", "", 0, true},
      {"kw and jh",
       {"-kw", "-jh"},
       "han\n",
       "",
       "ZOVE/ZERI: cannot accept both //kw AND //jh\n",
       1,
       true},
      {"inline an is never reconciled", {}, "//an\n", "", "", 0, true},
  });
}

// A last line without a line feed still counts and is written with one, so "a\nb\nc" gives 3. Free
// words are not input lines and leave the total at 0. Level 4 is accepted and 6 is not. 4294967297
// is 2^32 + 1 and must be refused, not cut to a valid level 1. The message shows one "-" even when
// the switch was typed with "//".
TEST(CliClassic, DebugSwitches) {
  run_cases({
      {"total with empty input", {"-debug1"}, "", "", "total #00000 lines\n", 0, true},
      {"total counts lines",
       {"-debug1", "-notra"},
       "a\nb\nc",
       "a\nb\nc\n",
       "total #00003 lines\n",
       0,
       true},
      {"total is 0 for free words",
       {"-debug1", "-notra", "a"},
       "x\ny\n",
       "a\n",
       "total #00000 lines\n",
       0,
       true},
      {"debug without a level", {"-debug"}, "", "", "-debug opt out of range\n", 1, true},
      {"debug 6 written with //", {"//debug6"}, "", "", "-debug6 opt out of range\n", 1, true},
      {"debug level overflow",
       {"-debug4294967297"},
       "",
       "",
       "-debug4294967297 opt out of range\n",
       1,
       true},
      {"debug4 does nothing", {"-debug4", "-notra"}, "a\n", "a\n", "", 0, true},
  });
}

// Control bytes of text echoed in a message are written as octal escapes;
// tabs and every other byte stay.
TEST(CliClassic, EchoedControlBytesAreEscaped) {
  // An ESC byte must come out as the four characters \033 and DEL as \177, so a terminal showing
  // the message does not act on them; the tab and the byte E9 pass unchanged. The carriage return
  // that ends the option line does not appear in the echo. The last case has a message that quotes
  // no input, so nothing in it is escaped although the line is full of ESC bytes.
  run_cases({
      {"unknown option",
       {"-x\x1b[2J\x7f\t\xe9"},
       "",
       "",
       "unknown or illegal option \"x\\033[2J\\177\t\xe9\"\n",
       1,
       true},
      {"debug level", {"-debug\x01"}, "", "", "-debug\\001 opt out of range\n", 1, true},
      {"parameter too long on an option line",
       {},
       "//ymon=\x1b]0;" + std::string(20, 'z') + "\r\n",
       "",
       "line #00001, parameter too long: \"//opt ymon \\033]0;" + std::string(20, 'z') + ".. \"\n",
       1,
       true},
      {"debug3 echo",
       {"-debug3", "-ymon=<\x1b>"},
       "",
       "",
       "debug3: //opt ymon: <\\033>\n",
       0,
       true},
      {"messages about ordinary input are unchanged",
       {},
       std::string(7998, '\x1b') + "\n",
       "",
       "line #1 too long\n",
       1,
       true},
  });
}

}  // namespace
}  // namespace muntal
