// Option keywords, switches and the KS reconciliation, against a fresh
// settings record per case.
#include "driver/options.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "base/fatal.h"

namespace muntal {
namespace {

// The run state the options below act on ("inym", "outym", the line number in
// messages); each OptionsTest starts with a fresh one.
RunState test_run;

// Qualifying the inner call with muntal:: picks the four-parameter function of the enclosing
// namespace. The wrapper supplies test_run, so what one call leaves there is seen by the next call
// in the same test.
int16_t apply_option(OptionState& state, const char* text, Output& err) {
  return muntal::apply_option(state, test_run, text, err);
}
SwitchOutcome process_switch(OptionState& state, const char* text, Output& err) {
  return muntal::process_switch(state, test_run, text, err);
}

// A fresh settings record and a captured standard error.
class OptionsTest : public ::testing::Test {
 protected:
  // The run state is a global and outlives the fixture, while gtest builds a new fixture for each
  // TEST_F. Without this reset, a line number of 123456 or an "outym" from one test would carry
  // over into the next.
  OptionsTest() { test_run = RunState{}; }
  // Works on the fixture's own record, so calls in one test build on each other. The result is 1
  // for a keyword that was taken, 0 for a text that was not, and the width itself for "banw".
  int16_t apply(const char* text) {
    int16_t r = apply_option(state, text, err);
    err.flush();
    return r;
  }
  // The message of the fatal error `text` raises, or "" when none.
  std::string fatal_message(const char* text, bool as_switch = false) {
    // Only FatalError is caught, so any other exception reaches gtest and fails the test. The
    // status is checked here once for all callers, with an EXPECT so that the message is still
    // returned for comparison.
    try {
      if (as_switch) {
        process_switch(state, text, err);
      } else {
        apply_option(state, text, err);
      }
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status, 1);
      return e.message;
    }
    // Reached when the text was accepted or merely refused. A caller that expects a message then
    // compares it with "" and fails, so a missing error cannot pass.
    return "";
  }
  // Gives everything written since the fixture was built, not just the output of the last call.
  std::string flushed_err() {
    err.flush();
    return err_text;
  }

