// End-to-end cases of reading and writing: the input stream and its line
// limits, fatal errors after output, read and write errors on every stream,
// closed pipes, non-blocking input and running out of memory.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "banner/testing/banner_decode.h"
#include "tests/cli_cases.h"
#include "tests/spawn.h"

namespace muntal {
namespace {

TEST(CliInputOutput, InputStream) {
  run_cases({
      {"CR LF is one newline", {"-notra"}, "han\r\ngeul\r\n", "han\ngeul\n", "", 0, true},
      {"a lone CR is a character", {"-notra"}, "a\rb\r", "a\rb\r\n", "", 0, true},
      {"0x1A ends the input",
       {"-notra"},
       "a\nb\x1a"
       "c\nd\n",
       "a\nb\n",
       "",
       0,
       true},
      {"a last line without newline", {}, "han", line_of(kHan + "@0"), "", 0},
      {"CR LF lines are drawn", {}, "han\r\n", line_of(kHan + "@0"), "", 0},
      {"an empty line gives a line feed", {}, "\n\n", "\n\n", "", 0, true},
      {"a NUL is copied like any other byte",
       {"-notra"},
       std::string("ab\0cd\nef\n", 9),
       std::string("ab\0cd\nef\n", 9),
       "",
       0,
       true},
      {"a NUL first is a line of its own, not the end",
       {"-debug1", "-notra"},
       std::string("\0xy\nhan\n", 8),
       std::string("\0xy\nhan\n", 8),
       "total #00002 lines\n",
       0,
       true},
  });
}

TEST(CliInputOutput, LineLengthLimits) {
  const std::string a7997(7997, 'a'), a7998(7998, 'a'), a7999(7999, 'a');
  run_cases({
      {"7997 and a newline", {"-notra"}, a7997 + "\n", a7997 + "\n", "", 0, true},
      {"7998 and a newline",
       {"-notra"},
       "x\n" + a7998 + "\nmore\n",
       "x\n",
       "line #2 too long\n",
       1,
       true},
      {"7998 without a newline", {"-notra"}, a7998, a7998 + "\n", "", 0, true},
      {"7999 without a newline", {"-notra"}, a7999, "", "line #1 too long\n", 1, true},
      {"7997 and CR LF", {"-notra"}, a7997 + "\r\n", a7997 + "\n", "", 0, true},
      {"7998 and CR LF", {"-notra"}, a7998 + "\r\n", "", "line #1 too long\n", 1, true},
  });
}

TEST(CliInputOutput, LongestLineIsDrawn) {
  // 7997 syllables "a": 1333 full blocks of six and one of five.
  ProcessResult r = run_muntal({}, std::string(7997, 'a') + "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::vector<Block> blocks = decode_banner_blocks(r.out, '@');
  ASSERT_EQ(blocks.size(), 1333u);
  EXPECT_EQ(describe(blocks.back()), kA + "@0 blank1@12 " + kA + "@13 blank1@25 " + kA +
                                         "@26 blank1@38 " + kA + "@39 blank1@51 " + kA + "@52");
}

TEST(CliInputOutput, FatalErrorKeepsEarlierBanners) {
  run_cases({
      {"too long after drawn lines",
       {},
       "han\ngeul\n" + std::string(9000, 'a') + "\n",
       line_of(kHan + "@0") + line_of(kKeul + "@0"),
       "line #3 too long\n",
       1},
      {"nothing of the failing option line",
       {},
       "//optthru\nhan\n//ymon=" + std::string(25, 'x') + "\n",
       "> //optthru\\n\n" + line_of(kHan + "@0"),
       "line #00003, parameter too long: \"//opt ymon " + std::string(25, 'x') + ".. \"\n",
       1},
  });
}

TEST(CliInputOutput, CommandTextLimit) {
  const std::string w7999(7999, 'b'), w8000(8000, 'b');
  const std::string w3999(3999, 'c'), w4000(4000, 'c');
  run_cases({
      {"7999 characters fit", {"-notra", w7999}, "", w7999 + "\n", "", 0, true},
      {"two words of 7999 with the blank fit",
       {"-notra", w3999, w3999},
       "",
       w3999 + " " + w3999 + "\n",
       "",
       0,
       true},
      {"8000 characters are refused",
       {"-notra", w8000},
       "",
       "",
       "command text too long\n",
       1,
       true},
      {"the separator counts", {w4000, w3999}, "", "", "command text too long\n", 1, true},
      {"nothing drawn of earlier words",
       {"han", w8000},
       "",
       "",
       "command text too long\n",
       1,
       true},
  });
}

TEST(CliInputOutput, LineNumbersPastSixteenBits) {
  // 40000 empty lines, then a bad option line: its number is printed whole.
  std::string input(40000, '\n');
  input += "//ymon=" + std::string(20, 'z') + "\n";
  ProcessResult r = run_muntal({"-silent"}, input);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "line #40001, parameter too long: \"//opt ymon " + std::string(20, 'z') + ".. \"\n");

  ProcessResult total = run_muntal({"-debug1", "-silent"}, std::string(70000, '\n'));
  EXPECT_EQ(total.status, 0);
  EXPECT_EQ(total.err, "total #70000 lines\n");

  std::string long_input(70000, '\n');
  long_input += std::string(8000, 'y') + "\n";
  ProcessResult too_long = run_muntal({"-silent"}, long_input);
  EXPECT_EQ(too_long.status, 1);
  EXPECT_EQ(too_long.err, "line #70001 too long\n");
}

TEST(CliInputOutput, WriteErrorOnStandardOutput) {
  SpawnOptions full;
  full.stdout_mode = StdoutMode::kDevFull;
  ProcessResult r = run_muntal({"han"}, "", full);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "muntal: write error: No space left on device\n");

