// The help text's layout and the one-piece message writer.
#include "driver/diagnostics.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace muntal {
namespace {

// Checks the layout of the help, both in the help_lines array and as print_help writes it, and
// then the message writer. An Output built on a string collects the bytes there, so reading the
// string without a flush also shows that the writer flushed by itself. The array counts from 0
// while the layout counts from 1, hence the "line - 1" in several tests.
TEST(Help, FirstLineIsJoinedFromTwoTextsAndLastLineIsEmpty) {
  EXPECT_STREQ(help_lines[0], "MUNTAL ");
  EXPECT_STREQ(help_lines[1], "version 1.0.0 -- YM-Roman banner letters");
  std::string text;
  Output err(&text);
  print_help(err);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(text.rfind("MUNTAL version 1.0.0 -- YM-Roman banner letters\nfunction: scans", 0), 0u);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
  std::string joined;
  for (const char* line : help_lines) joined += line;
  EXPECT_EQ(text, joined);
}

TEST(Help, EveryTextButTheFirstTwoIsOneLine) {
  for (int i = 2; i < kHelpLineCount; ++i) {
    const char* line = help_lines[i];
    size_t n = std::strlen(line);
    ASSERT_GT(n, 0u) << i;
    EXPECT_EQ(line[n - 1], '\n') << i;
    // The first newline is also the last character, so there is exactly one.
    EXPECT_EQ(std::strchr(line, '\n'), line + n - 1) << i;
  }
  EXPECT_EQ(std::strchr(help_lines[0], '\n'), nullptr);
  EXPECT_EQ(std::strchr(help_lines[1], '\n'), nullptr);
}

TEST(Help, OptionColumns) {
  // Lines are counted from 1 and columns from 1, as the layout is described.
  for (int line = 10; line <= 14; ++line) {
    std::string text = help_lines[line - 1];
    EXPECT_EQ(text.find_first_not_of(' '), 6u) << line;  // option name in column 7
    EXPECT_EQ(text.substr(6, 2), "//") << line;
    // The name ends at the first double blank, so the search for the description starts beyond the
    // name itself.
    size_t gap = text.find("  ", 6);
    EXPECT_EQ(text.find_first_not_of(' ', gap), 25u) << line;  // description in column 26
  }
  for (int line : {11, 13, 14}) EXPECT_EQ(std::string(help_lines[line - 1]).find("default"), 51u);
  EXPECT_EQ(std::string(help_lines[15]).find_first_not_of(' '), 6u);
  EXPECT_STREQ(help_lines[2], "\n");
  EXPECT_STREQ(help_lines[21], "\n");
}

TEST(Help, CreditsNameTheFonts) {
  std::string credits;
  for (int line = 18; line <= 21; ++line) credits += help_lines[line - 1];
  EXPECT_NE(credits.find("Baekmuk Gulim 12"), std::string::npos);
  EXPECT_NE(credits.find("Shinonome Gothic 12"), std::string::npos);
  EXPECT_NE(credits.find("muntal developers"), std::string::npos);
}

TEST(WriteMessage, LongMessageWholeAfterPendingTrace) {
  std::string text;
  std::string long_word(3000, 'x');
  Output err(&text);
  err.write("trace", 5);
  // The pending "trace" must come out before the message, and %05ld turns 7 into 00007.
  write_message(err, "line #%05ld, %s\n", 7L, long_word.c_str());
  // Already handed over, without a flush by the caller.
  EXPECT_EQ(text, "traceline #00007, " + long_word + "\n");
}

TEST(WriteMessage, ErrorsOnTheStreamAreIgnored) {
  int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  {
    // The inner block destroys err before close(fd), so it never outlives its descriptor.
    Output err(fd);
    EXPECT_NO_THROW(write_message(err, "note %d\n", 1));
  }
  close(fd);
}

}  // namespace
}  // namespace muntal