  OptionState state;
  // Must stay declared before err, which holds its address: members are built in this order and
  // destroyed in reverse, so the string outlives the Output that writes to it.
  std::string err_text;
  Output err{&err_text};
};

TEST_F(OptionsTest, FlagKeywordsSetTheirFields) {
  struct Case {
    const char* text;
    // A pointer to member lets one loop check a different field per row. A keyword that sets two
    // fields, such as "capoff", takes two rows. "notrans" begins with "notra" and keywords match
    // by prefix, yet it has to reach a field of its own, trans_copy.
    uint8_t OptionState::*field;
    uint8_t value;
  } cases[] = {
      {"kw", &OptionState::kw, 1},
      {"kw", &OptionState::ks_code_chosen, 1},
      {"jh", &OptionState::jh, 1},
      {"an", &OptionState::ks_marker_chosen, 1},
      {"kh", &OptionState::kh, 1},
      {"capoff", &OptionState::capitals, 0},
      {"capoff", &OptionState::capitals_changed, 1},
      {"jnew", &OptionState::jnew, 1},
      {"dump", &OptionState::dump, 1},
      {"q", &OptionState::quiet, 1},
      {"Quux", &OptionState::quiet, 1},
      {"vtrig", &OptionState::vtrig, 1},
      {"vvoice", &OptionState::vvoice, 1},
      {"norm", &OptionState::norm, 1},
      {"seox", &OptionState::archaic_letters, 1},
      {"seox", &OptionState::archaic_changed, 1},
      {"dosv", &OptionState::dosv, 1},
      {"notra", &OptionState::transliterate, 0},
      {"notrans", &OptionState::trans_copy, 0},
      {"CAPOFF", &OptionState::capitals, 0},
  };
  for (const Case& c : cases) {
    // A new record per row, so that a value left by an earlier keyword cannot satisfy a later row.
    OptionState fresh;
    EXPECT_EQ(apply_option(fresh, c.text, err), 1) << c.text;
    EXPECT_EQ(fresh.*c.field, c.value) << c.text;
  }
  // The stretch of the scanner is run state, not a setting.
  OptionState fresh;
  EXPECT_EQ(apply_option(fresh, "outym", err), 1);
  EXPECT_EQ(test_run.in_romanized, 0);
}

TEST_F(OptionsTest, LaterKeywordsUndoEarlierOnes) {
  // The order matters: in each pair the second word takes back the first on the same record, as
  // "vtrig" sets the field to 1 and "ntrig" returns it to 0.
  const char* sequence[] = {"jnew",  "jold",  "vtrig", "ntrig", "vvoice", "nvoice",
                            "notra", "trans", "outym", "inym",  "capoff", "capon"};
  for (const char* text : sequence) EXPECT_EQ(apply(text), 1) << text;
  OptionState defaults;
  EXPECT_EQ(state.jnew, 0);
  EXPECT_EQ(state.vtrig, 0);
  EXPECT_EQ(state.vvoice, 0);
  EXPECT_EQ(state.transliterate, 1);
  EXPECT_EQ(state.trans_copy, 1);
  EXPECT_EQ(test_run.in_romanized, 1);
  EXPECT_EQ(state.capitals, 1);
  // The changed flag does not go back with the value. After "capoff" and "capon" capitals is 1
  // again, as by default, but the flag stays 1 where an untouched record has 0.
  EXPECT_EQ(state.capitals_changed, 1);
  EXPECT_EQ(defaults.capitals_changed, 0);
}

// The three modes share one field, so the last keyword wins. The texts also cover letters after
// the keyword and upper case.
TEST_F(OptionsTest, OptionLineModes) {
  EXPECT_EQ(apply("optdft"), 1);
  EXPECT_EQ(state.option_line_mode, OptionLineMode::drop_listed);
  EXPECT_EQ(apply("optthruXYZ"), 1);
  EXPECT_EQ(state.option_line_mode, OptionLineMode::pass_all);
  EXPECT_EQ(apply("OPTRM"), 1);
  EXPECT_EQ(state.option_line_mode, OptionLineMode::drop);
}

// Both keywords write the same two marker strings, so "kh" given after "an" has to replace the
// pair completely.
TEST_F(OptionsTest, KsMarkersOfAnAndKh) {
  apply("an");
  EXPECT_STREQ(state.ks_on_marker, "[:");
  EXPECT_STREQ(state.ks_off_marker, ":]");
  apply("kh");
  EXPECT_STREQ(state.ks_on_marker, "{");
  EXPECT_STREQ(state.ks_off_marker, "}");
}

TEST_F(OptionsTest, UnknownTextsChangeNothing) {
  // Both records live on zeroed storage, so that their padding compares equal.
  alignas(OptionState) unsigned char before[sizeof(OptionState)] = {};
  alignas(OptionState) unsigned char after[sizeof(OptionState)] = {};
  new (before) OptionState;
  // Each text fails for its own reason: a leading blank is not skipped, "silent", "debug1" and "?"
  // are taken as switches only, "ca", "ymo" and "opt" stop short of a keyword, and "banc=" lacks
  // its character.
  const char* texts[] = {"", " kw", "xyz", "silent", "debug1", "?", "ca", "ymo", "opt", "banc="};
  for (const char* text : texts) {
    // The storage is reused for every text. Clearing it first keeps bytes of the previous record
    // from surviving in the padding and upsetting the comparison.
    std::memset(after, 0, sizeof after);
    OptionState* fresh = new (after) OptionState;
    EXPECT_EQ(apply_option(*fresh, text, err), 0) << text;
    // Comparing the whole record rather than named fields means that a field added later is
    // covered without a change here.
    EXPECT_EQ(std::memcmp(before, after, sizeof after), 0) << text;
  }
}

// Blanks, one "=" and further blanks are passed over, and the next character is the value. In
// "DELIM==" the first "=" separates and the second is the value. With nothing left the value is a
// blank, and the keyword still counts as given.
TEST_F(OptionsTest, DelimCharacter) {
  struct Case {
    const char* text;
    char expected;
  } cases[] = {
      {"delim", ' '},     {"delim=", ' '}, {"delim = ", ' '},  {"delim=x", 'x'},
      {"delim = x", 'x'}, {"delimx", 'x'}, {"delim \t+", '+'}, {"DELIM==", '='},
  };
  for (const Case& c : cases) {
    OptionState fresh;
    EXPECT_EQ(apply_option(fresh, c.text, err), 1) << c.text;
    EXPECT_EQ(fresh.delim_char, c.expected) << c.text;
    EXPECT_EQ(fresh.delim_changed, 1) << c.text;
  }
}

// The two keywords differ after "=": "nath = #" skips the blank and takes "#", while "banc= x"
// takes the blank itself. Without "=" both skip blanks, so "banc x" takes "x". A result of 0 goes
// with an unchanged default.
TEST_F(OptionsTest, NathAndBancParameters) {
  struct Case {
    const char* text;
    int16_t result;
    char OptionState::*field;
    char expected;  // value of the field afterwards
  } cases[] = {
      {"nath", 0, &OptionState::jamo_mark_char, '*'},
      {"nath  ", 0, &OptionState::jamo_mark_char, '*'},
      {"nath=", 0, &OptionState::jamo_mark_char, '*'},
      {"nath = ", 0, &OptionState::jamo_mark_char, '*'},
      {"nath = #", 1, &OptionState::jamo_mark_char, '#'},
      {"nath#", 1, &OptionState::jamo_mark_char, '#'},
      {"banc", 0, &OptionState::banner_char, '@'},
      {"banc \t", 0, &OptionState::banner_char, '@'},
      {"banc=", 0, &OptionState::banner_char, '@'},
      {"banc = ", 1, &OptionState::banner_char, ' '},  // the blank after "=" is the ink
      {"banc= x", 1, &OptionState::banner_char, ' '},
      {"banc x", 1, &OptionState::banner_char, 'x'},
      {"banc=#", 1, &OptionState::banner_char, '#'},
      {"bancO", 1, &OptionState::banner_char, 'O'},
  };
  for (const Case& c : cases) {
    OptionState fresh;
    EXPECT_EQ(apply_option(fresh, c.text, err), c.result) << c.text;
    EXPECT_EQ(fresh.*c.field, c.expected) << c.text;
  }
  OptionState fresh;
  apply_option(fresh, "nath", err);
  // A "nath" without its character counts as not given, so its flag stays 0. "delim" differs: it
  // sets its flag even when nothing follows.
  EXPECT_EQ(fresh.jamo_mark_changed, 0);
}

// Success returns the width, not 1, so "banw20" gives 20. A bare "banw", with or without blanks
// after it, returns 0 and leaves the default of 80. Reading stops at the first character that is
// no digit, so "100x" is 100.
TEST_F(OptionsTest, BannerWidthLimits) {
  struct Case {
    const char* text;
    int16_t result;
    int16_t width;
  } cases[] = {
      {"banw=256", 256, 256},      {"banw 14", 14, 14}, {"banw20", 20, 20}, {"banw = +40", 40, 40},
      {"BANW\t=\t100x", 100, 100}, {"banw", 0, 80},     {"banw  ", 0, 80},
  };
  for (const Case& c : cases) {
    OptionState fresh;
    EXPECT_EQ(apply_option(fresh, c.text, err), c.result) << c.text;
    EXPECT_EQ(fresh.banner_width, c.width) << c.text;
  }
}

// "banw=" and "banw x" read as 0 and are fatal, unlike a bare "banw", which is merely refused.
// 4294967376 is 2^32 + 80: cut to 32 bits it would become 80, a legal width, so this row shows
// that the number is clamped before the range check.
TEST_F(OptionsTest, BannerWidthOutOfRangeIsFatal) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"banw=13", "//banw[=]13 illegal. min 14 .. max 256\n"},
      {"banw 257", "//banw[=]257 illegal. min 14 .. max 256\n"},
      {"banw=", "//banw[=]0 illegal. min 14 .. max 256\n"},
      {"banw x", "//banw[=]0 illegal. min 14 .. max 256\n"},
      {"banw -20", "//banw[=]-20 illegal. min 14 .. max 256\n"},
      // Beyond int: clamped, never wrapped into the valid range.
      {"banw=4294967376", "//banw[=]2147483647 illegal. min 14 .. max 256\n"},
      {"banw=99999999999999999999999", "//banw[=]2147483647 illegal. min 14 .. max 256\n"},
      {"banw=-99999999999999999999", "//banw[=]-2147483648 illegal. min 14 .. max 256\n"},
  };
  for (const Case& c : cases) {
    OptionState fresh;
    // fatal_message works on the fixture's record, so that record is put back to its defaults
    // before each row.
    state = fresh;
    EXPECT_EQ(fatal_message(c.text), c.message) << c.text;
    // The default must survive the error: an illegal width is not stored before it is refused.
    EXPECT_EQ(state.banner_width, 80) << c.text;
  }
}

