// Opening font files: a regular file's bytes read at any offset, an empty file, and every path
// that is no regular file refused without being opened, a FIFO first of all
// (opening one for reading waits for a writer for ever).
#include "typeface/font_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

namespace muntal {
namespace {

TEST(FontFile, ARegularFileIsReadAtAnyOffset) {
  const std::string path = testing::TempDir() + "font-file-bytes.bdf";
  std::ofstream(path) << "STARTFONT 2.1\n";
  FontFile file;
  FontFileFault fault;
  int error;
  ASSERT_TRUE(file.open(path, fault, error));
  EXPECT_EQ(fault, FontFileFault::none);
  unsigned char bytes[32] = {};
  EXPECT_EQ(file.read_at(0, bytes, sizeof bytes), 14u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 14), "STARTFONT 2.1\n");
  EXPECT_EQ(file.read_at(5, bytes, 4), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "FONT");
  EXPECT_EQ(file.read_at(14, bytes, 4), 0u);
  EXPECT_EQ(file.read_at(1000, bytes, 4), 0u);
  FontFile moved = std::move(file);
  EXPECT_EQ(moved.size(), 14u);
  EXPECT_EQ(file.size(), 0u);

  const std::string empty = testing::TempDir() + "font-file-empty.ttf";
  std::ofstream(empty).flush();
  ASSERT_TRUE(moved.open(empty, fault, error));
  EXPECT_EQ(moved.size(), 0u);
}

TEST(FontFile, WhatIsNoRegularFileIsRefusedAndNeverWaitedOn) {
  const std::string fifo = testing::TempDir() + "font-file-fifo.pcf";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  struct Case {
    std::string path;
    FontFileFault fault;
    int error;
  } cases[] = {
      {fifo, FontFileFault::not_regular, 0},
      {"/dev/null", FontFileFault::not_regular, 0},
      {"/dev/zero", FontFileFault::not_regular, 0},
      {testing::TempDir(), FontFileFault::directory, 0},
      {"/nonexistent/font.ttf", FontFileFault::system, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto opened = std::async(std::launch::async, [&] {
      FontFile file;
      FontFileFault fault;
      int error;
      bool ok = file.open(c.path, fault, error);
      return std::make_tuple(ok, fault, error);
    });
    if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      // Let the reader stuck in open(2) go, so that the test ends.
      int writer = ::open(c.path.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      FAIL() << "opening waited";
    }
    auto [ok, fault, error] = opened.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(error, c.error);
  }
  ::unlink(fifo.c_str());
}

}  // namespace
}  // namespace muntal
