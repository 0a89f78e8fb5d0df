// End-to-end tests of what reaches a terminal: standard output a
// pseudo-terminal, where the control characters of drawn text and of the ink
// are shown as "?", against a pipe, where every byte stays as it is; and the
// ANSI form, whose only escape sequences are its own colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/spawn.h"

namespace muntal {
namespace {

ProcessResult at_terminal(const std::vector<std::string>& args, const std::string& input) {
  SpawnOptions options;
  options.stdout_mode = StdoutMode::kTerminal;
  return run_muntal(args, input, options);
}

// The bottom row of the first block: the row with the plain text.
std::string bottom_row(const std::string& out) {
  size_t at = 0;
  for (int r = 0; r < 11; ++r) at = out.find('\n', at) + 1;
  return out.substr(at, out.find('\n', at) - at);
}

bool has_control(const std::string& out) {
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(out[i]);
    if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F) return true;
    if (b == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(out[i + 1]) <= 0x9F) {
      return true;
    }
  }
  return false;
}

TEST(TerminalOutput, ControlCharactersOfDrawnTextAreShownAsQuestionMarks) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    size_t shown;  // question marks on the bottom row at the terminal
  } cases[] = {
      {"ESC c, a terminal reset",
       {"--latin", "-utf8"},
       "[\x1b"
       "c\n",
       1},
      {"BEL, DEL, SOH", {"--latin", "-utf8"}, "[\x07\x7f\x01z\n", 3},
      {"C1 CSI under UTF-8",
       {"--latin", "-utf8"},
       "[\xC2\x9B"
       "2J\n",
       1},
      {"CR and ESC in the C locale", {"--latin"}, "[\r\x1b]0;x\x07\n", 3},
      {"YM-Roman around them",
       {},
       "han\x1b"
       "geul\x02\n",
       2},
  };
  for (const Case& c : cases) {
    ProcessResult terminal = at_terminal(c.args, c.input);
    EXPECT_EQ(terminal.status, 0) << c.name;
    EXPECT_FALSE(has_control(terminal.out)) << c.name;
    std::string bottom = bottom_row(terminal.out);
    EXPECT_EQ(static_cast<size_t>(std::count(bottom.begin(), bottom.end(), '?')), c.shown)
        << c.name << ": " << bottom;
    // Into a pipe every byte stays; only the controls differ.
    ProcessResult pipe = run_muntal(c.args, c.input);
    EXPECT_EQ(pipe.status, 0) << c.name;
    EXPECT_TRUE(has_control(pipe.out)) << c.name;
    EXPECT_EQ(pipe.out.size() - terminal.out.size(),
              c.input.find("\xC2\x9B") != std::string::npos ? 1u : 0u)
        << c.name;
  }
}