// Blanks and tabs may come first but a newline may not, and a sign must touch its digits, so "- 7"
// gives 0. No digits also gives 0, which a caller cannot tell from a written zero. Values beyond
// int stop at its limits, but many leading zeros alone do not count as overflow.
TEST(ReadNumber, ParsesLikeTheWidthOption) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"", 0},
      {"x1", 0},
      {" \t42z", 42},
      {"+7", 7},
      {"-7", -7},
      {"- 7", 0},
      {"\n5", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"000000000000000000012", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(read_number(c.text), c.value) << c.text;
}

// The parameter ends at the first blank, so "trailing words" is dropped without a message. All the
// calls share one record, which lets the later lines check that a second "ymon" overwrites the
// first.
TEST_F(OptionsTest, WordParameters) {
  EXPECT_EQ(apply("ymon=<<"), 1);
  EXPECT_STREQ(state.ym_on_marker, "<<");
  EXPECT_EQ(state.ym_on_changed, 1);
  EXPECT_EQ(apply("ymoff = >> trailing words"), 1);
  EXPECT_STREQ(state.ym_off_marker, ">>");
  EXPECT_EQ(state.ym_off_changed, 1);
  EXPECT_EQ(apply("KSON{{"), 1);
  EXPECT_STREQ(state.ks_on_marker, "{{");
  EXPECT_EQ(state.ks_on_changed, 1);
  // "kson" marks the pair as chosen, just as "an" does.
  EXPECT_EQ(state.ks_marker_chosen, 1);
  EXPECT_EQ(apply("ksoff\t=\t}}"), 1);
  EXPECT_STREQ(state.ks_off_marker, "}}");
  EXPECT_EQ(state.ks_off_changed, 1);
  // No parameter: the empty marker.
  EXPECT_EQ(apply("ymon"), 1);
  // An empty parameter is a value, not a request to keep the old one: the "<<" set above has to be
  // gone.
  EXPECT_STREQ(state.ym_on_marker, "");
  EXPECT_EQ(apply("ymoff =  "), 1);
  EXPECT_STREQ(state.ym_off_marker, "");
  EXPECT_EQ(flushed_err(), "");
}

