// Text-mode reading and the line rules of the input loop.
#include "driver/input.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.h"

namespace muntal {
namespace {

// The lines read_line yields for `bytes`, newlines stripped, up to the end of
// input; "FATAL:<message>" ends the list when a line is refused.
std::vector<std::string> lines_of(Input& in) {
  std::vector<std::string> lines;
  char buffer[kLineCapacity];
  for (long number = 1;; ++number) {
    int n;
    try {
      n = read_line(in, buffer, kLineCapacity, number);
    } catch (const FatalError& e) {
      lines.push_back("FATAL:" + e.message);
      break;
    }
    if (n < 0) break;
    if (n > 0) n = strip_newline(buffer, n);
    lines.emplace_back(buffer, static_cast<size_t>(n));
  }
  return lines;
}

std::vector<std::string> lines_of(const std::string& bytes) {
  Input in(bytes);
  return lines_of(in);
}

using Lines = std::vector<std::string>;

TEST(ReadLine, TextStreamRules) {
  struct Case {
    std::string input;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},  // the last line needs no newline
      {"\n\n", {"", ""}},
      {"a\r\nb\r\n", {"a", "b"}},  // CR LF is one newline
      {"a\rb\n", {"a\rb"}},        // a lone CR is a character
      {"a\r", {"a\r"}},            // also at the very end
      {"a\r\r\nb", {"a\r", "b"}},  //
      {"a\nb\x1a"
       "c\nd\n",
       {"a", "b"}},  // 0x1A ends the input
      {"\x1a"
       "abc\n",
       {}},                                              //
      {"a\r\x1a\n", {"a\r"}},                            //
      {std::string("ab\0cd\nef\n", 9), {"ab", "ef"}},    // the line ends at its NUL
      {std::string("\0xyz\nnext\n", 10), {"", "next"}},  // a NUL first is an empty line
      {std::string("\0", 1), {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.input), c.lines) << c.input;
}

TEST(ReadLine, LengthLimitAtTheFgetsBoundary) {
  const std::string fatal2 = "FATAL:line #2 too long\n";
  struct Case {
    std::string input;
    Lines lines;
  } cases[] = {
      {"x\n" + std::string(7997, 'a') + "\n", {"x", std::string(7997, 'a')}},
      {"x\n" + std::string(7998, 'a') + "\n", {"x", fatal2}},
      {"x\n" + std::string(7998, 'a'), {"x", std::string(7998, 'a')}},
      {"x\n" + std::string(7999, 'a'), {"x", fatal2}},
      // CR LF counts as one character.
      {"x\n" + std::string(7997, 'a') + "\r\n", {"x", std::string(7997, 'a')}},
      {"x\n" + std::string(7998, 'a') + "\r\n", {"x", fatal2}},
      // A NUL does not shorten what is counted: the line is still too long
      // rather than coming back in pieces.
      {"x\n" + std::string(4, 'a') + std::string(1, '\0') + std::string(8000, 'b') + "\n",
       {"x", fatal2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines_of(c.input), c.lines) << c.input.size();
  }
}

TEST(ReadLine, LineNumberIsPrintedWhole) {
  std::string input(9000, 'z');
  Input in(input);
  char buffer[kLineCapacity];
  try {
    read_line(in, buffer, kLineCapacity, 40000L);
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.message, "line #40000 too long\n");
  }
}

TEST(StripNewline, RemovesOneNewlineOnly) {
  char a[] = "ab\n\n";
  EXPECT_EQ(strip_newline(a, 4), 3);
  EXPECT_STREQ(a, "ab\n");
  char b[] = "ab";
  EXPECT_EQ(strip_newline(b, 2), 2);
  EXPECT_STREQ(b, "ab");
  char c[] = "\n";
  EXPECT_EQ(strip_newline(c, 1), 0);
  EXPECT_STREQ(c, "");
}

// Writes `bytes` into a pipe from a child thread-free helper: the pipe is
// filled and closed before reading when the data fits its buffer.
class PipeInput : public ::testing::Test {
 protected:
  Lines read_through_pipe(const std::string& bytes, size_t capacity) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fds[1]);
    Input in(fds[0], capacity);
    Lines lines = lines_of(in);
    close(fds[0]);
    return lines;
  }
};

TEST_F(PipeInput, ChunkBoundariesDoNotMatter) {
  // CR LF and long lines split across chunks of every small size.
  std::string bytes = "ab\r\ncd\r\r\nlong" + std::string(100, 'q') + "\nend\r";
  Lines expected = lines_of(bytes);
  ASSERT_EQ(expected.size(), 4u);
  for (size_t capacity : {1, 2, 3, 4, 5, 7, 64}) {
    EXPECT_EQ(read_through_pipe(bytes, capacity), expected) << capacity;
  }
}

TEST_F(PipeInput, NothingAfterTheEndMark) {
  EXPECT_EQ(read_through_pipe("a\n\x1a"
                              "b\n",
                              2),
            Lines{"a"});
}

}  // namespace
}  // namespace muntal