// What each reading leaves a terminal to obey, beyond C0 and DEL: 8-bit C1
// bytes, UTF-8 C1 characters, overlong forms and the bidirectional controls.
// At the terminal each is "?"; into a pipe every byte stays.
TEST(TerminalOutput, EveryReadingShowsItsControlsAsQuestionMarks) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string raw;  // what the pipe's bottom row holds and the terminal's must not
  } cases[] = {
      {"CSI byte under UTF-8",
       {"--latin", "-utf8"},
       "[\x9b"
       "2J\n",
       "\x9b"},
      {"NEL byte under UTF-8", {"--latin", "-utf8"}, "[\x85\n", "\x85"},
      {"CSI byte under EUC-KR",
       {"--latin", "-euckr"},
       "[\x9b"
       "2J\n",
       "\x9b"},
      {"CSI byte after a lead byte under EUC-KR", {"--latin", "-euckr"}, "[\xc7\x9b\n", "\x9b"},
      {"NEL byte under EUC-KR", {"--latin", "-euckr"}, "[\x85\n", "\x85"},
      {"CSI byte without a trail under Shift JIS",
       {"--latin", "-sjis"},
       "[\x9b"
       "2J\n",
       "\x9b"},
      {"CSI byte at the end under Shift JIS", {"--latin", "-sjis"}, "[\x9b\n", "\x9b"},
      {"overlong ESC under UTF-8", {"--latin", "-utf8"}, "[\xc0\x9b[2J\n", "\xc0\x9b"},
      {"three-byte overlong ESC under UTF-8", {"--latin", "-utf8"}, "[\xe0\x80\x9b\n", "\x9b"},
      {"U+202E under UTF-8", {"--latin", "-utf8"}, "[\xe2\x80\xae\n", "\xe2\x80\xae"},
      {"U+2066 under UTF-8", {"--latin", "-utf8"}, "[\xe2\x81\xa6\n", "\xe2\x81\xa6"},
      {"U+200F under UTF-8", {"--latin", "-utf8"}, "[\xe2\x80\x8f\n", "\xe2\x80\x8f"},
      {"U+061C under UTF-8", {"--latin", "-utf8"}, "[\xd8\x9c\n", "\xd8\x9c"},
      {"U+202A under UTF-8, the locale's reading", {"--latin"}, "[\xe2\x80\xaa\n", "\xe2\x80\xaa"},
  };
  for (const Case& c : cases) {
    SpawnOptions options;
    options.stdout_mode = StdoutMode::kTerminal;
    // The last case reads UTF-8 by the locale, not by an option.
    if (c.args.size() == 1) options.environment = {"LC_ALL=C.UTF-8"};
    ProcessResult terminal = run_muntal(c.args, c.input, options);
    EXPECT_EQ(terminal.status, 0) << c.name;
    EXPECT_FALSE(has_control(terminal.out)) << c.name;
    EXPECT_EQ(terminal.out.find(c.raw), std::string::npos) << c.name;
    EXPECT_NE(bottom_row(terminal.out).find('?'), std::string::npos) << c.name;
    options.stdout_mode = StdoutMode::kCapture;
    ProcessResult pipe = run_muntal(c.args, c.input, options);
    EXPECT_EQ(pipe.status, 0) << c.name;
    EXPECT_NE(bottom_row(pipe.out).find(c.raw), std::string::npos) << c.name;
    EXPECT_EQ(bottom_row(pipe.out).find('?'), std::string::npos) << c.name;
  }
}

TEST(TerminalOutput, AShiftJisCharacterWithAC1TrailByteStays) {
  // 0x88 0x9F, 0x98 0x9B and 0xE0 0x85 are characters of Shift JIS, not C1
  // controls.
  const std::string input = "[\x88\x9f\x98\x9b\xe0\x85\n";
  ProcessResult terminal = at_terminal({"--latin", "-sjis"}, input);
  ProcessResult pipe = run_muntal({"--latin", "-sjis"}, input);
  EXPECT_EQ(terminal.status, 0);
  EXPECT_EQ(terminal.out, pipe.out);
  EXPECT_NE(terminal.out.find("\x88\x9f\x98\x9b\xe0\x85"), std::string::npos);
}

TEST(TerminalOutput, AC1InkIsAQuestionMarkInEveryReading) {
  struct Case {
    std::vector<std::string> args;
    std::string raw;
  } cases[] = {
      {{"-utf8", "--ink=\x9b"}, "\x9b"},
      {{"-euckr", "--ink=\x85"}, "\x85"},
      {{"-sjis", "--ink=\x9b"}, "\x9b"},
      {{"-utf8", "-banc=\xc2\x9b"}, "\xc2\x9b"},
  };
  for (const Case& c : cases) {
    ProcessResult terminal = at_terminal(c.args, "a\n");
    EXPECT_EQ(terminal.status, 0) << c.args[1];
    EXPECT_EQ(terminal.out.find(c.raw), std::string::npos) << c.args[1];
    EXPECT_EQ(terminal.out, at_terminal({c.args[0], "--ink=?"}, "a\n").out) << c.args[1];
    ProcessResult pipe = run_muntal(c.args, "a\n");
    EXPECT_NE(pipe.out.find(c.raw), std::string::npos) << c.args[1];
  }
}

TEST(TerminalOutput, AClassicMessageEchoesC1AndBidiControlsEscapedAtATerminal) {
  // Standard error at the terminal too.
  SpawnOptions options;
  options.stdout_mode = StdoutMode::kTerminal;
  options.stderr_to_stdout = true;
  const std::string option =
      "-\xc2\x9b"
      "31m\x9b\xe2\x80\xae";
  ProcessResult terminal = run_muntal({option}, "", options);
  EXPECT_EQ(terminal.status, 1);
  EXPECT_EQ(terminal.out, "unknown or illegal option \"\\302\\23331m\\233\\342\\200\\256\"\n");
  // Into a pipe the classic message is as it always was.
  ProcessResult pipe = run_muntal({option}, "");
  EXPECT_EQ(pipe.status, 1);
  EXPECT_EQ(pipe.err, "unknown or illegal option \"" + option.substr(1) + "\"\n");
}