  // Also when the output is only flushed after a fatal error: the output
  // goes first, and its write error is then the one message.
  ProcessResult after_fatal = run_muntal({}, "han\n//banw=1\n", full);
  EXPECT_EQ(after_fatal.status, 1);
  EXPECT_EQ(after_fatal.err, "muntal: write error: No space left on device\n");

  // Nothing written, nothing to fail.
  ProcessResult silent = run_muntal({"-silent", "han"}, "", full);
  EXPECT_EQ(silent.status, 0);
  EXPECT_EQ(silent.err, "");
}

TEST(CliInputOutput, ClosedPipeEndsQuietly) {
  SpawnOptions early;
  early.stdout_mode = StdoutMode::kCloseEarly;
  early.keep_bytes = 100;
  std::string input;
  for (int i = 0; i < 20000; ++i) input += "hangeul hangeul\n";
  ProcessResult r = run_muntal({}, input, early);
  EXPECT_EQ(r.err, "");
  // Killed by SIGPIPE as a filter should be.
  EXPECT_EQ(r.signal, SIGPIPE);

  // With SIGPIPE ignored the write fails, and says so.
  early.ignore_sigpipe = true;
  ProcessResult ignored = run_muntal({}, input, early);
  EXPECT_EQ(ignored.signal, 0);
  EXPECT_EQ(ignored.status, 1);
  EXPECT_EQ(ignored.err, "muntal: write error: Broken pipe\n");
}

// A failed write to standard error stops nothing, as there is nowhere to say
// so, but the run fails: the help, a note and the traces were lost.
TEST(CliInputOutput, WriteErrorsOnStandardErrorFailTheRun) {
  SpawnOptions full_err;
  full_err.stderr_dev_full = true;
  ProcessResult note = run_muntal({"-an", "han"}, "", full_err);
  EXPECT_EQ(note.status, 1);
  EXPECT_EQ(render(note.out), line_of(kHan + "@0"));
  EXPECT_EQ(run_muntal({"-an", "han"}, "").status, 0);
  ProcessResult help = run_muntal({"-?"}, "", full_err);
  EXPECT_EQ(help.status, 1);
  ProcessResult help_written = run_muntal({"-?"}, "");
  EXPECT_EQ(help_written.status, 0);
  EXPECT_NE(help_written.err, "");
  ProcessResult traces = run_muntal({"-debug2"}, "han\n", full_err);
  EXPECT_EQ(traces.status, 1);
  EXPECT_NE(traces.out, "");
  ProcessResult fatal = run_muntal({"-xyz"}, "", full_err);
  EXPECT_EQ(fatal.status, 1);
  // With nothing for standard error, a full one does not matter.
  EXPECT_EQ(run_muntal({"han"}, "", full_err).status, 0);
}

// A NUL inside a line is a character like any other: the line goes on past it.
// In a banner it has no glyph and goes onto the bottom row, one column wide.
TEST(CliInputOutput, NulIsAnOrdinaryCharacter) {
  ProcessResult r = run_muntal({}, std::string("ga\0na\n", 6));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::vector<Block> blocks = decode_banner_blocks(r.out, '@');
  ASSERT_EQ(blocks.size(), 1u) << r.out;
  // 가 at 0, the NUL at 12 on the bottom row, 나 right after it.
  const std::string nul_text = "text'" + std::string(1, '\0') + "'";
  EXPECT_EQ(describe(blocks[0]), "syl0@0 " + nul_text + "@12 syl291@13") << r.out;
  // The bottom row holds the NUL byte itself.
  EXPECT_NE(r.out.find(std::string(1, '\0')), std::string::npos);

  // A NUL first: a line that begins with a NUL, drawn and not the end.
  ProcessResult first = run_muntal({}, std::string("\0han\n", 5));
  std::vector<Block> first_blocks = decode_banner_blocks(first.out, '@');
  ASSERT_EQ(first_blocks.size(), 1u) << first.out;
  EXPECT_EQ(describe(first_blocks[0]), nul_text + "@0 " + kHan + "@1");

  // NULs count toward the line length like any character.
  std::string nuls7997(7997, '\0'), nuls7998(7998, '\0');
  run_cases({
      {"7997 NULs are a line", {"-notra"}, nuls7997 + "\n", nuls7997 + "\n", "", 0, true},
      {"7998 NULs are too long",
       {"-notra"},
       "x\n" + nuls7998 + "\n",
       "x\n",
       "line #2 too long\n",
       1,
       true},
      {"an option line passed through keeps its NUL",
       {},
       std::string("//optthru\0x\n", 12),
       std::string("//optthru\0x\n", 12),
       "",
       0,
       true},
  });
}

// A read error is one message and status 1, not the end of the input.
TEST(CliInputOutput, ReadErrors) {
  SpawnOptions directory;
  directory.stdin_path = "/";
  ProcessResult dir = run_muntal({}, "", directory);
  EXPECT_EQ(dir.status, 1);
  EXPECT_EQ(dir.out, "");
  EXPECT_EQ(dir.err, "muntal: read error: Is a directory\n");

  SpawnOptions closed;
  closed.close_stdin = true;
  ProcessResult none = run_muntal({"-notra"}, "", closed);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "muntal: read error: Bad file descriptor\n");
  // Free words do not read standard input at all.
  ProcessResult words = run_muntal({"-notra", "ab"}, "", closed);
  EXPECT_EQ(words.status, 0);
  EXPECT_EQ(words.out, "ab\n");
}

