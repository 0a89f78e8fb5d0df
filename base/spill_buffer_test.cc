// Tests of the spill buffer: the bytes come back in order whether they stayed
// in memory or went through the file, again after a first write-out, and a
// directory where no file can be made is a fatal error that names it. Out of
// the file the bytes reach a descriptor whole, copied by the kernel or read
// back, and a failed write is a write error.
#include "base/spill_buffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "base/fatal.h"

namespace muntal {
namespace {

TEST(SpillBuffer, BytesComeBackInOrderFromMemoryAndTheFile) {
  struct Case {
    const char* name;
    size_t held;
    size_t pieces;
  } cases[] = {
      {"all in memory", 1 << 20, 100},
      {"mostly in the file", 64, 1000},
      {"every piece spilled", 1, 300},
  };
  for (const Case& c : cases) {
    SpillBuffer buffer(c.held);
    std::string expected;
    // Rounds 0 and 1 written out, round 2 read back.
    for (int round = 0; round < 3; ++round) {
      expected.clear();
      for (size_t i = 0; i < c.pieces; ++i) {
        std::string piece = std::to_string(i * 7919 + static_cast<size_t>(round)) + ";";
        if (i % 3 == 0) {
          buffer.append(piece);
        } else {
          std::memcpy(buffer.reserve(piece.size() + 5), piece.data(), piece.size());
          buffer.commit(piece.size());
        }
        expected += piece;
      }
      EXPECT_EQ(buffer.size(), expected.size()) << c.name;
      std::string written;
      if (round < 2) {
        Output out(&written);
        buffer.write_to(out);
      } else {
        buffer.read_back(
            [](void* context, const char* data, size_t size) {
              static_cast<std::string*>(context)->append(data, size);
            },
            &written);
      }
      EXPECT_EQ(written, expected) << c.name << " round " << round;
      EXPECT_EQ(buffer.size(), 0u) << c.name;
    }
  }
}

// Holding less from some point on sends what is held to the file, in order.
TEST(SpillBuffer, HoldingLessKeepsTheOrder) {
  SpillBuffer buffer(1 << 20);
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    std::string piece = std::to_string(i * 31) + ",";
    buffer.append(piece);
    expected += piece;
    if (i == 100) {
      EXPECT_FALSE(buffer.has_file());
      buffer.hold_at_most(16);
      EXPECT_TRUE(buffer.has_file());
    }
  }
  std::string written;
  {
    Output out(&written);
    buffer.write_to(out);
  }
  EXPECT_EQ(written, expected);
}

// A body of several MiB, most of it in the file, some still in memory.
std::string fill_past_memory(SpillBuffer& buffer) {
  std::string expected;
  for (int i = 0; expected.size() < (3u << 20) + 12345; ++i) {
    std::string piece = "<path d=\"M" + std::to_string(i) + "h" + std::to_string(i % 97) + "\"/>\n";
    buffer.append(piece);
    expected += piece;
  }
  return expected;
}

// The body reaches each kind of destination whole and in order, after the
// bytes buffered before it and before those written after it: a pipe (which
// the kernel copies into), a regular file, one opened to append and a memory
// output (which take the bytes read back instead).
TEST(SpillBuffer, BodyPastTheMemoryArrivesWholeAtEveryDestination) {
  for (const char* destination : {"pipe", "file", "appending file", "memory"}) {
    SpillBuffer buffer(1 << 20);
    const std::string body = fill_past_memory(buffer);
    ASSERT_TRUE(buffer.has_file());
    const std::string expected = "head\n" + body + "tail\n";
    std::string got;
    const std::string kind = destination;
    if (kind == "memory") {
      Output out(&got);
      out.write("head\n");
      buffer.write_to(out);
      out.write("tail\n");
    } else if (kind == "pipe") {
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      std::thread reader([&] {
        char chunk[1 << 16];
        ssize_t n;
        while ((n = read(fds[0], chunk, sizeof chunk)) > 0) got.append(chunk, n);
      });
      {
        Output out(fds[1]);
        out.write("head\n");
        buffer.write_to(out);
        out.write("tail\n");
      }
      close(fds[1]);
      reader.join();
      close(fds[0]);
    } else {
      std::FILE* file = std::tmpfile();
      ASSERT_NE(file, nullptr);
      int fd = fileno(file);
      if (kind == "appending file") {
        ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_APPEND), 0);
      }
      {
        Output out(fd);
        out.write("head\n");
        buffer.write_to(out);
        out.write("tail\n");
      }
      got.assign(expected.size() + 1, '\0');
      ssize_t n = pread(fd, got.data(), got.size(), 0);
      got.resize(n > 0 ? static_cast<size_t>(n) : 0);
      std::fclose(file);
    }
    EXPECT_EQ(got.size(), expected.size()) << destination;
    EXPECT_TRUE(got == expected) << destination;
    EXPECT_EQ(buffer.size(), 0u) << destination;
  }
}

// A destination that takes no more bytes is a write error with its reason:
// a full disk, a reader gone after part of the body (SIGPIPE ignored).
TEST(SpillBuffer, FailedWriteOfTheBodyIsAWriteError) {
  struct Case {
    const char* name;
    int error;
  } cases[] = {{"full disk", ENOSPC}, {"reader gone", EPIPE}};
  for (const Case& c : cases) {
    SpillBuffer buffer(1 << 20);
    fill_past_memory(buffer);
    int fd = -1;
    int fds[2] = {-1, -1};
    std::thread reader;
    if (c.error == ENOSPC) {
      fd = open("/dev/full", O_WRONLY);
      if (fd < 0) GTEST_SKIP() << "no /dev/full";
    } else {
      ASSERT_EQ(pipe(fds), 0);
      fd = fds[1];
      // Reads part of the body, then goes.
      reader = std::thread([&] {
        char chunk[1 << 16];
        size_t total = 0;
        ssize_t n;
        while (total < (1u << 20) && (n = read(fds[0], chunk, sizeof chunk)) > 0) total += n;
        close(fds[0]);
      });
    }
    auto old_sigpipe = signal(SIGPIPE, SIG_IGN);
    {
      Output out(fd);
      out.write("head\n");
      try {
        buffer.write_to(out);
        out.flush();
        ADD_FAILURE() << c.name << ": no error";
      } catch (const WriteError& e) {
        EXPECT_EQ(e.error, c.error) << c.name;
      }
    }
    if (reader.joinable()) reader.join();
    close(fd);
    signal(SIGPIPE, old_sigpipe);
  }
}

TEST(SpillBuffer, NoTemporaryFileIsAFatalErrorNamingTheDirectory) {
  const char* old = getenv("TMPDIR");
  std::string saved = old != nullptr ? old : "";
  struct Case {
    const char* directory;
    const char* shown;  // in the message
  } cases[] = {
      {"/nonexistent/muntal-spill", "/nonexistent/muntal-spill"},
      // The environment's text cannot drive the terminal the message goes to.
      {"/nonexistent/\x1b]0;x\x07\xC2\x9B\xE2\x80\xAE\x9B\xED\x95\x9C",
       "/nonexistent/\\033]0;x\\007\\302\\233\\342\\200\\256\\233\xED\x95\x9C"},
  };
  for (const Case& c : cases) {
    setenv("TMPDIR", c.directory, 1);
    SpillBuffer buffer(8);
    try {
      buffer.append("0123456789");
      ADD_FAILURE() << "no error";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status, 1);
      EXPECT_EQ(e.message, std::string("muntal: cannot create a temporary file in ") + c.shown +
                               ": No such file or directory\n");
    }
    EXPECT_TRUE(buffer.failed());
  }
  if (old != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace muntal
