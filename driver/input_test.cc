// Text-mode reading and the line rules of the input loop.
#include "driver/input.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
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
      {"a\r\nb\r\n", {"a", "b"}},          // CR LF is one newline
      {"a\rb\n", {"a\rb"}},                // a lone CR is a character
      {"a\r", {"a\r"}},                    // also at the very end
      {"a\r\r\nb", {"a\r", "b"}},          //
      {"\r\r\r\n\r\r", {"\r\r", "\r\r"}},  // runs of lone CRs
      {"a\r\r\rb\r\r\n", {"a\r\r\rb\r"}},
      {"a\nb\x1a"
       "c\nd\n",
       {"a", "b"}},  // 0x1A ends the input
      {"\x1a"
       "abc\n",
       {}},                    //
      {"a\r\x1a\n", {"a\r"}},  //
      // A NUL is a character like any other, also first in a line.
      {std::string("ab\0cd\nef\n", 9), {std::string("ab\0cd", 5), "ef"}},
      {std::string("\0xyz\nnext\n", 10), {std::string("\0xyz", 4), "next"}},
      {std::string("\0", 1), {std::string("\0", 1)}},
      {std::string("a\r\0\r\n", 5), {std::string("a\r\0", 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.input), c.lines) << c.input;
}

// A reader that gives `bytes` in pieces of `piece` bytes and, after `fail_at`
// bytes, fails once with EAGAIN (then goes on) or for good with another error.
class FailingReader : public RawReader {
 public:
  FailingReader(std::string bytes, size_t piece, size_t fail_at, int error)
      : bytes_(std::move(bytes)), piece_(piece), fail_at_(fail_at), error_(error) {}
  long read_some(char* data, size_t size) override {
    if (done_ == fail_at_ && !failed_) {
      failed_ = error_ == EAGAIN;
      errno = error_;
      return -1;
    }
    size_t n = std::min({size, piece_, bytes_.size() - done_});
    if (done_ < fail_at_) n = std::min(n, fail_at_ - done_);
    std::memcpy(data, bytes_.data() + done_, n);
    done_ += n;
    return static_cast<long>(n);
  }
  int wait_readable() override {
    ++waits;
    return 0;
  }
  int waits = 0;

 private:
  std::string bytes_;
  size_t piece_;
  size_t fail_at_;
  int error_;
  size_t done_ = 0;
  bool failed_ = false;
};

// A read error ends the input with a message, dropping the line it cuts; the
// lines before it are read. EAGAIN only waits.
TEST(ReadLine, ReadErrorsAreFatalAndEagainWaits) {
  const std::string bytes = "one\ntwo\r\nthree\n";
  struct Case {
    size_t fail_at;
    int error;
    Lines lines;
  } cases[] = {
      {0, EIO, {"FATAL:muntal: read error: Input/output error\n"}},
      {4, EISDIR, {"one", "FATAL:muntal: read error: Is a directory\n"}},
      {6, EBADF, {"one", "FATAL:muntal: read error: Bad file descriptor\n"}},
      {8, EIO, {"one", "FATAL:muntal: read error: Input/output error\n"}},  // inside CR LF
      {bytes.size(),
       EIO,
       {"one", "two", "three", "FATAL:muntal: read error: Input/output error\n"}},
      {0, EAGAIN, {"one", "two", "three"}},
      {8, EAGAIN, {"one", "two", "three"}},
      {bytes.size(), EAGAIN, {"one", "two", "three"}},
  };
  for (const Case& c : cases) {
    for (size_t piece : {1, 3, 64}) {
      FailingReader reader(bytes, piece, c.fail_at, c.error);
      Input in(&reader, 16);
      EXPECT_EQ(lines_of(in), c.lines) << c.fail_at << " " << c.error << " " << piece;
      EXPECT_EQ(reader.waits, c.error == EAGAIN ? 1 : 0);
    }
  }
}

// A descriptor in non-blocking mode is waited for, not taken for the end.
TEST(ReadLine, NonBlockingPipeIsWaitedFor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  std::thread writer([fd = fds[1]] {
    for (const char* piece : {"ab", "c\nd", "e\n"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ssize_t n = write(fd, piece, std::strlen(piece));
      (void)n;
    }
    close(fd);
  });
  Input in(fds[0], 64);
  Lines lines = lines_of(in);
  writer.join();
  close(fds[0]);
  EXPECT_EQ(lines, (Lines{"abc", "de"}));
}

TEST(ReadLine, DirectoryAndClosedDescriptorAreReadErrors) {
  int dir = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  Input from_dir(dir);
  EXPECT_EQ(lines_of(from_dir), Lines{"FATAL:muntal: read error: Is a directory\n"});
  close(dir);
  Input closed(dir);  // no longer open
  EXPECT_EQ(lines_of(closed), Lines{"FATAL:muntal: read error: Bad file descriptor\n"});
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
  std::string bytes = "ab\r\ncd\r\r\nlong" + std::string(100, 'q') + "\n\r\r\r\r\n\r\r\rx\nend\r";
  Lines expected = lines_of(bytes);
  ASSERT_EQ(expected.size(), 6u);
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
