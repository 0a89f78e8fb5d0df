// The long options against a fresh settings record per case: what each sets,
// which arguments they take, the messages of bad ones, and the table that
// --help and the completion scripts are built from.
#include "driver/long_options.h"
#include "banner/output_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "driver/diagnostics.h"

namespace muntal {
namespace {

// Runs option lists through apply_long_option and finish_long_options and compares the settings,
// output and messages with what is expected. The parse helper starts from default records, feeds
// the arguments call by call, and turns a FatalError into text, so a test can check a refusal as
// easily as a setting. Most tests are tables: a local Case array, a loop, and a trace that
// identifies the failing entry. The others check the option table itself, the help text built from
// it, and the order in which effects are stored. Nothing is shared between cases, since each parse
// builds its own state.
struct Parsed {
  OptionState state;
  RunState run_state;
  // Holds what was written to the context's standard output, which is where --help and --version
  // answer. It can be read once parse has flushed.
  std::string out;
  std::string message;    // of the fatal error, or empty
  std::vector<int> used;  // arguments taken by each call
  // Passed by reference to each apply_long_option call, so after several calls it shows the
  // outcome as the last one left it. kHelpShown is the value that makes parse stop early.
  SwitchOutcome outcome = SwitchOutcome::kApplied;
};

// Applies `args` as the driver does with options only: each call takes what
// apply_long_option says it used.
Parsed parse(const std::vector<const char*>& args, int terminal_columns = 0) {
  Parsed p;
  RunEnvironment environment;
  environment.terminal_columns = terminal_columns;
  std::string err_text;
  Output out(&p.out);
  // Text sent here is dropped when parse returns. The messages that the tests compare come from
  // the exception instead.
  Output err(&err_text);
  // The context refers to the records inside p rather than copying them, so each action writes
  // straight into the result. The members not listed take their defaults: no format, colour or
  // fragment given yet.
  LongOptionContext context{p.state, p.run_state, environment, out, err};
  try {
    // The step is missing from the loop header because an option may take one or two arguments.
    // With "--width", "40", "han", the first call returns 2 and i moves to "han", where the call
    // returns 0.
    for (size_t i = 0; i < args.size();) {
      // The count shrinks along with the pointer. It is how a missing value is noticed: "-w" as
      // the last argument is passed with a count of 1, so no next argument can be read as its
      // value.
      int used =
          apply_long_option(context, args.data() + i, static_cast<int>(args.size() - i), p.outcome);
      // Recorded before the test for 0, so a list that ends at a classic switch or a word shows a
      // final 0, as in {1, 0}. A call that throws records nothing.
      p.used.push_back(used);
      // A return of 0 has to leave the loop, because i would not advance and the same argument
      // would be tried for ever. After help or version the remaining arguments are ignored.
      if (used == 0 || p.outcome == SwitchOutcome::kHelpShown) break;
      i += static_cast<size_t>(used);
    }
    // Conflicts can be judged only when the whole list has been read, and this step may throw as
    // well, so it stays inside the try block. It also runs after a stop at a word, but not after
    // help or version.
    if (p.outcome != SwitchOutcome::kHelpShown) finish_long_options(context);
  } catch (const FatalError& e) {
    // Each refusal of the command line is expected to carry exit status 1. Checking it here covers
    // every test that goes through parse.
    EXPECT_EQ(e.status, 1);
    p.message = e.message;
  }
  // Flushed after the try block, so that text written before an error reaches p.out too.
  out.flush();
  return p;
}

// Checks one setting per case against default records. Cases with two options start by moving the
// setting away from its default, so that the second option has something to undo: "--half" then
// "--full" must end at 0.
TEST(LongOptions, WhatEachSets) {
  struct Case {
    const char* name;
    std::vector<const char*> args;
    // The lambdas take auto&, which deduces const types here, so a check can read the records but
    // cannot change them.
    std::function<bool(const OptionState&, const RunState&)> check;
    // Left out by the cases that do not depend on the terminal, which makes it 0. The widths are
    // limited to 14 to 256: 57 columns give 57, 9 give 14, 300 give 256, and an unknown width
    // gives 80.
    int terminal_columns = 0;
  } cases[] = {
      {"align center", {"--align=center"}, [](auto& s, auto&) { return s.align == Align::center; }},
      {"align centre", {"--align=centre"}, [](auto& s, auto&) { return s.align == Align::center; }},
      {"align right, value apart",
       {"--align", "right"},
       [](auto& s, auto&) { return s.align == Align::right; }},
      {"align in capitals",
       {"--align=RIGHT"},
       [](auto& s, auto&) { return s.align == Align::right; }},
      {"align left after right",
       {"--align=right", "--align=left"},
       [](auto& s, auto&) { return s.align == Align::left; }},
      {"width", {"--width=40"}, [](auto& s, auto&) { return s.banner_width == 40; }},
      {"width, value apart",
       {"--width", "14"},
       [](auto& s, auto&) { return s.banner_width == 14; }},
      {"width 256 with a sign",
       {"--width=+256"},
       [](auto& s, auto&) { return s.banner_width == 256; }},
      {"-w apart", {"-w", "40"}, [](auto& s, auto&) { return s.banner_width == 40; }},
      {"-w attached", {"-w40"}, [](auto& s, auto&) { return s.banner_width == 40; }},
      {"terminal", {"--terminal"}, [](auto& s, auto&) { return s.banner_width == 57; }, 57},
      {"-t", {"-t"}, [](auto& s, auto&) { return s.banner_width == 57; }, 57},
      {"termwidth", {"--termwidth"}, [](auto& s, auto&) { return s.banner_width == 57; }, 57},
      {"terminal unknown: 80", {"--terminal"}, [](auto& s, auto&) { return s.banner_width == 80; }},
      {"narrow terminal: 14",
       {"--terminal"},
       [](auto& s, auto&) { return s.banner_width == 14; },
       9},
      {"wide terminal: 256",
       {"--terminal"},
       [](auto& s, auto&) { return s.banner_width == 256; },
       300},
      {"the later width wins",
       {"--terminal", "--width=30"},
       [](auto& s, auto&) { return s.banner_width == 30; },
       57},
      {"utf8",
       {"--encoding=utf8"},
       [](auto& s, auto&) { return s.text_encoding == TextEncoding::utf8; }},
      {"UTF-8",
       {"--encoding=UTF-8"},
       [](auto& s, auto&) { return s.text_encoding == TextEncoding::utf8; }},
      {"euc-kr apart",
       {"--encoding", "euc-kr"},
       [](auto& s, auto&) { return s.text_encoding == TextEncoding::euc_kr; }},
      {"sjis after utf8",
       {"--encoding=utf8", "--encoding=shift_jis"},
       [](auto& s, auto&) { return s.text_encoding == TextEncoding::sjis; }},
      {"ink",
       {"--ink=#"},
       [](auto& s, auto&) { return s.banner_char == '#' && std::strcmp(s.banner_ink, "#") == 0; }},
      {"ink blank", {"--ink", " "}, [](auto& s, auto&) { return s.banner_char == ' '; }},
      {"ink of one UTF-8 character",
       {"--ink=\xE2\x96\x88"},
       [](auto& s, auto&) { return std::strcmp(s.banner_ink, "\xE2\x96\x88") == 0; }},
      {"ink of one byte beyond ASCII",
       {"--ink=\x82"},
       [](auto& s, auto&) { return s.banner_char == '\x82'; }},
      {"half", {"--half"}, [](auto& s, auto&) { return s.half_height == 1; }},
      {"full after half", {"--half", "--full"}, [](auto& s, auto&) { return s.half_height == 0; }},
      {"latin", {"--latin"}, [](auto&, auto& run) { return run.in_romanized == 0; }},
      {"ym-roman after latin",
       {"--latin", "--ym-roman"},
       [](auto&, auto& run) { return run.in_romanized == 1; }},
      {"all syllables", {"--all-syllables"}, [](auto& s, auto&) { return s.all_syllables == 1; }},
      {"ks syllables after all syllables",
       {"--all-syllables", "--ks-syllables"},
       [](auto& s, auto&) { return s.all_syllables == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = parse(c.args, c.terminal_columns);
    // Checked as well as the setting, because an option list that ended in an error could still
    // have set the expected field before it.
    EXPECT_EQ(p.message, "");
    EXPECT_TRUE(c.check(p.state, p.run_state));
  }
}

// A long option that mirrors a classic keyword leaves the record as the
// keyword does, field by field where either could set it.
TEST(LongOptions, SetWhatTheirClassicKeywordSets) {
  struct Case {
    std::vector<const char*> args;
    const char* keyword;
  } cases[] = {
      {{"--width=40"}, "banw=40"},
      {{"-w", "+256"}, "banw=+256"},
      {{"--ink=#"}, "banc=#"},
      {{"--ink", " "}, "banc= "},
      {{"--ink=\xE2\x96\x88"}, "banc=\xE2\x96\x88"},
      {{"--ink=\x82"}, "banc=\x82"},
      {{"--encoding=utf8"}, "utf8"},
      {{"--encoding=euc-kr"}, "euckr"},
      {{"--encoding=utf8", "--encoding=sjis"}, "sjis"},
      {{"--half"}, "banh"},
      {{"--half", "--full"}, "banf"},
      {{"--latin"}, "outym"},
      {{"--latin", "--ym-roman"}, "inym"},
      {{"--all-syllables"}, "modern"},
      {{"--all-syllables", "--ks-syllables"}, "nomodern"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    Parsed p = parse(c.args);
    // A fatal assertion leaves the whole test, so the later cases are not tried if an option is
    // refused here.
    ASSERT_EQ(p.message, "");
    OptionState state;
    RunState run;
    std::string err_text;
    Output err(&err_text);
    // The keyword must be accepted before the records are compared. Otherwise the option would be
    // measured against a record that may still hold its defaults.
    EXPECT_NE(apply_option(state, run, c.keyword, err), 0);
    EXPECT_EQ(p.state.banner_width, state.banner_width);
    EXPECT_EQ(p.state.banner_char, state.banner_char);
    // Compared as text because the ink may be several bytes long, as with the three bytes of
    // "\xE2\x96\x88". The banner_char comparison covers the single-byte field beside it.
    EXPECT_STREQ(p.state.banner_ink, state.banner_ink);
    EXPECT_EQ(p.state.text_encoding, state.text_encoding);
    EXPECT_EQ(p.state.half_height, state.half_height);
    EXPECT_EQ(p.state.all_syllables, state.all_syllables);
    EXPECT_EQ(p.run_state.in_romanized, run.in_romanized);
  }
}

// Compares the full list of return values, since a wrong count would make the driver skip a word
// or draw an option's value. "-W", "40" gives {1, 0}: -W has no value, so 40 is left as a word,
// whereas "-w", "40" gives {2}.
TEST(LongOptions, ArgumentsTaken) {
  struct Case {
    const char* name;
    std::vector<const char*> args;
    std::vector<int> used;
  } cases[] = {
      {"a value after = takes one", {"--width=40", "han"}, {1, 0}},
      {"a value apart takes two", {"--width", "40", "han"}, {2, 0}},
      {"the next argument whatever it holds", {"--ink", "-", "han"}, {2, 0}},
      {"-w apart takes two", {"-w", "40"}, {2}},
      {"-w attached takes one", {"-w40", "x"}, {1, 0}},
      {"an option without a value", {"--latin", "40"}, {1, 0}},
      // Not options of this table: classic switches and words.
      {"a classic switch", {"-banw=40"}, {0}},
      {"a word", {"han"}, {0}},
      {"a lone -", {"-"}, {0}},
      {"//help is no long option", {"//help"}, {0}},
      {"-h with more is classic", {"-hx"}, {0}},
      {"-t with more is classic", {"-t40"}, {0}},
      {"-w and letters is classic", {"-wabc"}, {0}},
      {"-W is figlet's full width", {"-W", "40"}, {1, 0}},
      {"-f takes the next argument", {"-f", "slant", "x"}, {2, 0}},
      {"-k with more is classic", {"-kw"}, {0}},
      {"-c with more is classic", {"-capon"}, {0}},
      {"-d with more is classic", {"-delim=x"}, {0}},
      {"-q is classic", {"-q"}, {0}},
      {"-I attached takes one", {"-I2"}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = parse(c.args);
    // An empty message also shows that finish_long_options found no conflict among the options
    // read before the stop.
    EXPECT_EQ(p.message, "");
    EXPECT_EQ(p.used, c.used);
  }
}

// Compares whole messages, so a changed wording or range must be changed here too. The option
// appears as it was typed: the same bad width is reported "for --width" or "for -w".
TEST(LongOptions, BadOnesAreFatal) {
  // Every message names the value as typed, says what would be valid and
  // where help is.
  const std::string help = "Try 'muntal --help' for more information.\n";
  // Begins with the colon because each case supplies the text before it, up to the option's
  // spelling. The numeric cases cover both edges, 13 and 257, and overflow: 4294967376 is 2^32 +
  // 80, which would pass as 80 if it were cut to 32 bits.
  const std::string width = ": a number from 14 to 256\n" + help;
  struct Case {
    std::vector<const char*> args;
    std::string message;
  } cases[] = {
      {{"--foo"}, "muntal: unknown option '--foo'\n" + help},
      {{"--foo=1"}, "muntal: unknown option '--foo=1'\n" + help},
      {{"---help"}, "muntal: unknown option '---help'; did you mean '--help'?\n" + help},
      {{"--=x"}, "muntal: unknown option '--=x'\n" + help},
      {{"--Help"}, "muntal: unknown option '--Help'; did you mean '--help'?\n" + help},
      {{"--hel"}, "muntal: unknown option '--hel'; did you mean '--help'?\n" + help},
      {{"--term"},
       "muntal: unknown option '--term'; did you mean '--terminal', '--termwidth'?\n" + help},
      {{"--help=yes"}, "muntal: option '--help' takes no value\n" + help},
      {{"--latin="}, "muntal: option '--latin' takes no value\n" + help},
      {{"--width"}, "muntal: option '--width' needs a value\n" + help},
      {{"-w"}, "muntal: option '-w' needs a value\n" + help},
      {{"--align"}, "muntal: option '--align' needs a value\n" + help},
      {{"--width=13"}, "muntal: invalid value '13' for --width" + width},
      {{"--width", "257"}, "muntal: invalid value '257' for --width" + width},
      {{"-w", "5"}, "muntal: invalid value '5' for -w" + width},
      {{"-w", "-20"}, "muntal: invalid value '-20' for -w" + width},
      {{"-w4294967376"}, "muntal: invalid value '4294967376' for -w" + width},
      {{"--width=99999999999999999999"},
       "muntal: invalid value '99999999999999999999' for --width" + width},
      {{"--width=abc"}, "muntal: invalid value 'abc' for --width" + width},
      {{"--width="}, "muntal: invalid value '' for --width" + width},
      {{"--width=40x"}, "muntal: invalid value '40x' for --width" + width},
      {{"--width= 40"}, "muntal: invalid value ' 40' for --width" + width},
      {{"-w", "wide"}, "muntal: invalid value 'wide' for -w" + width},
      {{"--align=middle"},
       "muntal: invalid value 'middle' for --align: left, center or right\n" + help},
      {{"--align", "--"}, "muntal: invalid value '--' for --align: left, center or right\n" + help},
      {{"--align="}, "muntal: invalid value '' for --align: left, center or right\n" + help},
      {{"--encoding=latin1"},
       "muntal: invalid value 'latin1' for --encoding: utf8, euckr or sjis\n" + help},
      {{"--ink=ab"}, "muntal: invalid value 'ab' for --ink: one character\n" + help},
      {{"--ink="}, "muntal: invalid value '' for --ink: one character\n" + help},
      {{"--ink=\xE2\x96\x88x"},
       "muntal: invalid value '\xE2\x96\x88x' for --ink: one character\n" + help},
      {{"--latin", "--align=up"},
       "muntal: invalid value 'up' for --align: left, center or right\n" + help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(parse(c.args).message, c.message);
  }
}

// Shows that a conflict does not depend on the order of the options: "--fragment" and
// "--format=svg" give the same message both ways round. When a format is given twice the later one
// counts, so html followed by ansi is refused with "--format=ansi" in the message.
TEST(LongOptions, ConflictsNameBothOptions) {
  const std::string help = "Try 'muntal --help' for more information.\n";
  const std::string fragment_svg =
      "muntal: options '--fragment' and '--format=svg' conflict: only the html form has a "
      "fragment\n" +
      help;
  // Starts after the two quoted options, which differ by case. The list of forms is part of the
  // expected text, so a new form with colour has to be added here and in the similar message among
  // the bad effect values.
  const std::string no_colour =
      " conflict: that form has no colour (the forms with colour: half, ansi, html, svg, "
      "braille, quadrant, sextant, irc, bbcode, png)\n";
  struct Case {
    std::vector<const char*> args;
    // "--scale=8" alone is a conflict although no format was typed: the form is then text, and the
    // message names it as "--format=text".
    std::string message;  // empty: no conflict
  } cases[] = {
      {{"--fragment"}, "muntal: option '--fragment' needs --format=html\n" + help},
      {{"--color=red", "--fragment"}, "muntal: option '--fragment' needs --format=html\n" + help},
      {{"--format=svg", "--fragment"}, fragment_svg},
      {{"--fragment", "--format=svg"}, fragment_svg},
      {{"--fragment", "--format=html", "--format=ansi"},
       "muntal: options '--fragment' and '--format=ansi' conflict: only the html form has a "
       "fragment\n" +
           help},
      {{"--color=red", "--format=text"},
       "muntal: options '--color=red' and '--format=text'" + no_colour + help},
      {{"--half", "--format=svg"},
       "muntal: options '--half' and '--format=svg' conflict: that form has no half height\n" +
           help},
      {{"--format=svg", "--half"},
       "muntal: options '--half' and '--format=svg' conflict: that form has no half height\n" +
           help},
      // What goes together.
      {{"--format=html", "--fragment"}, ""},
      {{"--fragment", "--format=html"}, ""},
      {{"--color=red"}, ""},
      {{"--color=red", "--format=ansi"}, ""},
      {{"--color=default", "--format=svg"}, ""},
      {{"--half", "--format=html"}, ""},
      {{"--half", "--format=ansi"}, ""},
      {{"--format=half", "--half"}, ""},
      // The image options with the image forms only.
      {{"--scale=8", "--format=png"}, ""},
      {{"--format=svg", "--background=none", "--scale=1"}, ""},
      {{"--scale=8"},
       "muntal: options '--scale' and '--format=text' conflict: that form is no image (the "
       "images: svg, png)\n" +
           help},
      {{"--background=red", "--format=sextant", "--scale=2"},
       "muntal: options '--scale' and '--format=sextant' conflict: that form is no image (the "
       "images: svg, png)\n" +
           help},
      // The half form is the text form at half height, and takes a colour
      // as --half does.
      {{"--format=half", "--color=Bright-Red"}, ""},
      {{"--format=half", "--background=blue"}, ""},
  };
  for (const Case& c : cases) {
    // Prints the whole list, because many cases share their first argument and differ only in what
    // follows.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(parse(c.args).message, c.message);
  }
}

// Checks the limits of the scale from both sides: 64 is accepted, 0 and 65 are refused. Colour
// names and "none" are matched without regard to case, as "Bright-Blue" and "NONE" show.
TEST(LongOptions, ScaleAndBackground) {
  const std::string help = "Try 'muntal --help' for more information.\n";
  Parsed p = parse({"--format=png", "--scale=64", "--background=Bright-Blue"});
  EXPECT_EQ(p.message, "");
  EXPECT_EQ(p.state.image_scale, 64);
  EXPECT_EQ(p.state.background.kind, ColorKind::bright);
  EXPECT_EQ(p.state.background_none, 0);
  p = parse({"--format=png", "--background=red", "--background=NONE"});
  // The later --background replaces the earlier one: red, then NONE, ends with no background.
  EXPECT_EQ(p.state.background_none, 1);
  EXPECT_EQ(parse({"--format=png"}).state.image_scale, kDefaultImageScale);
  for (const char* bad : {"0", "65", "", "4x", "-1", "99999999999"}) {
    SCOPED_TRACE(bad);
    // Needs a name of its own: parse receives only a pointer to the characters, so the string has
    // to live until the call is over.
    const std::string arg = std::string("--scale=") + bad;
    EXPECT_EQ(parse({"--format=png", arg.c_str()}).message,
              std::string("muntal: invalid value '") + bad +
                  "' for --scale: a number from 1 to 64\n" + help);
  }
  // "rainbow" is a value that --color takes but --background does not. "#12345" has five digits,
  // between the accepted lengths of three and six.
  for (const char* bad : {"rainbow", "transparent", "#12345"}) {
    SCOPED_TRACE(bad);
    const std::string arg = std::string("--background=") + bad;
    EXPECT_EQ(parse({"--format=svg", arg.c_str()}).message,
              std::string("muntal: invalid value '") + bad +
                  "' for --background: black, red, green, yellow, blue, magenta, cyan, white, "
                  "bright-NAME, #rrggbb, #rgb, default or none\n" +
                  help);
  }
}

// Checks that text typed by the user cannot act on the terminal when a message repeats it. Control
// bytes come out as backslash and three octal digits, so ESC becomes \033, while a tab stays as it
// is. Long text is cut after 64 characters and marked with "...".
TEST(LongOptions, MessagesEchoControlsAndCutLongText) {
  const std::string help = "Try 'muntal --help' for more information.\n";
  const std::string align = " for --align: left, center or right\n" + help;
  const std::string colours =
      " for --color: black, red, green, yellow, blue, magenta, cyan, white, bright-NAME, "
      "#rrggbb, #rgb, rainbow, default, or a gradient COLOUR:COLOUR[:...] of 2 to 8 colours\n" +
      help;
  const std::string no_width =
      " for --ink: one character that takes a column (this one has no width)\n" + help;
  // Exactly the limit, so it appears whole in exact_value. With "yz" added it is 66 characters,
  // and the message keeps the first 64.
  const std::string sixty_four(64, 'x');
  // Shows that the limit counts characters and not bytes: 70 syllables are 210 bytes, and the
  // message keeps 64 syllables, which are 192 bytes. A cut by bytes could split a syllable.
  std::string hangul;  // 70 syllables of three bytes
  for (int i = 0; i < 70; ++i) hangul += "\xED\x95\x9C";
  // These strings are built before the table because its entries hold pointers into them.
  const std::string long_value = "--align=" + sixty_four + "yz";
  const std::string exact_value = "--align=" + sixty_four;
  const std::string hangul_value = "--align=" + hangul;
  // The dashes count towards the limit too. "--" and 64 letters make 66 characters, so the message
  // shows the dashes and 62 letters.
  const std::string long_option = "--" + sixty_four;
  struct Case {
    // Some literals are split in two, as "\xC2\x9B" and "1m", because a hexadecimal escape takes
    // in every hexadecimal digit that follows it and would swallow the 1.
    std::vector<const char*> args;
    std::string message;
  } cases[] = {
      {{"--color=x\x1b[2J\a"}, "muntal: invalid value 'x\\033[2J\\007'" + colours},
      {{"--align=\xC2\x9B"
        "1m"},
       "muntal: invalid value '\\302\\2331m'" + align},
      {{"--align=a\tb\x7f"}, "muntal: invalid value 'a\tb\\177'" + align},
      // A raw C1 byte, an overlong ESC and a bidirectional control, each as
      // one character; the characters around them whole.
      {{"--align=\x9B"
        "2J\xC0\x9B\xE2\x80\xAE\xED\x95\x9C"},
       "muntal: invalid value '\\2332J\xC0\\233\\342\\200\\256\xED\x95\x9C'" + align},
      {{"--format=\x1b"},
       "muntal: invalid value '\\033' for --format: one of: " + output_form_names() + "\n" + help},
      {{"--encoding=\r"},
       "muntal: invalid value '\\015' for --encoding: utf8, euckr or sjis\n" + help},
      {{"--ink=\x1b\x1b"}, "muntal: invalid value '\\033\\033' for --ink: one character\n" + help},
      // An ink of no width: a zero-width space, a combining mark, a direction
      // control (escaped as every echoed one is).
      {{"--ink=\xE2\x80\x8B"}, "muntal: invalid value '\xE2\x80\x8B'" + no_width},
      {{"--ink=\xCC\x81"}, "muntal: invalid value '\xCC\x81'" + no_width},
      {{"--ink=\xE2\x80\xAE"}, "muntal: invalid value '\\342\\200\\256'" + no_width},
      {{"-w", "4\x1b"}, "muntal: invalid value '4\\033' for -w: a number from 14 to 256\n" + help},
      {{"--x\x1b]0;t\a"}, "muntal: unknown option '--x\\033]0;t\\007'\n" + help},
      {{long_value.c_str()}, "muntal: invalid value '" + sixty_four + "...'" + align},
      {{exact_value.c_str()}, "muntal: invalid value '" + sixty_four + "'" + align},
      {{hangul_value.c_str()},
       "muntal: invalid value '" + hangul.substr(0, 64 * 3) + "...'" + align},
      {{long_option.c_str()},
       "muntal: unknown option '--" + sixty_four.substr(2) + "...'\n" + help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(parse(c.args).message, c.message);
  }
}

// The expected help is produced by write_long_help itself, so this test checks that both spellings
// print it and stop, not what it says.
TEST(LongOptions, HelpAndVersionEndTheRun) {
  std::string help;
  Output help_out(&help);
  write_long_help(help_out);
  help_out.flush();
  for (const char* spelling : {"--help", "-h"}) {
    SCOPED_TRACE(spelling);
    // "--foo" would be a fatal error if it were reached, so an empty message proves that parsing
    // stopped at the help option.
    Parsed p = parse({spelling, "--foo"});
    EXPECT_EQ(p.outcome, SwitchOutcome::kHelpShown);
    EXPECT_EQ(p.message, "");  // the option after it is never looked at
    EXPECT_EQ(p.out, help);
  }
  Parsed version = parse({"--version"});
  EXPECT_EQ(version.outcome, SwitchOutcome::kHelpShown);
  // A search backwards from position 0 can match only at the start of the text, so this requires
  // the version line to come first.
  EXPECT_EQ(version.out.rfind(std::string("muntal ") + kProgramVersion + "\n", 0), 0u);
  EXPECT_NE(version.out.find("Licence: MIT"), std::string::npos);
}

// Checks the rules that a new table entry must keep, whichever option it is. They matter beyond
// parsing, since the help is built from the same entries.
TEST(LongOptions, TableIsConsistent) {
  std::set<std::string> names;
  std::set<char> short_names;
  for (const LongOption& option : long_options()) {
    SCOPED_TRACE(option.name);
    // Inserting into a set reports false for a name already there, so the second entry of a pair
    // is the one that fails.
    EXPECT_TRUE(names.insert(option.name).second) << "name twice";
    if (option.short_name != 0) {
      EXPECT_TRUE(short_names.insert(option.short_name).second);
    }
    // The value name must be present exactly when the option can take a value. Optional values
    // count here too, so an entry such as --border needs one.
    EXPECT_EQ(option.value != LongOptionValue::none, option.value_name != nullptr);
    EXPECT_NE(option.help[0], '\0');
    EXPECT_NE(option.apply, nullptr);
    // The first "=" of an argument separates the name from its value, so a name that contained one
    // could not be typed.
    EXPECT_EQ(std::strchr(option.name, '='), nullptr);
    // Compares addresses: the lookup must return this very entry, not merely one with an equal
    // name.
    EXPECT_EQ(find_long_option(option.name, std::strlen(option.name)), &option);
  }
  // The lookup is exact, and a prefix finds nothing. The "did you mean" suggestions for "--hel"
  // are therefore not lookup results.
  EXPECT_EQ(find_long_option("hel", 3), nullptr);
}

TEST(LongOptions, HelpListsEveryOptionWithinEightyColumns) {
  std::string help;
  Output out(&help);
  write_long_help(out);
  out.flush();
  for (const LongOption& option : long_options()) {
    // The two blanks are part of the search, so a mention of the option after a single blank in
    // running text does not count as its entry.
    EXPECT_NE(help.find(std::string("  --") + option.name), std::string::npos) << option.name;
  }
  // Every classic keyword is named too.
  for (const char* keyword :
       {"banw",  "banc",   "banh",   "banf",   "utf8",  "euckr",  "sjis",    "outym",
        "inym",  "capoff", "capon",  "delim",  "nath",  "ymon",   "ymoff",   "seox",
        "notra", "trans",  "silent", "debug1", "optrm", "optdft", "optthru", "kw",
        "jh",    "an",     "kh",     "kson",   "ksoff", "q",      "jnew",    "jold",
        "vtrig", "ntrig",  "vvoice", "nvoice", "norm",  "dosv",   "dump"}) {
    // Either spelling is enough, since the help may show a keyword with "-" or with "//".
    bool named = help.find(std::string("-") + keyword) != std::string::npos ||
                 help.find(std::string("//") + keyword) != std::string::npos;
    EXPECT_TRUE(named) << keyword;
  }
  // Columns as a terminal counts them: a Hangul syllable takes two.
  size_t start = 0;
  while (start < help.size()) {
    size_t end = help.find('\n', start);
    // Must stop the test, not just report: npos + 1 wraps round to 0, so the loop would start
    // again at the first line and never end.
    ASSERT_NE(end, std::string::npos) << "the help ends with a line feed";
    std::string line = help.substr(start, end - start);
    int columns = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      // Bytes are counted by their role in UTF-8. An ASCII byte is one column, the lead byte of a
      // three-byte syllable is two, and continuation bytes from 0x80 to 0xBF add nothing: ED 95 9C
      // gives 2 + 0 + 0.
      if (c < 0x80) {
        ++columns;
      } else if (c >= 0xE0) {
        columns += 2;  // the examples' Hangul
      }
    }
    EXPECT_LE(columns, 80) << line;
    start = end + 1;
  }
}

}  // namespace
}  // namespace muntal

namespace muntal {
namespace {

// Effects form a list and are not merged, so a second --shadow or --border adds a step. Of the
// eight options here six are steps; --padding and --vertical go into fields of their own, wherever
// they stand among the others.
TEST(LongOptions, EffectsInTheOrderGiven) {
  Parsed p = parse({"--shadow", "--border=rounded", "--rotate=270", "--shadow=-2,3", "--padding=2",
                    "--crop", "--border", "--vertical=upright"});
  ASSERT_EQ(p.message, "");
  // Stops the test on a wrong count, because the lines below index the steps up to 5.
  ASSERT_EQ(p.state.effect_count, 6);
  const EffectStep* e = p.state.effects;
  EXPECT_EQ(e[0].kind, EffectKind::shadow);
  // Without a value the shadow falls one across and one down. With "-2,3" the first number is
  // stored in first and the second in second.
  EXPECT_EQ(e[0].first, 1);
  EXPECT_EQ(e[0].second, 1);
  EXPECT_EQ(e[1].kind, EffectKind::border);
  EXPECT_EQ(e[1].first, static_cast<int>(BorderStyle::rounded));
  EXPECT_EQ(e[2].kind, EffectKind::rotate);
  // The angle is stored as quarter turns: 270 / 90 = 3.
  EXPECT_EQ(e[2].first, 3);
  EXPECT_EQ(e[3].kind, EffectKind::shadow);
  EXPECT_EQ(e[3].first, -2);
  EXPECT_EQ(e[3].second, 3);
  EXPECT_EQ(e[4].kind, EffectKind::crop);
  EXPECT_EQ(e[5].first, static_cast<int>(BorderStyle::single));
  EXPECT_EQ(p.state.border_padding, 2);
  EXPECT_EQ(p.state.setting, Setting::vertical_upright);
  // An optional value is never the next argument.
  Parsed q = parse({"--border", "rounded"});
  // Only --border itself is used; "rounded" remains as a word to be drawn.
  EXPECT_EQ(q.used.front(), 1);
  EXPECT_EQ(parse({"--vertical", "--horizontal"}).state.setting, Setting::horizontal);
  EXPECT_EQ(parse({"--vertical"}).state.setting, Setting::vertical);
}

// Covers the colours that belong to effects rather than to the ink, and how they influence the
// choice of form when no --format is given.
TEST(LongOptions, ShadowAndFrameColoursAndShadowInk) {
  Parsed p =
      parse({"--shadow-color=#123", "--border-color=bright-red", "--shadow-ink=\xE2\x96\x91"});
  ASSERT_EQ(p.message, "");
  EXPECT_EQ(p.state.shadow_color.kind, ColorKind::rgb);
  // In the short form each digit is doubled, so "#123" means 11, 22, 33 in hexadecimal.
  EXPECT_EQ(p.state.shadow_color.red, 0x11);
  EXPECT_EQ(p.state.shadow_color.blue, 0x33);
  EXPECT_EQ(p.state.border_color.kind, ColorKind::bright);
  EXPECT_STREQ(p.state.shadow_ink, "\xE2\x96\x91");
  // Either colour alone chooses the coloured text form, as --color does;
  // "default" is no colour and chooses nothing.
  EXPECT_EQ(p.state.output_format, OutputFormat::ansi);
  EXPECT_EQ(parse({"--border-color=default"}).state.output_format, OutputFormat::text);
  EXPECT_EQ(parse({"--border-color=red", "--format=svg"}).state.output_format, OutputFormat::svg);
  EXPECT_EQ(parse({"--shadow-ink=."}).state.output_format, OutputFormat::text);
  // The half form with one is the coloured form at half height.
  Parsed half = parse({"--format=half", "--shadow-color=blue"});
  EXPECT_EQ(half.message, "");
  EXPECT_EQ(half.state.output_format, OutputFormat::ansi);
  EXPECT_EQ(half.state.half_height, 1);
}

// Covers what the effect options refuse: unknown names, numbers just past a limit such as 17, and
// a shadow with one number instead of two. The effect colours take a single colour, so "rainbow"
// and the gradient "red:blue" are invalid here although --color accepts such values.
TEST(LongOptions, BadEffectValues) {
  const std::string help = "Try 'muntal --help' for more information.\n";
  const struct {
    std::vector<const char*> args;
    std::string message;
  } cases[] = {
      {{"--border=wavy"},
       "muntal: invalid value 'wavy' for --border: single, double, rounded, heavy, ascii or "
       "dots\n" +
           help},
      {{"--rotate=45"}, "muntal: invalid value '45' for --rotate: 90, 180 or 270\n" + help},
      {{"--shadow=2"},
       "muntal: invalid value '2' for --shadow: two numbers from -16 to 16, across and down, as "
       "2,1\n" +
           help},
      {{"--shadow=1,17"},
       "muntal: invalid value '1,17' for --shadow: two numbers from -16 to 16, across and down, "
       "as 2,1\n" +
           help},
      {{"--padding=-1"},
       "muntal: invalid value '-1' for --padding: a number from 0 to 16\n" + help},
      {{"--padding=17"},
       "muntal: invalid value '17' for --padding: a number from 0 to 16\n" + help},
      {{"--vertical=sideways"},
       "muntal: invalid value 'sideways' for --vertical: mixed or upright\n" + help},
      {{"--flip=1"}, "muntal: option '--flip' takes no value\n" + help},
      {{"--shadow-color=rainbow"},
       "muntal: invalid value 'rainbow' for --shadow-color: black, red, green, yellow, blue, "
       "magenta, cyan, white, bright-NAME, #rrggbb, #rgb or default\n" +
           help},
      {{"--border-color=red:blue"},
       "muntal: invalid value 'red:blue' for --border-color: black, red, green, yellow, blue, "
       "magenta, cyan, white, bright-NAME, #rrggbb, #rgb or default\n" +
           help},
      {{"--shadow-ink=ab"}, "muntal: invalid value 'ab' for --shadow-ink: one character\n" + help},
      {{"--shadow-ink="}, "muntal: invalid value '' for --shadow-ink: one character\n" + help},
      {{"--border-color=red", "--format=text"},
       "muntal: options '--border-color=red' and '--format=text' conflict: that form has no "
       "colour (the forms with colour: half, ansi, html, svg, braille, quadrant, sextant, irc, "
       "bbcode, png)\n" +
           help},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(parse(c.args).message, c.message);
  }
  // One more than the list can hold: the first kMaxEffects are accepted and the next is fatal.
  // Written in terms of the constant, so the test follows a change of the limit.
  std::vector<const char*> many(kMaxEffects + 1, "--flop");
  EXPECT_EQ(parse(many).message,
            "muntal: too many effects (at most " + std::to_string(kMaxEffects) + ")\n" + help);
}

}  // namespace
}  // namespace muntal
