// run_program in-process, with in-memory streams as the fuzzer uses it: every
// call starts from the defaults, and each outcome reaches the right stream.
#include "driver/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace muntal {
namespace {

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

RunResult run(std::vector<const char*> args, const std::string& input) {
  args.insert(args.begin(), "muntal");
  Input in(input);
  RunResult r;
  Output out(&r.out);
  Output err(&r.err);
  r.status = run_program(static_cast<int>(args.size()), args.data(), in, out, err);
  out.flush();
  err.flush();
  return r;
}

TEST(RunProgram, EachRunStartsFromTheDefaults) {
  RunResult hashes = run({"-banc=#", "-debug1"}, "//notra\nhan\n");
  EXPECT_EQ(hashes.status, 0);
  EXPECT_EQ(hashes.out, "han\n");
  EXPECT_EQ(hashes.err, "total #00002 lines\n");

  RunResult plain = run({}, "han\n");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");
  EXPECT_NE(plain.out.find('@'), std::string::npos);
  EXPECT_EQ(plain.out.find('#'), std::string::npos);
  EXPECT_EQ(plain.out.substr(plain.out.size() - 2), "\n\n");
}

TEST(RunProgram, StreamsOfEachOutcome) {
  RunResult help = run({"-?"}, "han\n");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, "");
  EXPECT_EQ(help.err.rfind("MUNTAL version 1.0.0", 0), 0u);

  RunResult fatal = run({"-notra"}, "first\n//banw=2\nsecond\n");
  EXPECT_EQ(fatal.status, 1);
  EXPECT_EQ(fatal.out, "first\n");
  EXPECT_EQ(fatal.err, "//banw[=]2 illegal. min 14 .. max 256\n");
}

TEST(RunProgram, AnyBytesEndNormally) {
  // Every byte value, NULs, CRs and lead bytes at line ends included.
  std::string input;
  for (int i = 0; i < 256; ++i) {
    if (i == 0x1A) continue;
    input += static_cast<char>(i);
    if (i % 7 == 0) input += '\n';
  }
  input += "\x82";  // a lead byte as the last byte of the input
  RunResult r = run({}, input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace muntal