// Nineteen characters are the most a marker holds; the twentieth makes the text a fatal error
// instead of being cut off.
TEST_F(OptionsTest, WordParameterLengthLimit) {
  std::string nineteen(19, 'm');
  EXPECT_EQ(apply(("ymon=" + nineteen).c_str()), 1);
  EXPECT_EQ(std::string(state.ym_on_marker), nineteen);

  test_run.line_number = 42;
  std::string twenty(20, 'w');
  // The line number is padded to five digits, so 42 prints as 00042. The message quotes the whole
  // rest of the text, not just the long word; the "=" is left out but the blank after it stays,
  // hence the two blanks.
  EXPECT_EQ(fatal_message(("ymoff= " + twenty + " rest").c_str()),
            "line #00042, parameter too long: \"//opt ymoff  " + twenty + " rest.. \"\n");
  // The refused text leaves the marker at its default.
  EXPECT_STREQ(state.ym_off_marker, "[");

  // Wide line numbers are printed whole, not wrapped at 16 bits.
  test_run.line_number = 123456;
  // Cut to 16 bits, 123456 would print as 57920.
  EXPECT_EQ(fatal_message(("kson" + twenty).c_str()),
            "line #123456, parameter too long: \"//opt kson " + twenty + ".. \"\n");
}

TEST_F(OptionsTest, Debug3EchoesWordParameters) {
  // The flag has to be set before the keywords are applied, since the echo is written while each
  // one is read. A missing parameter still gives a line, with nothing after the colon and blank.
  state.debug3 = 1;
  apply("ymon = ab");
  apply("ksoff");
  EXPECT_EQ(flushed_err(), "debug3: //opt ymon: ab\ndebug3: //opt ksoff: \n");
}

