// run_program in-process, with in-memory streams as the fuzzer uses it: every
// call starts from the defaults, and each outcome reaches the right stream.
#include "driver/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/long_options.h"
#include "driver/testing/run_in_process.h"
#include "typeface/font_libraries.h"

namespace muntal {
namespace {

// Uses the default environment of run_in_process, so a test calling this sees the classic reading
// and an unknown terminal wherever it runs.
RunResult run(std::vector<const char*> args, const std::string& input) {
  return run_in_process(std::move(args), input);
}

TEST(RunProgram, EachRunStartsFromTheDefaults) {
  // The //notra line sets a switch and is not printed, yet it counts as a line read: two lines in,
  // one line out, and a total of 00002.
  RunResult hashes = run({"-banc=#", "-debug1"}, "//notra\nhan\n");
  EXPECT_EQ(hashes.status, 0);
  EXPECT_EQ(hashes.out, "han\n");
  EXPECT_EQ(hashes.err, "total #00002 lines\n");

  // Repeats the input with no switches. Settings kept from the first run would show here: -debug1
  // as a total on err, -banc=# as '#' in the picture, and //notra as plain text without any '@'.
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
  // rfind with position 0 can match only at the start, so this checks a prefix and leaves the rest
  // of the help free to change.
  EXPECT_EQ(help.err.rfind("MUNTAL version 1.0.0", 0), 0u);

  // The width 2 is outside 14..256, so the second line is fatal: the line already handled stays on
  // out, the message goes to err, and "second" is never reached.
  RunResult fatal = run({"-notra"}, "first\n//banw=2\nsecond\n");
  EXPECT_EQ(fatal.status, 1);
  EXPECT_EQ(fatal.out, "first\n");
  EXPECT_EQ(fatal.err, "//banw[=]2 illegal. min 14 .. max 256\n");
}

TEST(RunProgram, LongHelpAndVersionGoToStandardOutput) {
  // The expected help comes from the same writer the program uses, so rewording it does not break
  // this test. The flush must come before help is copied into the table below.
  std::string help;
  Output help_out(&help);
  write_long_help(help_out);
  help_out.flush();
  std::string classic_help;
  for (const char* line : help_lines) classic_help += line;
  std::string version =
      std::string("muntal ") + kProgramVersion + "\n" + kLicenceLines +
      (font_libraries_built_in() ? "Installed fonts (--font): drawn with FreeType and fontconfig.\n"
                                 : "Installed fonts (--font): not in this build, which draws only "
                                   "the classic font.\n");
  // Takes everything from the credits heading to the end of the classic help. If the heading were
  // missing, find would give npos and substr would throw.
  std::string credits = classic_help.substr(classic_help.find("credits:\n"));
  struct Case {
    const char* name;
    std::vector<const char*> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"help", {"--help"}, 0, help, ""},
      {"version", {"--version"}, 0, version + credits, ""},
      {"switches before it apply", {"-banc=#", "--help"}, 0, help, ""},
      {"free words before it draw nothing", {"han", "--version"}, 0, version + credits, ""},
      {"the first of the two wins", {"--version", "--help"}, 0, version + credits, ""},
      {"a bad switch before it ends the run",
       {"-xyz", "--help"},
       1,
       "",
       "unknown or illegal option \"xyz\"\n"},
      {"only the exact words",
       {"--helpx"},
       1,
       "",
       "muntal: unknown option '--helpx'; did you mean '--help'?\nTry 'muntal --help' for more "
       "information.\n"},
      {"not after //", {"//-version"}, 1, "", "unknown or illegal option \"-version\"\n"},
  };
  // Every case also gets "han" on standard input. The exact comparison of out therefore shows as
  // well that the input is not drawn once an option or an error has ended the run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = run(c.args, "han\n");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  // The help names the same version, and the credits name both fonts.
  EXPECT_NE(classic_help.find(std::string("version ") + kProgramVersion + " "), std::string::npos);
  EXPECT_NE(credits.find("Baekmuk Gulim 12"), std::string::npos);
  EXPECT_NE(credits.find("Shinonome Gothic 12"), std::string::npos);
}

TEST(RunProgram, TheEnvironmentIsPassedIn) {
  const std::string hangul = "\xED\x95\x9C\xEA\xB8\x80\n";  // UTF-8
  RunEnvironment utf8;
  utf8.locale_encoding = TextEncoding::utf8;
  EXPECT_EQ(run_in_process({}, hangul, utf8).out, run({"-utf8"}, hangul).out);
  // An explicit -sjis outranks the UTF-8 locale and gives the same picture as the classic default.
  EXPECT_EQ(run_in_process({"-sjis"}, hangul, utf8).out, run({}, hangul).out);
  // Guards the two checks above: if both readings drew this text alike, those equalities would
  // hold whatever the environment said.
  EXPECT_NE(run({}, hangul).out, run({"-utf8"}, hangul).out);

  RunEnvironment terminal;
  terminal.terminal_columns = 40;
  const std::string text = "hanhanhanhanhanhan\n";
  EXPECT_EQ(run_in_process({"--terminal"}, text, terminal).out, run({"--width=40"}, text).out);
  EXPECT_EQ(run({"--terminal"}, text).out, run({}, text).out);  // unknown: 80
}

TEST(RunProgram, AnyBytesEndNormally) {
  // Every byte value, NULs, CRs and lead bytes at line ends included.
  std::string input;
  // Each value but 0x1A goes in once, with a line break after every multiple of 7 (0, 7, 14 up to
  // 252). Since 26 is not such a multiple, skipping it loses no break.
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

// Standard input that fails with `error` after `bytes`, and standard output
// that fails with `write_error` after `limit` bytes.
class FailingStreams : public RawReader, public RawWriter {
 public:
  // With the defaults writing never fails, and an error of 0 makes the input end normally instead
  // of failing.
  FailingStreams(std::string bytes, int error, size_t limit = SIZE_MAX, int write_error = 0)
      : bytes_(std::move(bytes)), error_(error), limit_(limit), write_error_(write_error) {}
  // Hands out the stored bytes first, in pieces of at most size, and reports the end or the error
  // only on a call made after the last byte has gone.
  long read_some(char* data, size_t size) override {
    if (done_ == bytes_.size()) {
      errno = error_;
      return error_ == 0 ? 0 : -1;
    }
    size_t n = std::min(size, bytes_.size() - done_);
    std::memcpy(data, bytes_.data() + done_, n);
    done_ += n;
    return static_cast<long>(n);
  }
  int wait_readable() override { return 0; }
  // The limit counts bytes over all calls. With a limit of 3, a call given "abcdef" takes "abc"
  // and returns 3, a short write; the next call returns -1 with errno set.
  long write_some(const char* data, size_t size) override {
    if (out.size() >= limit_) {
      errno = write_error_;
      return -1;
    }
    size_t n = std::min(size, limit_ - out.size());
    out.append(data, n);
    return static_cast<long>(n);
  }
  std::string out;

 private:
  std::string bytes_;
  // Bytes already handed out, never more than bytes_ holds. It is not reset, so each object serves
  // a single run.
  size_t done_ = 0;
  int error_;
  size_t limit_;
  int write_error_;
};

// The counterpart of run_in_process for streams that fail; the caller keeps ownership of them.
RunResult run_failing(FailingStreams& streams, std::vector<const char*> args) {
  args.insert(args.begin(), "muntal");
  RunResult r;
  Input in(&streams, 16);
  {
    // FailingStreams is both reader and writer, so the cast names the writer side. The inner scope
    // ends both Outputs before streams.out is copied.
    Output out(static_cast<RawWriter*>(&streams));
    Output err(&r.err);
    r.status = run_program(static_cast<int>(args.size()), args.data(), in, out, err);
  }
  r.out = streams.out;
  return r;
}

// A read error keeps the lines before it and drops the one it cuts.
TEST(RunProgram, ReadErrorEndsWithItsMessage) {
  FailingStreams streams("a\nb\ncut", EIO);
  RunResult r = run_failing(streams, {"-notra"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "a\nb\n");
  EXPECT_EQ(r.err, "muntal: read error: Input/output error\n");

  // The same bytes with a normal end: the unfinished last line is now kept and gets its newline,
  // so it is the error that drops it above.
  FailingStreams clean("a\nb\ncut", 0);
  RunResult whole = run_failing(clean, {"-notra"});
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.out, "a\nb\ncut\n");
}

// Every write error is reported, a closed pipe too (SIGPIPE ignored); the
// output before it is kept and nothing follows it. After a fatal error the
// failed flush of the output is the one message.
TEST(RunProgram, WriteErrorsEndWithTheirMessage) {
  for (int error : {EPIPE, ENOSPC}) {
    // The free word makes the output longer than the limit of 3, so the write breaks off inside
    // the line.
    FailingStreams streams("", 0, 3, error);
    RunResult r = run_failing(streams, {"-notra", "abcdef"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "abc");
    EXPECT_EQ(r.err, "muntal: write error: " + std::string(std::strerror(error)) + "\n");
  }
  // A width of 1 is below the minimum of 14, hence fatal. Flushing "abcdef" before the message
  // then fails after three bytes, and the write error is reported in place of the banw message.
  FailingStreams after_fatal("abcdef\n//banw=1\n", 0, 3, EPIPE);
  RunResult r = run_failing(after_fatal, {"-notra"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "abc");
  EXPECT_EQ(r.err, "muntal: write error: Broken pipe\n");
}

}  // namespace
}  // namespace muntal
