// The completion table against the long option table: one entry for each
// option, and every value it completes accepted by the option.
#include "driver/option_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/run_state.h"

namespace muntal {
namespace {

// Checks the completion table against the options that the program parses. The first test matches
// the two tables by name in both directions, the second passes each completed value to
// apply_long_option(), and the third looks up the number ranges of the summaries in the help
// texts, with ranges() to pick them out.
TEST(OptionValues, OneEntryForEveryLongOption) {
  for (const LongOption& option : long_options()) {
    SCOPED_TRACE(option.name);
    const OptionValues* values = find_option_values(option);
    // An ASSERT, since the lines below read through the pointer.
    ASSERT_NE(values, nullptr) << "no entry in driver/option_values.cc";
    EXPECT_EQ(values->kind == ValueKind::none, option.value == LongOptionValue::none);
    EXPECT_GT(std::strlen(values->summary), 0u);
  }
  // The other direction finds an entry whose option was renamed or removed.
  for (const OptionValues& values : option_values()) {
    EXPECT_NE(find_long_option(values.name, std::strlen(values.name)), nullptr) << values.name;
  }
}

TEST(OptionValues, EveryCompletedValueIsAccepted) {
  for (const OptionValues& values : option_values()) {
    for (const std::string& word : completed_values(values)) {
      SCOPED_TRACE(std::string(values.name) + "=" + word);
      const std::string arg = std::string("--") + values.name + "=" + word;
      // State is made anew for each value, so that an option applied earlier cannot change the
      // result of this one.
      OptionState state;
      RunState run_state;
      RunEnvironment environment;
      std::string out_text, err_text;
      Output out(&out_text), err(&err_text);
      LongOptionContext context{state, run_state, environment, out, err};
      const char* args[] = {arg.c_str()};
      SwitchOutcome outcome;
      try {
        EXPECT_EQ(apply_long_option(context, args, 1, outcome), 1);
      } catch (const FatalError& e) {
        // A refused value arrives as an exception; recording it here lets the loop go on to the
        // remaining values.
        ADD_FAILURE() << e.message;
      }
    }
  }
}

// The "N to M" ranges of a text, in order.
std::vector<std::string> ranges(const std::string& text) {
  std::vector<std::string> found;
  for (size_t at = text.find(" to "); at != std::string::npos; at = text.find(" to ", at + 1)) {
    size_t from = at;
    while (from > 0 && text[from - 1] >= '0' && text[from - 1] <= '9') --from;
    size_t to = at + 4;
    while (to < text.size() && text[to] >= '0' && text[to] <= '9') ++to;
    // Needs a digit on both sides: "14 to 256" is kept, "left to right" is not.
    if (from < at && to > at + 4) found.push_back(text.substr(from, to - from));
  }
  return found;
}

TEST(OptionValues, SummariesGiveTheRangesOfTheHelp) {
  // A limit the completion menu gives is the one --help gives (and the
  // option checks).
  for (const LongOption& option : long_options()) {
    const OptionValues* values = find_option_values(option);
    if (values == nullptr) continue;
    std::string help = option.help;
    // A range broken over two help lines, such as "8 to" and "256", must still be found.
    for (char& c : help) c = c == '\n' ? ' ' : c;
    for (const std::string& range : ranges(values->summary)) {
      EXPECT_NE(help.find(range), std::string::npos)
          << "--" << option.name << ": \"" << range << "\" is not in its help line";
    }
  }
}

}  // namespace
}  // namespace muntal