TEST(TerminalOutput, TheInkAndTheTextPassedThrough) {
  // A control as the ink is shown as "?".
  ProcessResult ink = at_terminal({"-banc=\x1b"}, "a\n");
  EXPECT_FALSE(has_control(ink.out));
  EXPECT_EQ(ink.out, at_terminal({"-banc=?"}, "a\n").out);
  EXPECT_TRUE(has_control(run_muntal({"-banc=\x1b"}, "a\n").out));
  // Text passed through is the user's own: it stays as it is at a terminal too.
  const std::string raw = "\x1b[1mbold\x1b[0m\x07\n";
  EXPECT_EQ(at_terminal({"-notra"}, raw).out, raw);
  EXPECT_EQ(at_terminal({}, "//optthru\n//x\x1b\n").out, "//optthru\n//x\x1b\n");
}

// The ANSI form anywhere: its only escapes are SGR colour codes.
TEST(TerminalOutput, AnsiFormHasOnlyItsOwnEscapes) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      {"drawn",
       {"--format=ansi", "--color=red", "--latin", "-utf8"},
       "[\x1b[2J\xC2\x9B"
       "2J\n"},
      {"passed through", {"--format=ansi", "--color=red", "-utf8", "-notra"}, "\x1b[2J\xC2\x9Bx\n"},
      // 8-bit C1 bytes of text passed through, in each reading.
      {"a CSI byte passed through",
       {"--format=ansi", "-notra"},
       "\x9b"
       "2J\n"},
      {"a CSI byte passed through under UTF-8",
       {"--format=ansi", "-notra", "-utf8"},
       "\x9b"
       "2J\n"},
      {"a CSI byte passed through under EUC-KR",
       {"--format=ansi", "-notra", "-euckr"},
       "\xc7\x9b"
       "2J\n"},
      {"the ink", {"--color=green", "-banc=\x1b"}, "a\n"},
  };
  for (const Case& c : cases) {
    ProcessResult r = run_muntal(c.args, c.input);
    EXPECT_EQ(r.status, 0) << c.name;
    std::string out = r.out;
    for (size_t at = out.find('\x1b'); at != std::string::npos; at = out.find('\x1b', at)) {
      size_t end = out.find('m', at);
      ASSERT_NE(end, std::string::npos) << c.name;
      std::string sgr = out.substr(at + 1, end - at);
      EXPECT_EQ(sgr.find_first_not_of("[0123456789;m"), std::string::npos) << c.name << ": " << sgr;
      EXPECT_EQ(sgr[0], '[') << c.name;
      at = end;
    }
    EXPECT_EQ(out.find("\xC2\x9B"), std::string::npos) << c.name;
    EXPECT_EQ(out.find("\x9B"), std::string::npos) << c.name;
  }
}

// The colour depth follows the terminal: COLORTERM, TERM, FORCE_COLOR; into a
// pipe the escapes stay 24-bit unless asked otherwise; NO_COLOR leaves a
// colour given on the command line as it is; the names are the standard
// colours everywhere.
TEST(TerminalOutput, ColourDepthFollowsTheTerminal) {
  struct Case {
    bool terminal;
    std::vector<std::string> environment;
    std::vector<std::string> args;
    const char* escape;
  } cases[] = {
      {true, {"COLORTERM=truecolor", "TERM=xterm-256color"}, {}, "\x1b[38;2;255;95;0m"},
      {true, {"TERM=xterm-256color"}, {}, "\x1b[38;5;202m"},
      {true, {"TERM=xterm"}, {}, "\x1b[91m"},
      {true, {}, {}, "\x1b[91m"},
      {true, {"TERM=xterm", "FORCE_COLOR=3"}, {}, "\x1b[38;2;255;95;0m"},
      {true, {"COLORTERM=truecolor"}, {"--color-depth=256"}, "\x1b[38;5;202m"},
      {true, {"TERM=xterm-256color", "NO_COLOR=1", "CLICOLOR=0"}, {}, "\x1b[38;5;202m"},
      {false, {"TERM=xterm"}, {}, "\x1b[38;2;255;95;0m"},
      {false, {"FORCE_COLOR=2"}, {}, "\x1b[38;5;202m"},
      {false, {"CLICOLOR_FORCE=1"}, {}, "\x1b[91m"},
      {false, {"FORCE_COLOR=2"}, {"--color-depth=24"}, "\x1b[38;2;255;95;0m"},
      {false, {"FORCE_COLOR=1"}, {"--color-depth=16", "--format=braille"}, "\x1b[91m"},
  };
  for (const Case& c : cases) {
    std::string what = c.terminal ? "terminal" : "pipe";
    for (const std::string& e : c.environment) what += " " + e;
    for (const std::string& a : c.args) what += " " + a;
    SCOPED_TRACE(what);
    SpawnOptions options;
    if (c.terminal) options.stdout_mode = StdoutMode::kTerminal;
    options.environment = c.environment;
    std::vector<std::string> args = {"--color=#ff5f00"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("a");
    ProcessResult r = run_muntal(args, "", options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.escape), std::string::npos) << r.out.substr(0, 80);
    // Every colour of the run is the one escape.
    for (size_t at = r.out.find("\x1b["); at != std::string::npos;
         at = r.out.find("\x1b[", at + 1)) {
      const std::string sgr = r.out.substr(at, r.out.find('m', at) + 1 - at);
      if (sgr != "\x1b[39m") {
        EXPECT_EQ(sgr, c.escape);
      }
    }
  }
  // The names are the 16 colours at every depth.
  SpawnOptions terminal;
  terminal.stdout_mode = StdoutMode::kTerminal;
  terminal.environment = {"COLORTERM=truecolor"};
  EXPECT_NE(run_muntal({"--color=bright-red", "a"}, "", terminal).out.find("\x1b[91m"),
            std::string::npos);
}

