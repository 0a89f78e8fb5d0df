// End-to-end cases of the GNU-style options: what they draw, their messages,
// alignment within the width, "--" and the terminal's width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/long_options.h"
#include "tests/cli_cases.h"
#include "tests/spawn.h"

namespace muntal {
namespace {

// Each entry holds a name, the arguments, standard input, the expected standard output, the
// expected standard error and the exit status. The refused command lines expect an empty standard
// output even when a word such as "han" comes before the bad option, so the options must be
// checked in full before anything is drawn. The seventh field is true in the entries that expect
// literal text or nothing, and left out in those that expect drawn glyphs; the --ink entry writes
// its false only to reach the '#' after it.
TEST(CliLongOptions, LongOptions) {
  // Shared by the two range cases, whose values 13 and 257 lie just outside 14 to 256. The
  // option's name is not part of it, because the message repeats the spelling that was typed,
  // --width or -w.
  const std::string width_error = ": a number from 14 to 256\n" + kTryHelp;
  // A syllable is 12 columns wide, so a width of 14 holds one but not two, and "hanhan" must break
  // into two blocks. With a width option that was read but not applied, both syllables would stand
  // side by side at the default width and the case would fail.
  const std::string two_blocks = kHan + "@0\n" + line_of(kHan + "@0");
  // An unknown option gets a suggestion only when a name is near: "--widht" leads to --width,
  // while "--banw" expects no suggestion at all. Options of toilet expect the muntal spelling
  // instead. A new long option whose name lies close to one of these misspellings can change the
  // expected messages.
  run_cases({
      {"--width=", {"--width=14", "hanhan"}, "", two_blocks, "", 0},
      {"--width and its value apart", {"--width", "14", "hanhan"}, "", two_blocks, "", 0},
      {"-w and its value apart", {"-w", "14", "hanhan"}, "", two_blocks, "", 0},
      {"-w and its value together", {"-w14", "hanhan"}, "", two_blocks, "", 0},
      {"--width out of range: the value as typed",
       {"--width=13", "han"},
       "",
       "",
       "muntal: invalid value '13' for --width" + width_error,
       1,
       true},
      {"-w out of range",
       {"-w", "257", "han"},
       "",
       "",
       "muntal: invalid value '257' for -w" + width_error,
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
      {"--ink of no width",
       {"--ink=\xE2\x80\x8B", "han"},
       "",
       "",
       "muntal: invalid value '\xE2\x80\x8B' for --ink: one character that takes a column "
       "(this one has no width)\n" +
           kTryHelp,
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
       "muntal: unknown option '--colour'; did you mean '--color'?\n" + kTryHelp,
       1,
       true},
      {"a beginning is not taken but suggested",
       {"--wid=40", "han"},
       "",
       "",
       "muntal: unknown option '--wid=40'; did you mean '--width'?\n" + kTryHelp,
       1,
       true},
      {"a slip of a letter or two is suggested",
       {"--widht=40", "han"},
       "",
       "",
       "muntal: unknown option '--widht=40'; did you mean '--width'?\n" + kTryHelp,
       1,
       true},
      {"the nearest names only",
       {"--sise=20", "han"},
       "",
       "",
       "muntal: unknown option '--sise=20'; did you mean '--size'?\n" + kTryHelp,
       1,
       true},
      {"toilet's --export, with a form muntal lacks",
       {"--export=irc"},
       "",
       "",
       "muntal: invalid value 'irc' for --export: utf8, ansi, html, svg or list (muntal -E "
       "list)\n" +
           kTryHelp,
       1,
       true},
      {"toilet's --html",
       {"--html"},
       "",
       "",
       "muntal: unknown option '--html' (toilet's); in muntal: '--format=html'\n" + kTryHelp,
       1,
       true},
      {"toilet's --irc",
       {"--irc"},
       "",
       "",
       "muntal: unknown option '--irc' (toilet's); in muntal: '--format=ansi'\n" + kTryHelp,
       1,
       true},
      {"toilet's --gay",
       {"--gay"},
       "",
       "",
       "muntal: unknown option '--gay' (toilet's); in muntal: '--color=rainbow'\n" + kTryHelp,
       1,
       true},
      {"toilet's --metal",
       {"--metal"},
       "",
       "",
       "muntal: unknown option '--metal' (toilet's); in muntal: '--color=NAME'\n" + kTryHelp,
       1,
       true},
      {"toilet's --filter, with a filter muntal lacks",
       {"--filter=crop"},
       "",
       "",
       "muntal: invalid value 'crop' for --filter: gay or list (muntal -F list)\n" + kTryHelp,
       1,
       true},
      {"--sample alone",
       {"--sample", "han"},
       "",
       "",
       "muntal: option '--sample' needs --list-fonts\n" + kTryHelp,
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

TEST(CliLongOptions, AlignIsAccepted) {
  // Where the blocks stand is the renderer's; here only that every spelling
  // is taken and nothing else changes.
  ProcessResult left = run_muntal({"han"}, "");
  // The first element names its type because the list's element type is deduced from it; the bare
  // braces after it are then converted to the same type. "centre" and upper case are accepted
  // here, while "middle" is refused in LongOptions.
  for (std::vector<std::string> args : {std::vector<std::string>{"--align=left"},
                                        {"--align=center"},
                                        {"--align=centre"},
                                        {"--align=right"},
                                        {"--align", "center"},
                                        {"--align=CENTER"}}) {
    SCOPED_TRACE(args[0]);
    // The word goes last so that in the form with the value apart "center" still follows --align
    // directly; otherwise "han" would be taken as the value.
    args.push_back("han");
    ProcessResult r = run_muntal(args, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(r.out.empty());
  }
  ProcessResult explicit_left = run_muntal({"--align=left", "han"}, "");
  // Left is the default: naming it must give the same bytes as giving no --align. The padding test
  // below relies on this when it takes a run without --align as its left-aligned reference.
  EXPECT_EQ(explicit_left.out, left.out);
}

// `out` with `pads[i]` blanks before every row of its i-th block (a run of
// lines that are not empty); empty lines, such as the one under each block,
// stay empty. Fails the test when the blocks are not as many as the pads.
std::string padded_blocks(const std::string& out, const std::vector<size_t>& pads) {
  // For example, "a\nb\n\nc\n" with pads {2, 1} becomes "  a\n  b\n\n c\n": a and b share the
  // first block, the empty line ends it, and c opens the second.
  std::string padded;
  // Counts the blocks begun so far, so it is 1 inside the first one and the pad of the current
  // block is pads[block - 1].
  size_t block = 0;
  bool in_block = false;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    // A last row without a line feed runs to the end of the text; the check before the line feed
    // is added below keeps it without one.
    if (end == std::string::npos) end = out.size();
    // Only a row with no characters at all is empty. A row of blanks still belongs to its block
    // and is padded like the others.
    const bool empty = end == at;
    if (!empty && !in_block) ++block;
    in_block = !empty;
    // With more blocks than pads the extra rows are copied without a pad instead of reading past
    // the end of the vector; the count check after the loop then fails the test.
    if (!empty && block <= pads.size()) padded += std::string(pads[block - 1], ' ');
    padded += out.substr(at, end - at);
    if (end < out.size()) padded += '\n';
    at = end + 1;
  }
  // An EXPECT and not an ASSERT, since gtest's fatal checks return without a value and this
  // function returns a string.
  EXPECT_EQ(block, pads.size()) << "blocks in the left-aligned output";
  return padded;
}

// Each case runs twice, first without --align and then with it, and the second output must be the
// first with the listed blanks added. The right pad is the width less the block's columns, and the
// centre pad is half of that, rounded down: "han" takes 12 columns, so 40 gives 28 and 14, and 41
// gives 29 / 2 = 14. An ink two columns wide doubles the block to 24, which leaves 6 of 30 and no
// pad at all in 14.
TEST(CliLongOptions, AlignPadsEachBlockWithinTheWidth) {
  // The pads also fix the number of blocks: {10, 15} at width 40 means two blocks, of 30 and 25
  // columns, each placed by its own width and not by the wider one.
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
    // Fatal, because the left-aligned output is what the expected text is made from; a failure
    // here ends the whole test, the later cases included.
    ASSERT_EQ(left.status, 0) << left.err;
    std::vector<std::string> args = c.args;
    // The option goes in front so that the words stay last, on a copy because the case is const.
    args.insert(args.begin(), std::string("--align=") + c.align);
    ProcessResult aligned = run_muntal(args, "");
    EXPECT_EQ(aligned.status, 0);
    EXPECT_EQ(aligned.err, "");
    EXPECT_EQ(aligned.out, padded_blocks(left.out, c.pads));
  }
}

TEST(CliLongOptions, DoubleDashEndsTheOptions) {
  // With -notra the words come out as text joined by single blanks, so the expected output shows
  // exactly which arguments were taken as words. The last entry is the exception to the rule of
  // "--": straight after --align it is consumed as the value and refused, and does not end the
  // options.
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
  EXPECT_EQ(dash.status, 0);
  EXPECT_NE(dash.out, "");
}

TEST(CliLongOptions, TerminalWidth) {
  // 20 syllables: how many go to a block tells the width.
  std::string text;
  for (int i = 0; i < 20; ++i) text += "han";
  // Runs with standard output on a terminal of the given width and returns what was written. The
  // results are compared byte for byte with those of through_pipe, so both must carry the same
  // line ends.
  auto on_terminal = [&](int columns, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {}) {
    SpawnOptions options;
    options.stdout_mode = StdoutMode::kTerminal;
    options.terminal_columns = columns;
    options.environment = environment;
    std::vector<std::string> all = args;
    all.push_back(text);
    ProcessResult r = run_muntal(all, "", options);
    // Not fatal, for the lambda returns a string. Standard error must be empty too, so a width
    // outside the range has to be adjusted without a message.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    return r.out;
  };
  // The same run into a pipe, where no terminal can be asked for its width. With an explicit
  // --width it gives the reference outputs for the terminal runs.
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
  // If 40 columns and the default drew the same, every comparison with width40 below would pass
  // whether or not the width was taken from the terminal, so the test stops here.
  ASSERT_NE(width40, through_pipe({}));
  EXPECT_EQ(on_terminal(40, {"--terminal"}), width40);
  EXPECT_EQ(on_terminal(40, {"-t"}), width40);
  EXPECT_EQ(on_terminal(40, {"--termwidth"}), width40);
  EXPECT_EQ(on_terminal(200, {"--terminal"}), through_pipe({"--width=200"}));
  // A terminal's width is brought into the range of --width, 300 to 256 and 10 to 14, whereas the
  // same numbers typed as a --width value are out of range and refused.
  EXPECT_EQ(on_terminal(300, {"--terminal"}), through_pipe({"--width=256"}));
  EXPECT_EQ(on_terminal(10, {"--terminal"}), through_pipe({"--width=14"}));
  // The terminal before $COLUMNS; a later width before both.
  EXPECT_EQ(on_terminal(40, {"--terminal"}, {"COLUMNS=100"}), width40);
  // The order on the command line decides: --width comes after --terminal, so its 40 replaces the
  // terminal's 100.
  EXPECT_EQ(on_terminal(100, {"--terminal", "--width=40"}), width40);
  // The default width stays 80 whatever the terminal.
  EXPECT_EQ(on_terminal(40, {}), through_pipe({}));
  // Not a terminal: $COLUMNS, else 80.
  EXPECT_EQ(through_pipe({"--terminal"}, {"COLUMNS=40"}), width40);
  EXPECT_EQ(through_pipe({"--terminal"}), through_pipe({}));
  // A $COLUMNS that is not a number falls back to the default width and still exits with 0, unlike
  // a --width that is not a number.
  EXPECT_EQ(through_pipe({"--terminal"}, {"COLUMNS=junk"}), through_pipe({}));
}

}  // namespace
}  // namespace muntal
