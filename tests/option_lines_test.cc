// Input lines that begin with "//": option lines by default, text to draw
// under --no-option-lines, whatever keyword follows, on the serial and the
// parallel way of drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/spawn.h"

namespace muntal {
namespace {

// Standard output of muntal with `args` and `input`; the run must succeed
// without a message.
std::string drawn(const std::vector<std::string>& args, const std::string& input,
                  const std::vector<std::string>& environment = {}) {
  SpawnOptions options;
  options.environment = environment;
  ProcessResult r = run_muntal(args, input, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  return r.out;
}

// The banners of `lines`, each given as a word after "--" (never an option
// there), one run per line: what drawing every input line as text gives.
std::string each_as_words(const std::vector<std::string>& lines,
                          const std::vector<std::string>& options = {}) {
  std::string out;
  for (const std::string& line : lines) {
    std::vector<std::string> args = options;
    args.push_back("--");
    args.push_back(line);
    out += drawn(args, "");
  }
  return out;
}

TEST(OptionLines, NoOptionLinesDrawsEveryLine) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"a comment line", {"han", "// TODO fix", "han"}},
      {"a keyword that would change the ink", {"//banc=#", "han"}},
      {"optthru, notra and a bad width are text too", {"//optthru", "//notra", "//banw=3", "a"}},
      {"blanks before the //", {"  \t//capoff", "SA"}},
      {"a lone //", {"//"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string input;
    for (const std::string& line : c.lines) input += line + "\n";
    EXPECT_EQ(drawn({"--no-option-lines"}, input), each_as_words(c.lines));
    // Drawn in parallel from the first byte on, the lines come out the same.
    EXPECT_EQ(drawn({"--no-option-lines"}, input, {"MUNTAL_PARALLEL_AFTER=0"}),
              each_as_words(c.lines));
  }
}

TEST(OptionLines, WithoutTheOptionTheyAreApplied) {
  // The classic reading: the ink changes and the option line is dropped.
  EXPECT_EQ(drawn({}, "//banc=#\nhan\n"), drawn({"-banc=#", "han"}, ""));
  // The option itself may come anywhere among the switches, and the other
  // options still apply.
  EXPECT_EQ(drawn({"-banc=%", "--no-option-lines"}, "//banc=#\n"),
            each_as_words({"//banc=#"}, {"-banc=%"}));
}

TEST(OptionLines, HelpSaysHowToTurnThemOff) {
  ProcessResult r = run_muntal({"--help"}, "");
  EXPECT_NE(r.out.find("--no-option-lines"), std::string::npos);
}

}  // namespace
}  // namespace muntal
