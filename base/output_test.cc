/*
 * Exercises Output against a string sink, a pipe, /dev/full, a temporary file and a scripted
 * RawWriter, comparing what arrives with what was written. Most cases use buffers of a few bytes,
 * so that short texts already cross buffer boundaries. Writes to the RawWriter and the regular
 * file may run on the writer thread, so their results are read only after flush() or the
 * destructor has waited for it.
 */
#include "base/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

namespace muntal {
namespace {

TEST(Output, StringSinkKeepsEveryByteInOrder) {
  std::string sink;
  {
    Output out(&sink);
    out.write("ab", 2);
    out.put('\0');
    out.printf("%05d|%s", 7, "x");
    // Longer than the whole buffer: the ten bytes held before it are flushed first, then this goes
    // straight into the sink.
    std::string big(Output::kDefaultCapacity * 2 + 3, 'z');
    out.write(big);
    // Stays in the buffer until the destructor flushes it, hence the inner scope.
    out.put('!');
  }
  std::string expected = std::string("ab") + '\0' + "00007|x" +
                         std::string(Output::kDefaultCapacity * 2 + 3, 'z') + "!";
  EXPECT_EQ(sink, expected);
}

TEST(Output, LongPrintfIsNotCut) {
  std::string sink;
  Output out(&sink);
  // Past the 512-byte stack buffer in vprintf, so the text is formatted a second time into a
  // string of its exact size.
  std::string word(2000, 'w');
  out.printf("<%s>", word.c_str());
  out.flush();
  EXPECT_EQ(sink, "<" + word + ">");
}

TEST(Output, WritesThroughSmallBufferToDescriptor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    Output out(fds[1], 4);
    out.write("hello, world", 12);
    out.put('.');
    out.flush();
  }
  // With the write end closed, the read below cannot block even if nothing arrived.
  close(fds[1]);
  char got[64];
  ssize_t n = read(fds[0], got, sizeof got);
  close(fds[0]);
  EXPECT_EQ(std::string(got, n > 0 ? n : 0), "hello, world.");
}

TEST(Output, FullDiskIsReportedAsWriteError) {
  int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  Output out(fd, 16);
  out.write("abc", 3);
  try {
    out.flush();
    FAIL() << "no error";
  } catch (const WriteError& e) {
    EXPECT_EQ(e.error, ENOSPC);
  }
  // The failed flush emptied the buffer and recorded the error, so the destructor does not write
  // to the closed descriptor.
  close(fd);
}

TEST(Output, IgnoredErrorsDropTheBytes) {
  int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  Output out(fd, 16);
  out.ignore_write_errors();
  out.write("abc", 3);
  EXPECT_NO_THROW(out.flush());
  EXPECT_NO_THROW(out.write(std::string(100, 'x')));  // past the buffer: written directly
  EXPECT_NO_THROW(out.flush());
  close(fd);
}

// A writer that takes at most `piece` bytes a call and fails with `error`
// once `limit` bytes are in, counting the calls after that.
class FailingWriter : public RawWriter {
 public:
  FailingWriter(size_t piece, size_t limit, int error)
      : piece_(piece), limit_(limit), error_(error) {}
  long write_some(const char* data, size_t size) override {
    if (got.size() >= limit_) {
      ++calls_after_error;
      // write_all() takes the failure from errno, as after write(2).
      errno = error_;
      return -1;
    }
    size_t n = std::min({size, piece_, limit_ - got.size()});
    got.append(data, n);
    return static_cast<long>(n);
  }
  std::string got;
  int calls_after_error = 0;

 private:
  size_t piece_;
  size_t limit_;
  int error_;
};

TEST(Output, ShortWritesLoseNothing) {
  std::string expected;
  FailingWriter writer(3, SIZE_MAX, 0);
  {
    Output out(&writer, 8);
    for (int i = 0; i < 50; ++i) {
      std::string piece(static_cast<size_t>(i % 13), static_cast<char>('a' + i % 26));
      out.write(piece);
      expected += piece;
    }
  }
  EXPECT_EQ(writer.got, expected);
}

// Many buffers through the writer thread, into a writer that takes a few
// bytes at a time and into a file: every byte arrives, in order.
TEST(Output, WriterThreadKeepsTheOrder) {
  std::string expected;
  for (int i = 0; i < 20000; ++i) expected += std::to_string(i) + (i % 7 == 0 ? "\n" : " ");
  auto fill = [&expected](Output& out) {
    for (size_t at = 0; at < expected.size();) {
      // Lengths run from 1 to 150 against a buffer of 64, so one piece may span several buffers.
      size_t n = std::min<size_t>(1 + at % 150, expected.size() - at);  // past the buffer too
      if (n == 1) {
        out.put(expected[at]);
      } else {
        out.write(expected.data() + at, n);
      }
      at += n;
    }
    out.flush();
  };
  FailingWriter writer(37, SIZE_MAX, 0);
  {
    Output out(&writer, 64);
    fill(out);
    EXPECT_TRUE(writer.got == expected) << writer.got.size() << " of " << expected.size();
  }
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    Output out(fileno(file), 64);
    fill(out);
  }
  // One byte of extra room makes a file that is too long show up in the count pread returns.
  std::string got(expected.size() + 1, '\0');
  ASSERT_EQ(pread(fileno(file), got.data(), got.size(), 0), static_cast<ssize_t>(expected.size()));
  got.resize(expected.size());
  EXPECT_TRUE(got == expected);
  std::fclose(file);
}

TEST(Output, FirstFailedWriteThrowsAndNothingFollows) {
  for (int error : {ENOSPC, EPIPE, EIO}) {
    FailingWriter writer(5, 12, error);
    {
      Output out(&writer, 8);
      try {
        for (int i = 0; i < 10; ++i) out.write("abcdefg", 7);
        out.flush();
        FAIL() << "no error";
      } catch (const WriteError& e) {
        EXPECT_EQ(e.error, error);
      }
    }  // the teardown flush has nothing left to write
    // Buffers of 8: "abcdefga" arrives as 5 and 3 bytes, then 4 bytes of "bcdefgab" reach the
    // limit of 12.
    EXPECT_EQ(writer.got, "abcdefgabcde");
    // The one call is the failing write itself; the fourth write() finds its error and throws.
    EXPECT_EQ(writer.calls_after_error, 1);
  }
}

}  // namespace
}  // namespace muntal