TEST_F(OptionsTest, SwitchesOnlyOnTheCommandLine) {
  // An empty switch is accepted, although apply_option returns 0 for the same text. Handed on like
  // an ordinary keyword, it would end as an unknown option.
  EXPECT_EQ(process_switch(state, "", err), SwitchOutcome::kApplied);
  EXPECT_EQ(process_switch(state, "silent", err), SwitchOutcome::kApplied);
  EXPECT_EQ(state.output_enabled, 0);
  EXPECT_EQ(process_switch(state, "debug1", err), SwitchOutcome::kApplied);
  EXPECT_EQ(process_switch(state, "debug 3", err), SwitchOutcome::kApplied);
  EXPECT_EQ(process_switch(state, "debug5", err), SwitchOutcome::kApplied);
  EXPECT_EQ(state.debug1, 1);
  // Levels are separate flags, not a threshold: "debug 3" sets debug3 and leaves debug2 alone.
  EXPECT_EQ(state.debug2, 0);
  EXPECT_EQ(state.debug3, 1);
  EXPECT_EQ(state.debug4, 0);
  EXPECT_EQ(state.debug5, 1);
  EXPECT_EQ(process_switch(state, "CAPOFF", err), SwitchOutcome::kApplied);
  EXPECT_EQ(state.capitals, 0);
  EXPECT_EQ(flushed_err(), "");
}

// Switch words must match in case and in full, so "Silent" and "silently" fail, unlike option
// keywords. A keyword refused with 0, such as a bare "banw", is fatal here, while "banw=300" keeps
// its own message. 4294967297 is 2^32 + 1 and would pass as level 1 if it wrapped.
TEST_F(OptionsTest, BadSwitchesAreFatal) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"Silent", "unknown or illegal option \"Silent\"\n"},
      {"silently", "unknown or illegal option \"silently\"\n"},
      {"DEBUG1", "unknown or illegal option \"DEBUG1\"\n"},
      {"nath", "unknown or illegal option \"nath\"\n"},
      {"banc=", "unknown or illegal option \"banc=\"\n"},
      {"banw", "unknown or illegal option \"banw\"\n"},
      {"xyz", "unknown or illegal option \"xyz\"\n"},
      {"debug", "-debug opt out of range\n"},
      {"debug0", "-debug0 opt out of range\n"},
      {"debug6", "-debug6 opt out of range\n"},
      {"debugx", "-debugx opt out of range\n"},
      {"debug4294967297", "-debug4294967297 opt out of range\n"},
      {"banw=300", "//banw[=]300 illegal. min 14 .. max 256\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fatal_message(c.text, true), c.message) << c.text;
  }
}

TEST_F(OptionsTest, HelpSwitchPrintsHelpOnly) {
  EXPECT_EQ(process_switch(state, "?whatever", err), SwitchOutcome::kHelpShown);
  std::string help = flushed_err();
  // Searching backwards from position 0 can match only at the very start, so 0 means that the help
  // begins with this text.
  EXPECT_EQ(help.rfind("MUNTAL version 1.0.0", 0), 0u);
}

// A code named outright wins without a note, so "an" with "jh" keeps jh. Otherwise "an" brings kw
// and "kh" brings jh, and with both markers kw wins in either order. "quiet" drops the note but
// not the setting.
TEST_F(OptionsTest, Reconciliation) {
  struct Case {
    const char* switches[3];
    uint8_t kw, jh;
    const char* note;
  } cases[] = {
      {{"an"}, 1, 0, "ZOVE/ZERI: //kw is auto-set for //an\n"},
      {{"kh"}, 0, 1, "ZOVE/ZERI: //jh is auto-set for //kh \n"},
      {{"an", "kh"}, 1, 0, "ZOVE/ZERI: //kw is auto-set for //an\n"},
      {{"kh", "an", "quiet"}, 1, 0, ""},
      {{"q", "kh"}, 0, 1, ""},
      {{"an", "jh"}, 0, 1, ""},
      {{"kh", "kw"}, 1, 0, ""},
      {{}, 0, 0, ""},
  };
  for (const Case& c : cases) {
    OptionState fresh;
    std::string text;
    Output sink(&text);
    for (const char* s : c.switches) {
      // Rows with fewer than three switches are filled up with null pointers, which are skipped.
      if (s != nullptr) process_switch(fresh, s, sink);
    }
    reconcile_ks_options(fresh, sink);
    sink.flush();
    EXPECT_EQ(fresh.kw, c.kw) << c.note;
    EXPECT_EQ(fresh.jh, c.jh) << c.note;
    EXPECT_EQ(text, c.note);
    // The flag is also raised when the code was set automatically; it stays 0 just in the row
    // without switches.
    EXPECT_EQ(fresh.ks_code_chosen, c.kw | c.jh);
  }
}