// A non-blocking standard input is waited for: every byte is read.
TEST(CliInputOutput, NonBlockingInputIsReadToTheEnd) {
  std::string input;
  for (int i = 0; i < 40000; ++i) input += "han-geul " + std::to_string(i) + "\n";
  ProcessResult blocking = run_muntal({"-banw=256"}, input);
  SpawnOptions nonblocking;
  nonblocking.nonblocking_stdin = true;
  ProcessResult r = run_muntal({"-banw=256"}, input, nonblocking);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.size(), blocking.out.size());
  EXPECT_TRUE(r.out == blocking.out);
}

// Out of memory is a message. The smallest address space in which the binary
// starts at all differs between machines, so a range of limits is tried: each
// run either draws or says so; at least one of them runs out.
TEST(CliInputOutput, OutOfMemoryIsAMessage) {
  SpawnOptions roomy;
  roomy.address_space_limit = 256L << 20;
  if (run_muntal({"han"}, "", roomy).status != 0) {
    GTEST_SKIP() << "this build needs more address space (sanitizers)";
  }
  ProcessResult full = run_muntal({"han-geul"}, "");
  int out_of_memory = 0;
  // Below the size of the binary's image the kernel cannot even map it,
  // and ends the exec with SIGSEGV: those limits say nothing of the program.
  struct stat image;
  long first = 2048;
  if (stat(muntal_binary(), &image) == 0) {
    first = std::max<long>(first, (static_cast<long>(image.st_size) >> 10) / 256 * 256 + 256);
  }
  for (long kib = first; kib <= 16384; kib += 256) {
    SpawnOptions o;
    o.address_space_limit = kib << 10;
    ProcessResult r = run_muntal({"han-geul"}, "", o);
    if (r.status == 127) continue;  // the loader itself found no room
    SCOPED_TRACE(kib);
    EXPECT_EQ(r.signal, 0);
    if (r.status == 0) {
      EXPECT_EQ(r.out, full.out);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "muntal: out of memory\n");
      ++out_of_memory;
    }
  }
  EXPECT_GT(out_of_memory, 0);
}

