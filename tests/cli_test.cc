// End-to-end cases: the muntal binary with arguments and standard input, its
// standard output (decoded into glyphs where it is a banner), standard error
// and exit status.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "banner/testing/banner_decode.h"
#include "driver/diagnostics.h"
#include "driver/long_options.h"
#include "tests/spawn.h"

namespace muntal {
namespace {

// Syllable glyphs by their index among the 2350 (KS X 1001 order).
const std::string kHan = "syl2210";  // han
// The cases type this syllable as "geul", and it is this glyph that the decoder reports for it.
const std::string kKeul = "syl152";  // keul
const std::string kA = "syl1353";    // a
const std::string kSa = "syl1104";   // sa

// Standard output as one line per piece: a banner block as `describe` gives
// it, text between blocks as "> " and the text with line ends shown as \n.
std::string render(const std::string& out, char ink = '@') {
  // Turns raw output into text that a failed comparison can show. The drawn line "han" becomes
  // "syl2210@0", a newline, and then "> \n" with the backslash and the n written out, which is the
  // shape that line_of builds for the expected side.
  std::string r;
  for (const Block& block : decode_banner(out, ink)) {
    if (block.is_banner()) {
      r += describe(block) + "\n";
      continue;
    }
    r += "> ";
    // The unsigned type matters: as a negative number a byte such as 0xE9 would be widened by
    // "%02X" to FFFFFFE9 and cut off by the small buffer.
    for (unsigned char c : block.text) {
      if (c == '\n') {
        r += "\\n";
      } else if (c < 0x20 || c >= 0x7F) {
        // A backslash, an x, two digits and the closing NUL make five bytes, so eight are enough.
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        r += hex;
      } else {
        r += static_cast<char>(c);
      }
    }
    r += "\n";
  }
  return r;
}

// One drawn line of syllable glyphs: the block and the line end's line feed.
std::string line_of(const std::string& items) {
  // A text line that wraps gives several blocks with no text between them and one line feed after
  // the last. That is why the wrapped cases write the earlier blocks as `kHan + "@0\n"` and use
  // this function for the final block.
  return items + "\n> \\n\n";
}

// The line that ends every message about a long option.
const std::string kTryHelp = "Try 'muntal --help' for more information.\n";

// Built from the program's own lines, so the cases test when and where the help is printed and do
// not pin its wording.
std::string help_text() {
  std::string text;
  for (const char* line : help_lines) text += line;
  return text;
}

// The tables fill this struct by position, so a field added in the middle would shift every row. A
// case that sets `ink` has to write out `exact_out` before it, as in `0, false, '#'`.
struct CliCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string out;  // render() of standard output; exact bytes when `exact_out`
  // Compared byte for byte, so an empty string demands that nothing at all was written to standard
  // error.
  std::string err;
  int status;
  bool exact_out = false;
  char ink = '@';
};

// The checks do not stop at a failure: one run reports every mismatch of a case and goes on to the
// next, with the trace naming the case at fault.
void run_cases(const std::vector<CliCase>& cases) {
  for (const CliCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessResult r = run_muntal(c.args, c.input);
    EXPECT_EQ(r.signal, 0);
    // Exact bytes are for copied lines, messages and empty output. Banners go through the decoder,
    // which has to be told the ink they were drawn with or it would not recognise the glyphs.
    if (c.exact_out) {
      EXPECT_EQ(r.out, c.out);
    } else {
      EXPECT_EQ(render(r.out, c.ink), c.out);
    }
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

// Free words are joined into one text and drawn in place of standard input. Switches apply
// wherever they stand, but they are handled from left to right: help ends the run before a later
// bad switch is seen, and a bad switch ends it before a later help.
TEST(Cli, SwitchesAndFreeWords) {
  // A blank between words is 5 columns wide, while the gap within "han-geul" is 1. With the words
  // "", "han", "" and "geul" the first syllable still stands at column 0, and two separators
  // follow it: 2 x 5 = 10 blanks from column 12, so the next syllable starts at 22.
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

TEST(Cli, SingleSlashWordIsDrawn) {
  // "/x" is text: its characters come out as symbol glyphs and text, never as
  // an option, and the word after it is still drawn.
  ProcessResult r = run_muntal({"/x", "han"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string drawn = render(r.out);
  // Looks for the syllable anywhere in the output, because the glyphs chosen for "/x" are not part
  // of what this test pins down.
  EXPECT_NE(drawn.find(kHan), std::string::npos) << drawn;
}

// Capitals are accepted in most keywords, but "silent" and "debug" have to be typed in small
// letters. The parameter keeps its case: "-banc=X" has to draw with a capital X, and the decoder
// is given that ink.
TEST(Cli, CaseFolding) {
  // "silent" belongs to the command line. As an option line it is an unknown keyword and is
  // dropped, so the "han" after it is still drawn.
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

// The three modes decide what happens to an option line after it has been read. Mode 0, the one at
// the start, drops them all. Mode 1, set by //optdft, drops a listed set such as //capoff and //q
// and copies the rest. Mode 2, set by //optthru, copies all of them, unknown ones included.
TEST(Cli, OptionLines) {
  const std::string han = line_of(kHan + "@0");
  // A mode line is judged by the mode it has just set. So //optthru appears in the output even
  // when it comes after //optdft, and //optrm disappears even though mode 2 was in force before
  // it. Copied lines keep their place: a banner still being gathered is written first, which is
  // why "\n//kw\n" stands between the two blocks.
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

TEST(Cli, TransliterateSwitchesPerLine) {
  // The switch works from one line to the next: the first and third "han" are drawn and the middle
  // one is copied. Under -notra option lines are still obeyed, so a bad width there remains fatal.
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

TEST(Cli, CharacterParameters) {
  // The expected bytes for a syllable drawn in blanks: 12 rows of 12 blanks, the empty line under
  // the block and the line feed of the text line. The decoder cannot see such a glyph, so the case
  // compares exact bytes, which also shows that trailing blanks are not trimmed.
  const std::string blank_glyph_rows = [] {
    std::string rows;
    for (int r = 0; r < 12; ++r) rows += std::string(12, ' ') + "\n";
    return rows + "\n\n";
  }();
  // After "=" the very next character is the parameter, even a blank, so "//banc= x" draws with
  // blanks. Without "=" the blank separates, and "//banc x" draws with x. With the blank as
  // delimiter, "han geul" gets the 1-column gap of "han-geul" instead of the 5 columns of a word
  // space.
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

// Compares runs with each other instead of naming a glyph: "#k" under the new mark has to give
// what "*k" gives by default.
TEST(Cli, NathMarksStandAloneLetters) {
  ProcessResult mark = run_muntal({"-nath=#"}, "#k\n");
  ProcessResult star = run_muntal({}, "*k\n");
  EXPECT_EQ(mark.status, 0);
  EXPECT_EQ(mark.out, star.out);  // the same stand-alone letter
  ProcessResult old_mark = run_muntal({"-nath=#"}, "*k\n");
  // Setting a new mark takes the old one away, so "*" is ordinary text in this run and the output
  // has to differ.
  EXPECT_NE(old_mark.out, star.out);
}

TEST(Cli, BannerWidth) {
  // The message repeats the number as the program understood it, not as it was typed, so each case
  // puts its number in front of this tail.
  const std::string width_error = " illegal. min 14 .. max 256\n";
  // Syllables drawn one after the other have a one-column gap between them.
  const std::string six = kHan + "@0 blank1@12 " + kHan + "@13 blank1@25 " + kHan +
                          "@26 blank1@38 " + kHan + "@39 blank1@51 " + kHan + "@52 blank1@64 " +
                          kHan + "@65";
  // Six syllables take 6 x 12 + 5 = 77 of the 80 columns, and a seventh would need 90. The
  // overflow case is 2^32 + 80: wrapped to 32 bits it would become 80, a legal width, and pass
  // unnoticed. Clamped, it is reported as the largest int. A missing number counts as 0 and is
  // refused by the same range check.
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

// A word parameter may have up to 19 characters. A longer one is fatal and the message gives the
// line number, which is 0 for the command line.
TEST(Cli, WordParameters) {
  const std::string w19(19, 'm'), w20(20, 'm');
  // The message echoes everything after the "=", so the inline case shows two blanks after "kson"
  // and the trailing " x". Its line number is 3 because the empty line counts too, and that empty
  // line also accounts for the second line feed in the output.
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

TEST(Cli, NewMarkersLeaveTheOldOnesPlain) {
  // With "<<" and ">>" as markers, "[" is no marker any more and "han"
  // between the new markers is plain text, not a syllable.
  ProcessResult literal = run_muntal({"-ymoff=<<", "-ymon=>>"}, "<<han>>han\n");
  EXPECT_EQ(literal.status, 0);
  std::string drawn = render(literal.out);
  // Equal first and last positions mean at most one match, but they are also equal when there is
  // none at all. The next check rules that out, so the two together say exactly one.
  EXPECT_EQ(drawn.find(kHan), drawn.rfind(kHan)) << drawn;  // only the second one
  EXPECT_NE(drawn.find(kHan), std::string::npos) << drawn;
}

// The switches are reconciled once the whole command line has been read, which is why a quiet
// switch silences the note whether it comes before or after -an or -kh. A note is not an error and
// the status stays 0. Asking for both kw and jh outright is a contradiction, and it ends the run
// before anything is drawn.
TEST(Cli, ReconciliationNotes) {
  const std::string kw_note = "ZOVE/ZERI: //kw is auto-set for //an\n";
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

// Level 1 reports the number of lines read from standard input. A last line without a newline
// counts, and free words count as 0 because the input is not read. The total goes to standard
// error, so the output stays as it would be without the switch.
TEST(Cli, DebugSwitches) {
  // The overflow level is 2^32 + 1, which a 32-bit wrap would turn into the valid level 1. The
  // message shows the digits as typed, and it begins with "-debug" even when the switch was
  // written with "//".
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

// Every line that is copied ends in a line feed, including a last one that had none. The 0x1A case
// shows the same: the "b" before the mark is kept as a line, and nothing after the mark is read.
TEST(Cli, InputStream) {
  // Strings with a NUL are built with an explicit length, since the plain constructor would stop
  // at the NUL. The literal with \x1a is split in two because the "c" after it is a hex digit and
  // would otherwise be read as part of the escape.
  run_cases({
      {"CR LF is one newline", {"-notra"}, "han\r\ngeul\r\n", "han\ngeul\n", "", 0, true},
      {"a lone CR is a character", {"-notra"}, "a\rb\r", "a\rb\r\n", "", 0, true},
      {"0x1A ends the input",
       {"-notra"},
       "a\nb\x1a"
       "c\nd\n",
       "a\nb\n",
       "",
       0,
       true},
      {"a last line without newline", {}, "han", line_of(kHan + "@0"), "", 0},
      {"CR LF lines are drawn", {}, "han\r\n", line_of(kHan + "@0"), "", 0},
      {"an empty line gives a line feed", {}, "\n\n", "\n\n", "", 0, true},
      {"a NUL is copied like any other byte",
       {"-notra"},
       std::string("ab\0cd\nef\n", 9),
       std::string("ab\0cd\nef\n", 9),
       "",
       0,
       true},
      {"a NUL first is a line of its own, not the end",
       {"-debug1", "-notra"},
       std::string("\0xy\nhan\n", 8),
       std::string("\0xy\nhan\n", 8),
       "total #00002 lines\n",
       0,
       true},
  });
}

// The limit is 7998 characters with the newline counted: 7997 and a newline fit, as do 7998
// without one. CR LF counts as a single newline, so it does not lower the limit. After a line that
// is too long the run ends, and "more" does not appear.
TEST(Cli, LineLengthLimits) {
  const std::string a7997(7997, 'a'), a7998(7998, 'a'), a7999(7999, 'a');
  run_cases({
      {"7997 and a newline", {"-notra"}, a7997 + "\n", a7997 + "\n", "", 0, true},
      {"7998 and a newline",
       {"-notra"},
       "x\n" + a7998 + "\nmore\n",
       "x\n",
       "line #2 too long\n",
       1,
       true},
      {"7998 without a newline", {"-notra"}, a7998, a7998 + "\n", "", 0, true},
      {"7999 without a newline", {"-notra"}, a7999, "", "line #1 too long\n", 1, true},
      {"7997 and CR LF", {"-notra"}, a7997 + "\r\n", a7997 + "\n", "", 0, true},
      {"7998 and CR LF", {"-notra"}, a7998 + "\r\n", "", "line #1 too long\n", 1, true},
  });
}

TEST(Cli, LongestLineIsDrawn) {
  // 7997 syllables "a": 1333 full blocks of six and one of five.
  ProcessResult r = run_muntal({}, std::string(7997, 'a') + "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::vector<Block> blocks = decode_banner_blocks(r.out, '@');
  // 7997 is 1332 x 6 + 5, so the last of the 1333 blocks holds five syllables. The assertion stops
  // the test before back() could be called on an empty vector.
  ASSERT_EQ(blocks.size(), 1333u);
  EXPECT_EQ(describe(blocks.back()), kA + "@0 blank1@12 " + kA + "@13 blank1@25 " + kA +
                                         "@26 blank1@38 " + kA + "@39 blank1@51 " + kA + "@52");
}

TEST(Cli, FatalErrorKeepsEarlierBanners) {
  // What was drawn before the failing line has to reach standard output although the run ends with
  // status 1. An option line that fails is not copied either, even under //optthru: its parameter
  // is checked before the line would be passed on.
  run_cases({
      {"too long after drawn lines",
       {},
       "han\ngeul\n" + std::string(9000, 'a') + "\n",
       line_of(kHan + "@0") + line_of(kKeul + "@0"),
       "line #3 too long\n",
       1},
      {"nothing of the failing option line",
       {},
       "//optthru\nhan\n//ymon=" + std::string(25, 'x') + "\n",
       "> //optthru\\n\n" + line_of(kHan + "@0"),
       "line #00003, parameter too long: \"//opt ymon " + std::string(25, 'x') + ".. \"\n",
       1},
  });
}

// The joined text may have 7999 characters, separators included: 3999 + 1 + 3999 fits, while 4000
// + 1 + 3999 is one too many. The length is checked before drawing starts, so an earlier word that
// would fit on its own is not drawn.
TEST(Cli, CommandTextLimit) {
  const std::string w7999(7999, 'b'), w8000(8000, 'b');
  const std::string w3999(3999, 'c'), w4000(4000, 'c');
  run_cases({
      {"7999 characters fit", {"-notra", w7999}, "", w7999 + "\n", "", 0, true},
      {"two words of 7999 with the blank fit",
       {"-notra", w3999, w3999},
       "",
       w3999 + " " + w3999 + "\n",
       "",
       0,
       true},
      {"8000 characters are refused",
       {"-notra", w8000},
       "",
       "",
       "command text too long\n",
       1,
       true},
      {"the separator counts", {w4000, w3999}, "", "", "command text too long\n", 1, true},
      {"nothing drawn of earlier words",
       {"han", w8000},
       "",
       "",
       "command text too long\n",
       1,
       true},
  });
}

TEST(Cli, LineNumbersPastSixteenBits) {
  // 40000 empty lines, then a bad option line: its number is printed whole.
  std::string input(40000, '\n');
  // 40001 does not fit into a signed 16-bit number, and the 70000 used below does not fit into an
  // unsigned one either: it would come out as 4464. Twenty characters are one more than a word
  // parameter may have, which makes this line fatal.
  input += "//ymon=" + std::string(20, 'z') + "\n";
  ProcessResult r = run_muntal({"-silent"}, input);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "line #40001, parameter too long: \"//opt ymon " + std::string(20, 'z') + ".. \"\n");

  ProcessResult total = run_muntal({"-debug1", "-silent"}, std::string(70000, '\n'));
  EXPECT_EQ(total.status, 0);
  EXPECT_EQ(total.err, "total #70000 lines\n");

  // Checks the other message that carries a line number. This one is printed without padding
  // zeros.
  std::string long_input(70000, '\n');
  long_input += std::string(8000, 'y') + "\n";
  ProcessResult too_long = run_muntal({"-silent"}, long_input);
  EXPECT_EQ(too_long.status, 1);
  EXPECT_EQ(too_long.err, "line #70001 too long\n");
}

TEST(Cli, WriteErrorOnStandardOutput) {
  SpawnOptions full;
  // Writes to the full device fail with "No space left on device", so the error appears as soon as
  // output is really written.
  full.stdout_mode = StdoutMode::kDevFull;
  ProcessResult r = run_muntal({"han"}, "", full);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "muntal: write error: No space left on device\n");

  // Also when the output is only flushed after a fatal error: the output
  // goes first, and its write error is then the one message.
  ProcessResult after_fatal = run_muntal({}, "han\n//banw=1\n", full);
  EXPECT_EQ(after_fatal.status, 1);
  EXPECT_EQ(after_fatal.err, "muntal: write error: No space left on device\n");

  // Nothing written, nothing to fail.
  ProcessResult silent = run_muntal({"-silent", "han"}, "", full);
  // A run without output must not fail on account of a device it did not write to.
  EXPECT_EQ(silent.status, 0);
  EXPECT_EQ(silent.err, "");
}

// A reader that stops early, as in a pipe to head, is a normal way for a filter to end. The
// default is therefore death by SIGPIPE without a message.
TEST(Cli, ClosedPipeEndsQuietly) {
  SpawnOptions early;
  early.stdout_mode = StdoutMode::kCloseEarly;
  early.keep_bytes = 100;
  std::string input;
  // This makes 320,000 bytes of text and far more of banner, too much for a pipe to hold, so the
  // program is still writing when the reader has closed its end after 100 bytes.
  for (int i = 0; i < 20000; ++i) input += "hangeul hangeul\n";
  ProcessResult r = run_muntal({}, input, early);
  EXPECT_EQ(r.err, "");
  // Killed by SIGPIPE as a filter should be.
  EXPECT_EQ(r.signal, SIGPIPE);

  // With SIGPIPE ignored the write fails, and says so.
  early.ignore_sigpipe = true;
  // The same input and reader as before. With the signal ignored, the failed write comes back as
  // an error that the program has to report itself.
  ProcessResult ignored = run_muntal({}, input, early);
  EXPECT_EQ(ignored.signal, 0);
  EXPECT_EQ(ignored.status, 1);
  EXPECT_EQ(ignored.err, "muntal: write error: Broken pipe\n");
}

// A message that cannot be written must not change the result: the note and the help still end
// with 0, the bad switch with 1, and the banner is complete.
TEST(Cli, WriteErrorsOnStandardErrorAreIgnored) {
  SpawnOptions full_err;
  full_err.stderr_dev_full = true;
  ProcessResult note = run_muntal({"-an", "han"}, "", full_err);
  EXPECT_EQ(note.status, 0);
  EXPECT_EQ(render(note.out), line_of(kHan + "@0"));
  ProcessResult help = run_muntal({"-?"}, "", full_err);
  EXPECT_EQ(help.status, 0);
  ProcessResult fatal = run_muntal({"-xyz"}, "", full_err);
  EXPECT_EQ(fatal.status, 1);
}

// Lets the program's own help writer fill a string, so the test compares where the help appears
// and does not copy its text. The flush has to come before the return, so that nothing still held
// in `out` is missing from the result.
std::string long_help_text() {
  std::string text;
  Output out(&text);
  write_long_help(out);
  out.flush();
  return text;
}

// A value may follow "=" or be the next word, and "-w" also takes it joined on. A bad long option
// stops the run before anything is drawn, even if it comes after the words, because all arguments
// are read first.
TEST(Cli, LongOptions) {
  const std::string width_error = " illegal. min 14 .. max 256\n";
  // At width 14 there is room for one 12-column syllable, so "hanhan" falls into two blocks. All
  // four spellings of the width have to give this same result.
  const std::string two_blocks = kHan + "@0\n" + line_of(kHan + "@0");
  // "-w14" is a width but "-wide" is not: a letter after the w leaves the word to the classic
  // switches, whose message has no kTryHelp line. An abbreviated name such as "--wid" is refused
  // and answered with a suggestion, so a script cannot come to depend on abbreviations.
  run_cases({
      {"--width=", {"--width=14", "hanhan"}, "", two_blocks, "", 0},
      {"--width and its value apart", {"--width", "14", "hanhan"}, "", two_blocks, "", 0},
      {"-w and its value apart", {"-w", "14", "hanhan"}, "", two_blocks, "", 0},
      {"-w and its value together", {"-w14", "hanhan"}, "", two_blocks, "", 0},
      {"--width out of range: the value as typed",
       {"--width=13", "han"},
       "",
       "",
       "muntal: invalid value '13' for --width: a number from 14 to 256\n" + kTryHelp,
       1,
       true},
      {"-w out of range",
       {"-w", "257", "han"},
       "",
       "",
       "muntal: invalid value '257' for -w: a number from 14 to 256\n" + kTryHelp,
       1,
       true},
      {"--width not a number",
       {"han", "--width=4O"},
       "",
       "",
       "muntal: invalid value '4O' for --width: a number from 14 to 256\n" + kTryHelp,
       1,
       true},
      {"--width without its value",
       {"han", "--width"},
       "",
       "",
       "muntal: option '--width' needs a value\n" + kTryHelp,
       1,
       true},
      {"--align without its value",
       {"han", "--align"},
       "",
       "",
       "muntal: option '--align' needs a value\n" + kTryHelp,
       1,
       true},
      {"--align bad",
       {"--align=middle", "han"},
       "",
       "",
       "muntal: invalid value 'middle' for --align: left, center or right\n" + kTryHelp,
       1,
       true},
      {"--align takes the next word as its value",
       {"--align", "han"},
       "",
       "",
       "muntal: invalid value 'han' for --align: left, center or right\n" + kTryHelp,
       1,
       true},
      {"--encoding bad",
       {"--encoding=latin1", "han"},
       "",
       "",
       "muntal: invalid value 'latin1' for --encoding: utf8, euckr or sjis\n" + kTryHelp,
       1,
       true},
      {"--ink of two characters",
       {"--ink=##", "han"},
       "",
       "",
       "muntal: invalid value '##' for --ink: one character\n" + kTryHelp,
       1,
       true},
      {"--ink", {"--ink", "#", "han"}, "", line_of(kHan + "@0"), "", 0, false, '#'},
      {"--latin keeps Latin letters Latin: han is three letters",
       {"--latin", "han"},
       "",
       line_of("sym148@0 sym141@12 sym154@24"),
       "",
       0},
      {"an option that takes no value",
       {"--latin=yes", "han"},
       "",
       "",
       "muntal: option '--latin' takes no value\n" + kTryHelp,
       1,
       true},
      {"unknown, after words: nothing drawn",
       {"han", "--colour"},
       "",
       "",
       "muntal: unknown option '--colour'\n" + kTryHelp,
       1,
       true},
      {"a beginning is not taken but suggested",
       {"--wid=40", "han"},
       "",
       "",
       "muntal: unknown option '--wid=40'; did you mean '--width'?\n" + kTryHelp,
       1,
       true},
      {"long names are not classic keywords",
       {"--banw=40"},
       "",
       "",
       "muntal: unknown option '--banw=40'\n" + kTryHelp,
       1,
       true},
      // The classic keywords keep their messages, the one-letter spellings
      // beside them included.
      {"-w and letters is a classic switch",
       {"-wide"},
       "",
       "",
       "unknown or illegal option \"wide\"\n",
       1,
       true},
      {"-t and more is a classic switch",
       {"-t40"},
       "",
       "",
       "unknown or illegal option \"t40\"\n",
       1,
       true},
      {"-help is a classic switch",
       {"-help"},
       "",
       "",
       "unknown or illegal option \"help\"\n",
       1,
       true},
      {"//-help is a classic switch",
       {"//-help"},
       "",
       "",
       "unknown or illegal option \"-help\"\n",
       1,
       true},
  });
}

TEST(Cli, AlignIsAccepted) {
  // Where the blocks stand is the renderer's; here only that every spelling
  // is taken and nothing else changes.
  ProcessResult left = run_muntal({"han"}, "");
  // Covers the value joined with "=" and as a separate word, the second spelling of "center" and
  // capitals. The vector is taken by value since the word to draw is added to it.
  for (std::vector<std::string> args : {std::vector<std::string>{"--align=left"},
                                        {"--align=center"},
                                        {"--align=centre"},
                                        {"--align=right"},
                                        {"--align", "center"},
                                        {"--align=CENTER"}}) {
    SCOPED_TRACE(args[0]);
    args.push_back("han");
    ProcessResult r = run_muntal(args, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(r.out.empty());
  }
  ProcessResult explicit_left = run_muntal({"--align=left", "han"}, "");
  EXPECT_EQ(explicit_left.out, left.out);
}

// `out` with `pads[i]` blanks before every row of its i-th block (a run of
// lines that are not empty); empty lines, such as the one under each block,
// stay empty. Fails the test when the blocks are not as many as the pads.
std::string padded_blocks(const std::string& out, const std::vector<size_t>& pads) {
  // Expected output is made from the left-aligned one, so the tables need to give a number per
  // block and no pictures. A filled line after an empty one, or at the very start, opens the next
  // block.
  std::string padded;
  size_t block = 0;
  bool in_block = false;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const bool empty = end == at;
    if (!empty && !in_block) ++block;
    in_block = !empty;
    // `block` counts from 1, hence the index one lower. If there are more blocks than pads, the
    // test must fail at the count below and not by reading past the vector.
    if (!empty && block <= pads.size()) padded += std::string(pads[block - 1], ' ');
    padded += out.substr(at, end - at);
    if (end < out.size()) padded += '\n';
    // Steps over the newline. After a last line without one, this goes past the size and ends the
    // loop.
    at = end + 1;
  }
  EXPECT_EQ(block, pads.size()) << "blocks in the left-aligned output";
  return padded;
}

TEST(Cli, AlignPadsEachBlockWithinTheWidth) {
  // To add a case, work out the width of each block: 12 columns a syllable, 1 between syllables, 5
  // for a blank between words. At width 40, "han-geul" and the blank after it take 30 and
  // "sa-rang" takes 25, so right alignment gives 10 and 15, and centring gives half of each,
  // rounded down to 5 and 7. A block wider than the width gets no pad.
  struct Case {
    const char* name;
    std::vector<std::string> args;  // the words last
    const char* align;
    std::vector<size_t> pads;  // the blanks before each block
  } cases[] = {
      {"right, one syllable", {"--width=40", "han"}, "right", {28}},
      {"centre, one syllable", {"--width=40", "han"}, "center", {14}},
      {"centre rounds down", {"--width=41", "han"}, "center", {14}},
      {"left is no pad", {"--width=40", "han"}, "left", {0}},
      {"each block by its own width", {"--width=40", "han-geul", "sa-rang"}, "right", {10, 15}},
      {"centre, two blocks", {"--width=40", "han-geul", "sa-rang"}, "center", {5, 7}},
      {"Hangul, three blocks",
       {"--encoding=utf8", "--width=40", "한글", "사랑해", "an-nyeong"},
       "right",
       {10, 2, 10}},
      {"the narrowest width", {"--width=14", "sa-rang"}, "right", {2, 2}},
      {"half height", {"--half", "--encoding=utf8", "--width=50", "한글"}, "center", {12}},
      {"a wide ink counts its columns",
       {"--encoding=utf8", "--width=30", "--ink=한", "han"},
       "right",
       {6}},
      {"a block wider than the width: no pad",
       {"--encoding=utf8", "--width=14", "--ink=한", "han"},
       "right",
       {0}},
      {"wider than the width, centred",
       {"--encoding=utf8", "--width=14", "--ink=한", "han"},
       "center",
       {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessResult left = run_muntal(c.args, "");
    // Stops the test if the plain run fails, since its output is what the expected result is made
    // from.
    ASSERT_EQ(left.status, 0) << left.err;
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), std::string("--align=") + c.align);
    ProcessResult aligned = run_muntal(args, "");
    EXPECT_EQ(aligned.status, 0);
    EXPECT_EQ(aligned.err, "");
    // The aligned run must match the padded text exactly, so a change in wrapping caused by
    // --align would also be caught.
    EXPECT_EQ(aligned.out, padded_blocks(left.out, c.pads));
  }
}

// The first "--" is used up as the end of the options, and a second one is a word like any other.
// If no words follow, the text comes from standard input as usual. An option still waiting for its
// value takes "--" as that value.
TEST(Cli, DoubleDashEndsTheOptions) {
  run_cases({
      {"words after -- that look like switches",
       {"-notra", "--", "-banw=14", "//banc=#", "--help"},
       "",
       "-banw=14 //banc=# --help\n",
       "",
       0,
       true},
      {"a second -- is a word", {"-notra", "--", "--"}, "", "--\n", "", 0, true},
      {"words before and after", {"-notra", "a", "--", "-b"}, "", "a -b\n", "", 0, true},
      {"-- alone: standard input is read", {"-notra", "--"}, "han\n", "han\n", "", 0, true},
      {"options before -- still count",
       {"--width=14", "--", "hanhan"},
       "",
       kHan + "@0\n" + line_of(kHan + "@0"),
       "",
       0},
      {"-- as the value of an option is a value",
       {"--align", "--", "han"},
       "",
       "",
       "muntal: invalid value '--' for --align: left, center or right\n" + kTryHelp,
       1,
       true},
  });
  // "-" alone after "--" is drawn as a word: something on standard output.
  ProcessResult dash = run_muntal({"--", "-"}, "");
  // Standard input is empty here, so if "-" were taken as an empty switch there would be no output
  // at all.
  EXPECT_EQ(dash.status, 0);
  EXPECT_NE(dash.out, "");
}

TEST(Cli, HelpAndVersion) {
  const std::string help = long_help_text();
  // Help is an ordinary result: it goes to standard output with status 0 and leaves the input
  // undrawn. The arguments are taken from left to right, so whichever of the help and a bad option
  // comes first decides how the run ends.
  run_cases({
      {"--help on standard output", {"--help"}, "han\n", help, "", 0, true},
      {"-h is --help", {"-h"}, "", help, "", 0, true},
      {"--help after free words", {"han", "--help"}, "", help, "", 0, true},
      {"--help ends before a bad option", {"--help", "--foo"}, "", help, "", 0, true},
      {"a bad option before --help",
       {"-xyz", "--help"},
       "",
       "",
       "unknown or illegal option \"xyz\"\n",
       1,
       true},
  });
  // The expected help comes from the program itself, so a section missing from it would go
  // unnoticed above. These three searches make sure that the long options, the classic switches
  // and the examples are there.
  EXPECT_NE(help.find("--terminal"), std::string::npos);
  EXPECT_NE(help.find("-banw"), std::string::npos);
  EXPECT_NE(help.find("Examples:"), std::string::npos);

  ProcessResult version = run_muntal({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  // With a start position of 0, rfind can match at the very beginning or not at all, which makes
  // this a test for a prefix.
  EXPECT_EQ(version.out.rfind(std::string("muntal ") + kProgramVersion + "\n", 0), 0u);
  EXPECT_NE(version.out.find("Licence: MIT"), std::string::npos) << version.out;
  ProcessResult bad = run_muntal({"--version=2"}, "");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "muntal: option '--version' takes no value\n" + kTryHelp);
}

// Hangul typed in UTF-8 and in EUC-KR, and the same text in YM-Roman.
const std::string kHangulUtf8 = "\xED\x95\x9C\xEA\xB8\x80 A\n";  // 한글 A
// In EUC-KR each of the two syllables is a pair of bytes. Used with a run that reads UTF-8, this
// constant would not stand for the same text.
const std::string kHangulEucKr = "\xC7\xD1\xB1\xDB A\n";

// Builds a locale object to see whether the name can be loaded. Calling setlocale instead would
// change the locale of the test process for every test that follows.
bool locale_installed(const char* name) {
  locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  freelocale(locale);
  return true;
}

// The expected banner is given indirectly, through arguments that force a reading. In
// `environment`, a name with no "=" is how a case asks for a variable to be absent, as "nothing
// set" does with LC_ALL.
struct LocaleCase {
  const char* name;
  std::vector<std::string> environment;
  std::vector<std::string> args;
  std::string input;
  std::vector<std::string> same_as;  // the arguments that give the same output under LC_ALL=C
};

void run_locale_cases(const std::vector<LocaleCase>& cases) {
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    SpawnOptions options;
    options.environment = c.environment;
    ProcessResult r = run_muntal(c.args, c.input, options);
    // This run has no environment list, so it uses the default of the test's own spawn helper and
    // takes its reading from the arguments in `same_as`.
    ProcessResult expected = run_muntal(c.same_as, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected.out);
  }
}

TEST(Cli, DefaultReadingFollowsTheLocale) {
  ASSERT_TRUE(locale_installed("C.UTF-8")) << "the C library has no C.UTF-8 locale";
  // The readings differ on this text, so each case tells them apart.
  ASSERT_NE(run_muntal({"-utf8"}, kHangulUtf8).out, run_muntal({"-sjis"}, kHangulUtf8).out);
  // Shows that the UTF-8 reading is right and not merely different: the typed Hangul has to draw
  // like its romanised form.
  EXPECT_EQ(run_muntal({"-utf8"}, kHangulUtf8).out, run_muntal({}, "han-geul A\n").out);
  // The order checked is LC_ALL, then LC_CTYPE, then LANG, while LC_MESSAGES has no say. A switch,
  // a long option or an option line in the text overrides all of them. The name xx_XX.UTF-8 cannot
  // be loaded but still has to select UTF-8.
  run_locale_cases({
      {"C: the classic Shift JIS", {"LC_ALL=C"}, {}, kHangulUtf8, {"-sjis"}},
      {"POSIX", {"LC_ALL=POSIX"}, {}, kHangulUtf8, {"-sjis"}},
      {"nothing set", {"LC_ALL"}, {}, kHangulUtf8, {"-sjis"}},
      {"C.UTF-8", {"LC_ALL=C.UTF-8"}, {}, kHangulUtf8, {"-utf8"}},
      {"LANG alone", {"LC_ALL", "LANG=C.UTF-8"}, {}, kHangulUtf8, {"-utf8"}},
      {"LC_CTYPE before LANG",
       {"LC_ALL", "LC_CTYPE=C.UTF-8", "LANG=C"},
       {},
       kHangulUtf8,
       {"-utf8"}},
      {"LC_ALL before LC_CTYPE", {"LC_ALL=C", "LC_CTYPE=C.UTF-8"}, {}, kHangulUtf8, {"-sjis"}},
      {"only LC_CTYPE counts", {"LC_ALL", "LC_MESSAGES=C.UTF-8"}, {}, kHangulUtf8, {"-sjis"}},
      {"a UTF-8 locale that is not installed", {"LC_ALL=xx_XX.UTF-8"}, {}, kHangulUtf8, {"-utf8"}},
      {"-sjis overrides the locale", {"LC_ALL=C.UTF-8"}, {"-sjis"}, kHangulUtf8, {"-sjis"}},
      {"--encoding overrides the locale",
       {"LC_ALL=C.UTF-8"},
       {"--encoding=sjis"},
       kHangulUtf8,
       {"-sjis"}},
      {"an option line overrides the locale",
       {"LC_ALL=C.UTF-8"},
       {},
       "//sjis\n" + kHangulUtf8,
       {"-sjis"}},
      {"-euckr under C", {"LC_ALL=C"}, {"-euckr"}, kHangulEucKr, {"-euckr"}},
      {"command-line words too", {"LC_ALL=C.UTF-8"}, {"\xED\x95\x9C"}, "", {"han"}},
  });
  // Messages and numbers are the same in every locale.
  SpawnOptions utf8;
  utf8.environment = {"LC_ALL=C.UTF-8"};
  ProcessResult bad = run_muntal({"-banw=300"}, "", utf8);
  EXPECT_EQ(bad.err, "//banw[=]300 illegal. min 14 .. max 256\n");
  // 1234 empty lines under -silent leave the total as the one thing printed, and it has to appear
  // as 01234 with no grouping of digits.
  ProcessResult total = run_muntal({"-debug1", "-silent"}, std::string(1234, '\n'), utf8);
  EXPECT_EQ(total.err, "total #01234 lines\n");
}

TEST(Cli, DefaultReadingOfAnEucKrLocale) {
  if (!locale_installed("ko_KR.EUC-KR")) {
    GTEST_SKIP() << "locale ko_KR.EUC-KR is not installed; make it with "
                    "`localedef -i ko_KR -f EUC-KR ko_KR.EUC-KR` (package locales)";
  }
  // Run without a switch, the bytes must draw something other than their EUC-KR reading. Otherwise
  // the cases below could not show that the locale was followed.
  ASSERT_NE(run_muntal({"-euckr"}, kHangulEucKr).out, run_muntal({}, kHangulEucKr).out);
  run_locale_cases({
      {"EUC-KR", {"LC_ALL=ko_KR.EUC-KR"}, {}, kHangulEucKr, {"-euckr"}},
      {"EUC-KR through LANG", {"LC_ALL", "LANG=ko_KR.EUC-KR"}, {}, kHangulEucKr, {"-euckr"}},
      {"-sjis overrides it", {"LC_ALL=ko_KR.EUC-KR"}, {"-sjis"}, kHangulEucKr, {"-sjis"}},
      {"-utf8 overrides it", {"LC_ALL=ko_KR.EUC-KR"}, {"-utf8"}, kHangulUtf8, {"-utf8"}},
  });
}

TEST(Cli, TerminalWidth) {
  // 20 syllables: how many go to a block tells the width.
  std::string text;
  // Without blanks between them, n syllables need 13n - 1 columns. At 40 columns 3 go to a block,
  // at 80 it is 6 and at 100 it is 7, so a wrong source for the width shows up in the wrapping.
  for (int i = 0; i < 20; ++i) text += "han";
  // Runs the text with a terminal of the given width as standard output. The checks below compare
  // this with piped output, so no line ends may be changed on the way.
  auto on_terminal = [&](int columns, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {}) {
    SpawnOptions options;
    options.stdout_mode = StdoutMode::kTerminal;
    options.terminal_columns = columns;
    options.environment = environment;
    std::vector<std::string> all = args;
    all.push_back(text);
    ProcessResult r = run_muntal(all, "", options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    return r.out;
  };
  // The same run with no terminal behind it. It supplies the reference outputs and also the cases
  // in which the width has to come from COLUMNS.
  auto through_pipe = [&](const std::vector<std::string>& args,
                          const std::vector<std::string>& environment = {}) {
    SpawnOptions options;
    options.environment = environment;
    std::vector<std::string> all = args;
    all.push_back(text);
    ProcessResult r = run_muntal(all, "", options);
    EXPECT_EQ(r.status, 0);
    return r.out;
  };
  const std::string width40 = through_pipe({"--width=40"});
  ASSERT_NE(width40, through_pipe({}));
  EXPECT_EQ(on_terminal(40, {"--terminal"}), width40);
  EXPECT_EQ(on_terminal(40, {"-t"}), width40);
  EXPECT_EQ(on_terminal(40, {"--termwidth"}), width40);
  EXPECT_EQ(on_terminal(200, {"--terminal"}), through_pipe({"--width=200"}));
  // Measured widths are clamped into the legal range: 300 becomes 256 and, on the next line, 10
  // becomes 14. Giving such numbers to --width would be refused.
  EXPECT_EQ(on_terminal(300, {"--terminal"}), through_pipe({"--width=256"}));
  EXPECT_EQ(on_terminal(10, {"--terminal"}), through_pipe({"--width=14"}));
  // The terminal before $COLUMNS; a later width before both.
  EXPECT_EQ(on_terminal(40, {"--terminal"}, {"COLUMNS=100"}), width40);
  // The later option wins, although the terminal really has 100 columns.
  EXPECT_EQ(on_terminal(100, {"--terminal", "--width=40"}), width40);
  // The default width stays 80 whatever the terminal.
  EXPECT_EQ(on_terminal(40, {}), through_pipe({}));
  // Not a terminal: $COLUMNS, else 80.
  EXPECT_EQ(through_pipe({"--terminal"}, {"COLUMNS=40"}), width40);
  EXPECT_EQ(through_pipe({"--terminal"}), through_pipe({}));
  // An unusable COLUMNS is passed over in favour of the default and is not reported as an error.
  EXPECT_EQ(through_pipe({"--terminal"}, {"COLUMNS=junk"}), through_pipe({}));
}

// Reads a whole file of the source tree. The environment variable goes before the path compiled
// in, so the tests can also run where the tree has been moved. A file that cannot be opened fails
// the test and gives an empty string, so the searches that follow fail as well.
std::string source_file(const std::string& name) {
  const char* dir = std::getenv("MUNTAL_SOURCE_DIR");
  std::ifstream file(std::string(dir != nullptr ? dir : MUNTAL_SOURCE_DIR) + "/" + name);
  EXPECT_TRUE(file.good()) << name;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(Cli, EveryLongOptionIsDocumented) {
  const std::string manual = source_file("doc/muntal.1");
  const std::string bash = source_file("doc/completion/muntal.bash");
  const std::string zsh = source_file("doc/completion/_muntal");
  // The names come from the program's own table, so a newly added option fails here until the
  // manual page and both completions mention it.
  for (const LongOption& option : long_options()) {
    SCOPED_TRACE(option.name);
    std::string roff;
    // Hyphens are written as "\-" in the manual's source, so the name has to be escaped before the
    // search: "all-syllables" is looked for as "\-\-all\-syllables".
    for (const char* c = option.name; *c != '\0'; ++c)
      roff += *c == '-' ? "\\-" : std::string(1, *c);
    EXPECT_NE(manual.find("\\-\\-" + roff), std::string::npos) << "manual page";
    EXPECT_NE(bash.find(std::string("--") + option.name), std::string::npos) << "bash";
    EXPECT_NE(zsh.find(std::string("--") + option.name), std::string::npos) << "zsh";
  }
}

// The bash completion, run by bash on the words bash would hand it, in a
// scratch folder that holds a file named "-q" (which the pattern "-?" would match).
std::string complete(const std::vector<std::string>& words) {
  // The script makes its scratch folder first and removes it again through the trap on exit. The
  // "./" before "-q" is needed, as touch would otherwise take the file name for an option.
  std::string script =
      "scratch=$(mktemp -d) && cd \"$scratch\" && touch ./-q || exit 1; trap 'rm -r \"$scratch\"' "
      "EXIT; source \"$MUNTAL_SOURCE_DIR/doc/completion/muntal.bash\"; COMP_WORDS=(";
  // The quotes keep the shell from expanding a word such as "-?" against the files in the folder
  // before the completion sees it. A word must not contain a single quote itself.
  for (const std::string& w : words) script += "'" + w + "' ";
  // The last word is the one being completed, so `words` must not be empty: {"muntal", "--ali"}
  // gives the index 1. With no candidates, printf still prints one newline, which is why an empty
  // result reads "\n".
  script += "); COMP_CWORD=" + std::to_string(words.size() - 1) +
            "; _muntal; printf '%s\\n' \"${COMPREPLY[@]}\"";
  SpawnOptions options;
  const char* dir = std::getenv("MUNTAL_SOURCE_DIR");
  // The script expands this variable to find the completion file, so the shell has to be given the
  // same folder that source_file uses.
  options.environment = {std::string("MUNTAL_SOURCE_DIR=") +
                         (dir != nullptr ? dir : MUNTAL_SOURCE_DIR)};
  ProcessResult r = run_process("/bin/bash", {"-c", script}, "", options);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(Cli, BashCompletion) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  // Candidates that need a value end in "=", so the user can go on typing it. The comparison
  // covers their order as well as their spelling.
  EXPECT_EQ(complete({"muntal", "--ali"}), "--align=\n");
  EXPECT_EQ(complete({"muntal", "--al"}), "--align=\n--all-syllables\n");
  EXPECT_EQ(complete({"muntal", "--ter"}), "--terminal\n--termwidth\n");
  // bash splits "--align=ce" at the "=" by default.
  EXPECT_EQ(complete({"muntal", "--align", "=", "ce"}), "center\n");
  // The unsplit form needs whole-word candidates: the completion has to put "--align=" back in
  // front of the value, while the split form above returns the bare value.
  EXPECT_EQ(complete({"muntal", "--align=ce"}), "--align=center\n");
  EXPECT_EQ(complete({"muntal", "--encoding", "=", ""}), "utf8\neuckr\nsjis\n");
  EXPECT_EQ(complete({"muntal", "--align", "r"}), "right\n");
  EXPECT_EQ(complete({"muntal", "-ban"}), "-banc=\n-banf\n-banh\n-banw=\n");
  // The scratch folder holds a file "-q" that this word would match as a pattern. The answer has
  // to be the switch itself.
  EXPECT_EQ(complete({"muntal", "-?"}), "-?\n");
  // After "--" every word is text.
  EXPECT_EQ(complete({"muntal", "--", "--al"}), "\n");
}

// A NUL inside a line is a character like any other: the line goes on past it.
// In a banner it has no glyph and goes onto the bottom row, one column wide.
TEST(Cli, NulIsAnOrdinaryCharacter) {
  // The length is given because the literal contains a NUL. "ga" fills columns 0 to 11, the NUL
  // takes column 12 and "na" starts at 13 with no further gap.
  ProcessResult r = run_muntal({}, std::string("ga\0na\n", 6));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::vector<Block> blocks = decode_banner_blocks(r.out, '@');
  ASSERT_EQ(blocks.size(), 1u) << r.out;
  // 가 at 0, the NUL at 12 on the bottom row, 나 right after it.
  const std::string nul_text = "text'" + std::string(1, '\0') + "'";
  EXPECT_EQ(describe(blocks[0]), "syl0@0 " + nul_text + "@12 syl291@13") << r.out;
  // The bottom row holds the NUL byte itself.
  EXPECT_NE(r.out.find(std::string(1, '\0')), std::string::npos);

  // A NUL first: a line that begins with a NUL, drawn and not the end.
  ProcessResult first = run_muntal({}, std::string("\0han\n", 5));
  std::vector<Block> first_blocks = decode_banner_blocks(first.out, '@');
  ASSERT_EQ(first_blocks.size(), 1u) << first.out;
  // The NUL pushes the syllable one column to the right, so it stands at 1 and not at 0.
  EXPECT_EQ(describe(first_blocks[0]), nul_text + "@0 " + kHan + "@1");

  // NULs count toward the line length like any character.
  std::string nuls7997(7997, '\0'), nuls7998(7998, '\0');
  // The limit is the same as for letters, which shows that the length is counted and not found by
  // looking for a NUL. The last case shows that the keyword is still recognised with a NUL right
  // after it and that the line is copied whole.
  run_cases({
      {"7997 NULs are a line", {"-notra"}, nuls7997 + "\n", nuls7997 + "\n", "", 0, true},
      {"7998 NULs are too long",
       {"-notra"},
       "x\n" + nuls7998 + "\n",
       "x\n",
       "line #2 too long\n",
       1,
       true},
      {"an option line passed through keeps its NUL",
       {},
       std::string("//optthru\0x\n", 12),
       std::string("//optthru\0x\n", 12),
       "",
       0,
       true},
  });
}

// A read error is one message and status 1, not the end of the input.
TEST(Cli, ReadErrors) {
  SpawnOptions directory;
  // A directory can be opened for reading, but reading from it fails, so this gives an error from
  // the read itself and not from opening.
  directory.stdin_path = "/";
  ProcessResult dir = run_muntal({}, "", directory);
  EXPECT_EQ(dir.status, 1);
  EXPECT_EQ(dir.out, "");
  EXPECT_EQ(dir.err, "muntal: read error: Is a directory\n");

  SpawnOptions closed;
  closed.close_stdin = true;
  ProcessResult none = run_muntal({"-notra"}, "", closed);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "muntal: read error: Bad file descriptor\n");
  // Free words do not read standard input at all.
  ProcessResult words = run_muntal({"-notra", "ab"}, "", closed);
  // Standard input is closed in this run too, so success shows that it was left alone.
  EXPECT_EQ(words.status, 0);
  EXPECT_EQ(words.out, "ab\n");
}

// A non-blocking standard input is waited for: every byte is read.
TEST(Cli, NonBlockingInputIsReadToTheEnd) {
  std::string input;
  // Over half a megabyte, more than a pipe holds at once, so the program may find the pipe empty
  // for a moment while more is still to come. Taking that for the end or for an error would
  // shorten the output.
  for (int i = 0; i < 40000; ++i) input += "han-geul " + std::to_string(i) + "\n";
  ProcessResult blocking = run_muntal({"-banw=256"}, input);
  SpawnOptions nonblocking;
  nonblocking.nonblocking_stdin = true;
  ProcessResult r = run_muntal({"-banw=256"}, input, nonblocking);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The sizes are compared first because they make a short message. The contents go through
  // EXPECT_TRUE so that a failure does not print both outputs in full.
  EXPECT_EQ(r.out.size(), blocking.out.size());
  EXPECT_TRUE(r.out == blocking.out);
}

// Out of memory is a message. The smallest address space in which the binary
// starts at all differs between machines, so a range of limits is tried: each
// run either draws or says so; at least one of them runs out.
TEST(Cli, OutOfMemoryIsAMessage) {
  SpawnOptions roomy;
  roomy.address_space_limit = 256L << 20;
  // A build that cannot run even in 256 MiB would fail at every limit below without saying
  // anything about the program's own handling of memory.
  if (run_muntal({"han"}, "", roomy).status != 0) {
    GTEST_SKIP() << "this build needs more address space (sanitizers)";
  }
  // Made without a limit, as the reference for every run that does succeed.
  ProcessResult full = run_muntal({"han-geul"}, "");
  int out_of_memory = 0;
  // Goes from 2 MiB to 16 MiB in steps of 256 KiB, 57 runs in all. The limit is given in bytes,
  // hence the shift by 10 below.
  for (long kib = 2048; kib <= 16384; kib += 256) {
    SpawnOptions o;
    o.address_space_limit = kib << 10;
    ProcessResult r = run_muntal({"han-geul"}, "", o);
    if (r.status == 127) continue;  // the loader itself found no room
    SCOPED_TRACE(kib);
    // Running out of memory must end in an ordinary exit, not in a crash or an abort.
    EXPECT_EQ(r.signal, 0);
    if (r.status == 0) {
      EXPECT_EQ(r.out, full.out);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "muntal: out of memory\n");
      ++out_of_memory;
    }
  }
  // If no limit led to the message, the loop would have proved nothing, so the range then needs to
  // be adjusted.
  EXPECT_GT(out_of_memory, 0);
}

// With both streams in one pipe, a fatal error's message comes after the
// banners of the lines before it.
TEST(Cli, FatalMessageFollowsTheOutput) {
  SpawnOptions merged;
  merged.stderr_to_stdout = true;
  std::string input;
  for (int i = 0; i < 3000; ++i) input += "han-geul\n";
  // The same lines without the failing one give the exact text that has to come before the
  // message.
  ProcessResult clean = run_muntal({}, input);
  ProcessResult r = run_muntal({}, input + std::string(8000, 'a') + "\n", merged);
  EXPECT_EQ(r.status, 1);
  // The output has to be larger than the 256 KiB buffer, so that part of it is written before the
  // error occurs and part is still waiting. The message must come after both.
  ASSERT_GT(clean.out.size(), 256u << 10);  // more than one buffer
  EXPECT_TRUE(r.out == clean.out + "line #3001 too long\n") << r.out.size();
}

// Control bytes of text echoed in a message are written as octal escapes;
// tabs and every other byte stay.
TEST(Cli, EchoedControlBytesAreEscaped) {
  // Each escaped byte becomes a backslash and three octal digits: 0x1B is \033 and 0x7F is \177,
  // while the tab and 0xE9 pass unchanged. The CR before the newline belongs to the line end and
  // so does not turn up in the echoed parameter. A message that echoes no text has nothing to
  // escape.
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

// Into a regular file the writer thread writes; a failure there (the file
// size limit, with SIGXFSZ ignored) is still the one message, status 1, and
// the file holds a prefix of the whole output.
TEST(Cli, WriteErrorIntoAFile) {
  // A writable array and not a literal, because mkdtemp replaces the X's in place with the name it
  // chose.
  char dir_template[] = "/tmp/muntal-file-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  std::string input;
  for (int i = 0; i < 30000; ++i) input += "han-geul keul-ssi " + std::to_string(i) + "\n";
  {
    // The inner scope closes the file before the shell opens it, so all the input is on disk by
    // then.
    std::FILE* f = std::fopen((dir + "/in").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(input.data(), 1, input.size(), f);
    std::fclose(f);
  }
  // In the script $0 is the muntal binary and $1 the scratch folder. The ignored signal carries
  // over through exec, so a write past the limit returns an error and does not kill the process.
  // Since exec replaces the shell, the status and signal in the result are those of muntal itself.
  auto run_into_file = [&](const std::string& limit) {
    std::string script = "trap '' XFSZ; " + limit + "exec \"$0\" < \"$1/in\" > \"$1/out\"";
    ProcessResult r = run_process("/bin/sh", {"-c", script, muntal_binary(), dir}, "");
    std::FILE* f = std::fopen((dir + "/out").c_str(), "rb");
    std::string out;
    char chunk[65536];
    // A file that could not be opened skips the loop and leaves `out` empty, and the size checks
    // then fail.
    for (size_t n; f != nullptr && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
      out.append(chunk, n);
    }
    if (f != nullptr) std::fclose(f);
    // Standard output went into the file, so its contents take the place of what the pipe
    // delivered.
    r.out = out;
    return r;
  };
  ProcessResult whole = run_into_file("");
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.err, "");
  // The whole output has to be well above the larger of the two possible limits, 2000 x 1024
  // bytes, or the second run might finish without being cut.
  ASSERT_GT(whole.out.size(), 4000u * 1024);
  ProcessResult cut = run_into_file("ulimit -f 2000; ");  // 1 or 2 MB, by the shell's block
  EXPECT_EQ(cut.signal, 0);
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err, "muntal: write error: File too large\n");
  // With blocks of 512 bytes the limit is 2000 x 512 = 1000 x 1024 bytes. Reaching at least that
  // much shows that the program wrote up to the limit before it failed.
  EXPECT_GE(cut.out.size(), 1000u * 1024);
  EXPECT_LT(cut.out.size(), whole.out.size());
  // What did get written must be the true beginning of the output, with no piece missing or out of
  // order.
  EXPECT_TRUE(whole.out.compare(0, cut.out.size(), cut.out) == 0);
  // The files go first, because rmdir removes a folder only when it is empty.
  std::remove((dir + "/in").c_str());
  std::remove((dir + "/out").c_str());
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace muntal