TEST_F(OptionsTest, KwWithJhIsFatal) {
  // Either keyword is accepted while the other is set. The conflict comes out at the
  // reconciliation, once all options have been read.
  apply("jh");
  apply("kw");
  try {
    reconcile_ks_options(state, err);
    // Reached if nothing was thrown; without it the test would pass when the conflict goes
    // unnoticed.
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.message, "ZOVE/ZERI: cannot accept both //kw AND //jh\n");
  }
}

TEST_F(OptionsTest, EncodingAndHeightKeywords) {
  struct Case {
    const char* text;
    TextEncoding encoding;
    uint8_t half_height;
  } cases[] = {
      {"utf8", TextEncoding::utf8, 0},
      {"UTF8", TextEncoding::utf8, 0},
      {"euckr", TextEncoding::euc_kr, 0},
      {"EucKr", TextEncoding::euc_kr, 0},
      {"banh", TextEncoding::sjis, 1},
      {"banhalf", TextEncoding::sjis, 1},  // matched by prefix like every keyword
  };
  // Each row checks both settings, so an encoding keyword that moved the height, or the reverse,
  // would show.
  for (const Case& c : cases) {
    OptionState fresh;
    EXPECT_EQ(apply_option(fresh, c.text, err), 1) << c.text;
    EXPECT_EQ(fresh.text_encoding, c.encoding) << c.text;
    EXPECT_EQ(fresh.half_height, c.half_height) << c.text;
  }
  // The defaults come back by name, and nothing else moves.
  const char* sequence[] = {"utf8", "banh", "sjis", "banf"};
  for (const char* text : sequence) EXPECT_EQ(apply(text), 1) << text;
  EXPECT_EQ(state.text_encoding, TextEncoding::sjis);
  EXPECT_EQ(state.half_height, 0);
  // "banh" and "banf" share their first letters with "banc" and "banw", so these two checks make
  // sure that neither was taken for one of those.
  EXPECT_EQ(state.banner_char, '@');
  EXPECT_EQ(state.banner_width, 80);
  // Unfinished keywords are not abbreviations.
  for (const char* text : {"utf", "euc", "sj", "ban"}) {
    OptionState fresh;
    EXPECT_EQ(apply_option(fresh, text, err), 0) << text;
  }
  // As switches they work the same; the classic keywords keep their meaning.
  EXPECT_EQ(process_switch(state, "utf8", err), SwitchOutcome::kApplied);
  EXPECT_EQ(state.text_encoding, TextEncoding::utf8);
  EXPECT_EQ(apply("banw=40"), 40);
  EXPECT_EQ(state.half_height, 0);
}

