// Tests of the spill buffer: the bytes come back in order whether they stayed
// in memory or went through the file, again after a first write-out, and a
// directory where no file can be made is a fatal error that names it.
#include "base/spill_buffer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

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
    for (int round = 0; round < 2; ++round) {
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
      {
        Output out(&written);
        buffer.write_to(out);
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

TEST(SpillBuffer, NoTemporaryFileIsAFatalErrorNamingTheDirectory) {
  const char* old = getenv("TMPDIR");
  std::string saved = old != nullptr ? old : "";
  setenv("TMPDIR", "/nonexistent/muntal-spill", 1);
  SpillBuffer buffer(8);
  try {
    buffer.append("0123456789");
    ADD_FAILURE() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.message,
              "muntal: cannot create a temporary file in /nonexistent/muntal-spill: "
              "No such file or directory\n");
  }
  EXPECT_TRUE(buffer.failed());
  if (old != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace muntal