// With both streams in one pipe, a fatal error's message comes after the
// banners of the lines before it.
TEST(CliInputOutput, FatalMessageFollowsTheOutput) {
  SpawnOptions merged;
  merged.stderr_to_stdout = true;
  std::string input;
  for (int i = 0; i < 3000; ++i) input += "han-geul\n";
  ProcessResult clean = run_muntal({}, input);
  ProcessResult r = run_muntal({}, input + std::string(8000, 'a') + "\n", merged);
  EXPECT_EQ(r.status, 1);
  ASSERT_GT(clean.out.size(), 256u << 10);  // more than one buffer
  EXPECT_TRUE(r.out == clean.out + "line #3001 too long\n") << r.out.size();
}

// Into a regular file the writer thread writes; a failure there (the file
// size limit, with SIGXFSZ ignored) is still the one message, status 1, and
// the file holds a prefix of the whole output.
TEST(CliInputOutput, WriteErrorIntoAFile) {
  char dir_template[] = "/tmp/muntal-file-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  std::string input;
  for (int i = 0; i < 30000; ++i) input += "han-geul keul-ssi " + std::to_string(i) + "\n";
  {
    std::FILE* f = std::fopen((dir + "/in").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(input.data(), 1, input.size(), f);
    std::fclose(f);
  }
  auto run_into_file = [&](const std::string& limit) {
    std::string script = "trap '' XFSZ; " + limit + "exec \"$0\" < \"$1/in\" > \"$1/out\"";
    ProcessResult r = run_process("/bin/sh", {"-c", script, muntal_binary(), dir}, "");
    std::FILE* f = std::fopen((dir + "/out").c_str(), "rb");
    std::string out;
    char chunk[65536];
    for (size_t n; f != nullptr && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
      out.append(chunk, n);
    }
    if (f != nullptr) std::fclose(f);
    r.out = out;
    return r;
  };
  ProcessResult whole = run_into_file("");
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.err, "");
  ASSERT_GT(whole.out.size(), 4000u * 1024);
  ProcessResult cut = run_into_file("ulimit -f 2000; ");  // 1 or 2 MB, by the shell's block
  EXPECT_EQ(cut.signal, 0);
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err, "muntal: write error: File too large\n");
  EXPECT_GE(cut.out.size(), 1000u * 1024);
  EXPECT_LT(cut.out.size(), whole.out.size());
  EXPECT_TRUE(whole.out.compare(0, cut.out.size(), cut.out) == 0);
  std::remove((dir + "/in").c_str());
  std::remove((dir + "/out").c_str());
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace muntal