// A valid UTF-8 character is taken whole, else an EUC-KR pair, whose bytes both lie in A1 to FE,
// else one byte. C0 AF is no valid UTF-8 but fits the pair; in E2 96 the second byte is below A1,
// so E2 stands alone. banner_char holds the first byte of the ink.
TEST_F(OptionsTest, BancTakesAWholeUtf8CharacterAsTheInk) {
  struct Case {
    const char* text;
    char banner_char;
    const char* ink;
  } cases[] = {
      {"banc=#", '#', "#"},
      {"banc=\xE2\x96\x88", '\xE2', "\xE2\x96\x88"},          // U+2588 full block
      {"banc \xE2\x96\x88x", '\xE2', "\xE2\x96\x88"},         // only the first character
      {"banc=\xF0\x9F\x98\x80", '\xF0', "\xF0\x9F\x98\x80"},  // four bytes
      {"banc=\xC3\xA9", '\xC3', "\xC3\xA9"},                  // two bytes
      {"banc=\xE2\x96", '\xE2', "\xE2"},                      // cut short: one byte
      {"banc=\x96\x88", '\x96', "\x96"},                      // continuation byte
      {"banc=\xC0\xAF", '\xC0', "\xC0\xAF"},  // overlong UTF-8, but an EUC-KR pair (drawn as one
                                              // only under EUC-KR)
      {"banc=\xA1\xE1", '\xA1', "\xA1\xE1"},  // EUC-KR ■
      {"banc=\xA1\x41", '\xA1', "\xA1"},      // a lead byte and ASCII: one byte
      {"banc=\xED\xA0\x80", '\xED', "\xED"},  // surrogate
      {"banc=\x82\xA0", '\x82', "\x82"},      // Shift JIS pair
  };
  for (const Case& c : cases) {
    OptionState fresh;
    EXPECT_EQ(apply_option(fresh, c.text, err), 1) << c.text;
    EXPECT_EQ(fresh.banner_char, c.banner_char) << c.text;
    EXPECT_STREQ(fresh.banner_ink, c.ink) << c.text;
  }
  // Either order of "banc" and "utf8" gives the same settings.
  OptionState first;
  // Here the ink is read while the encoding is still the default sjis, in the second record after
  // utf8 is set. Equal results show that splitting off the character does not depend on the
  // encoding in force.
  apply_option(first, "banc=\xE2\x96\x88", err);
  apply_option(first, "utf8", err);
  OptionState second;
  apply_option(second, "utf8", err);
  apply_option(second, "banc=\xE2\x96\x88", err);
  EXPECT_STREQ(first.banner_ink, second.banner_ink);
  EXPECT_EQ(first.banner_char, second.banner_char);
  EXPECT_EQ(first.text_encoding, second.text_encoding);
}

TEST_F(OptionsTest, ModernSyllableKeywords) {
  struct Case {
    const char* text;
    int16_t result;
    uint8_t all_syllables;
  } cases[] = {
      {"modern", 1, 1},   {"MODERN", 1, 1}, {"modernity", 1, 1},  // by prefix, as every keyword
      {"nomodern", 1, 0}, {"mod", 0, 0},    {"nomod", 0, 0},     {"modrn", 0, 0},
  };
  for (const Case& c : cases) {
    OptionState fresh;
    // Set first for "nomodern", so that a classic keyword taking the text
    // before it would show.
    fresh.all_syllables = c.text[0] == 'n' ? 1 : 0;
    uint8_t before = fresh.all_syllables;
    EXPECT_EQ(apply_option(fresh, c.text, err), c.result) << c.text;
    // A refused text must leave the preset value, whatever the table says: "nomod" begins with
    // "n", so the field is set to 1 and has to stay 1.
    EXPECT_EQ(fresh.all_syllables, c.result != 0 ? c.all_syllables : before) << c.text;
  }
  EXPECT_EQ(process_switch(state, "modern", err), SwitchOutcome::kApplied);
  EXPECT_EQ(state.all_syllables, 1);
  EXPECT_FALSE(is_listed_option("modern"));
}

// A text counts as listed when either list matches, by prefix and without regard to case. A
// leading blank or an empty text matches nothing.
TEST(ListedOptions, BothListsAndOnlyThem) {
  struct Case {
    const char* text;
    bool listed;
  } cases[] = {
      {"delim=x", true}, {"CAPON", true},  {"capoff", true},   {"nath", true},
      {"ymon", true},    {"ymoff", true},  {"inym", true},     {"outym", true},
      {"vvoice", true},  {"nvoice", true}, {"norm", true},     {"trans", true},
      {"notrans", true}, {"optdft", true}, {"dump", true},     {"quiet", true},
      {"kw", false},     {"optrm", false}, {"optthru", false}, {"banw=20", false},
      {"banc", false},   {"kson", false},  {"seox", false},    {" q", false},
      {"", false},       {"utf8", false},  {"euckr", false},   {"sjis", false},
      {"banh", false},   {"banf", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_listed_option(c.text), c.listed) << c.text;
  // The two lists are told apart here: "ymonx" is found through the prefix "ymon", which belongs
  // to the tool list and not to the common one.
  EXPECT_TRUE(keyword_list_matches("ymonx", tool_keyword_list));
  EXPECT_FALSE(keyword_list_matches("ymonx", common_keyword_list));
}

}  // namespace
}  // namespace muntal