// A gradient over a rounded frame and a shadow, in a terminal of 256
// colours: only escapes of the 256 (and the default colour); the page gives
// the same dots the same colours as the ANSI form at 24 bits does.
TEST(TerminalOutput, FramedGradientInATerminalOf256Colours) {
  const std::vector<std::string> args = {"--color=#ff5f6d:#ffc371", "--border=rounded", "--shadow",
                                         "Hello \xED\x95\x9C\xEA\xB8\x80"};
  SpawnOptions terminal;
  terminal.stdout_mode = StdoutMode::kTerminal;
  terminal.environment = {"LC_ALL=C.UTF-8", "TERM=xterm-256color"};
  ProcessResult r = run_muntal(args, "", terminal);
  ASSERT_EQ(r.status, 0) << r.err;
  int escapes = 0;
  for (size_t at = r.out.find("\x1b["); at != std::string::npos; at = r.out.find("\x1b[", at + 1)) {
    const std::string sgr = r.out.substr(at, r.out.find('m', at) + 1 - at);
    if (sgr == "\x1b[39m") continue;
    ++escapes;
    EXPECT_EQ(sgr.rfind("\x1b[38;5;", 0), 0u) << sgr.substr(1);
  }
  EXPECT_GT(escapes, 3);
  // The page and the ANSI form at 24 bits: the same colour, dot by dot.
  auto colours = [](const std::string& out, bool html) {
    std::vector<std::string> found;
    std::string in_force;
    for (size_t i = 0; i < out.size(); ++i) {
      if (html && out.compare(i, 19, "<span style=\"color:") == 0) {
        in_force = out.substr(i + 19, 7);
        i = out.find('>', i);
      } else if (html && out.compare(i, 7, "</span>") == 0) {
        in_force.clear();
        i += 6;
      } else if (!html && out.compare(i, 6, "\x1b[38;2") == 0) {
        int red = 0, green = 0, blue = 0;
        std::sscanf(out.c_str() + i, "\x1b[38;2;%d;%d;%dm", &red, &green, &blue);
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", red, green, blue);
        in_force = hex;
        i = out.find('m', i);
      } else if (!html && out.compare(i, 5, "\x1b[39m") == 0) {
        in_force.clear();
        i += 4;
      } else if (out[i] == '@') {
        found.push_back(in_force);
      }
    }
    return found;
  };
  SpawnOptions pipe;
  pipe.environment = {"LC_ALL=C.UTF-8"};
  std::vector<std::string> html_args = args;
  html_args.insert(html_args.begin(), "--format=html");
  const std::vector<std::string> ansi = colours(run_muntal(args, "", pipe).out, false);
  EXPECT_EQ(colours(run_muntal(html_args, "", pipe).out, true), ansi);
  EXPECT_GT(ansi.size(), 100u);
  EXPECT_EQ(std::count(ansi.begin(), ansi.end(), ""), 0);
}

}  // namespace
}  // namespace muntal
