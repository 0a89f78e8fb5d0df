// Values of the long options as people type them: colour names in any letter
// case, the same image as the small letters give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/spawn.h"

namespace muntal {
namespace {

TEST(OptionValues, ColourNamesInAnyLetterCase) {
  struct Case {
    const char* typed;
    // The all-lower-case spelling of the same value, run as the reference.
    const char* as;
  };
  const std::vector<Case> cases = {
      {"Red", "red"},
      {"RED", "red"},
      {"Bright-Cyan", "bright-cyan"},
      {"BRIGHT-white", "bright-white"},
      {"RainBow", "rainbow"},
      {"DEFAULT", "default"},
      {"#FFa0C0", "#ffa0c0"},
  };
  for (const char* form : {"--format=ansi", "--format=html", "--format=svg"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(form) + " " + c.typed);
      ProcessResult typed = run_muntal({form, std::string("--color=") + c.typed, "han"}, "");
      ProcessResult small = run_muntal({form, std::string("--color=") + c.as, "han"}, "");
      EXPECT_EQ(typed.status, 0);
      EXPECT_EQ(typed.err, "");
      // Comparing two runs keeps colour codes out of the test, so a changed shade does not break
      // it.
      EXPECT_EQ(typed.out, small.out);
    }
  }
}

TEST(OptionValues, AWrongColourListsTheChoices) {
  // In turn: a letter too many, a prefix with no colour, five hex digits instead of six, and a
  // prefix on a name that takes none.
  for (const char* typed : {"Redd", "bright-", "#12345", "bright-rainbow"}) {
    SCOPED_TRACE(typed);
    ProcessResult r = run_muntal({std::string("--color=") + typed, "han"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The message must quote the value as typed: "redd" for "Redd" would fail here.
    EXPECT_NE(r.err.find(typed), std::string::npos) << r.err;
    // Matches just three neighbouring names, so choices may be added after green.
    EXPECT_NE(r.err.find("black, red, green"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace muntal
