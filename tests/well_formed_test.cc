// End-to-end tests of the page and image forms on awkward input: every page
// and image well formed (the markup check of banner/testing, and xmllint on
// the SVG when it is installed), whatever characters the input holds.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "banner/testing/markup_check.h"
#include "tests/spawn.h"

namespace muntal {
namespace {

bool have(const char* tool) {
  std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Whether xmllint reads `svg` as well-formed XML; true when it is missing.
bool xmllint_accepts(const std::string& svg) {
  static const bool present = have("xmllint");
  if (!present) return true;
  // One file per process: ctest runs the cases of this file side by side.
  std::string path = testing::TempDir() + "well_formed." + std::to_string(::getpid()) + ".svg";
  std::ofstream(path, std::ios::binary) << svg;
  return std::system(("xmllint --noout " + path + " 2>/dev/null").c_str()) == 0;
}

const char* const kForms[] = {"--format=html", "--format=svg"};

TEST(WellFormed, CharactersXmlCannotHoldAreReplaced) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string absent;  // bytes that must not reach the page
  } cases[] = {
      {"U+FFFE drawn", {"-utf8"}, "x\xEF\xBF\xBE\n", "\xEF\xBF\xBE"},
      {"U+FFFF passed through", {"-utf8", "-notra"}, "x\xEF\xBF\xBF\n", "\xEF\xBF\xBF"},
      {"C1 CSI drawn",
       {"-utf8", "--latin"},
       "[\xC2\x9B"
       "2J\n",
       "\xC2\x9B"},
      {"C1 NEL passed through", {"-utf8", "-notra"}, "a\xC2\x85z\n", "\xC2\x85"},
      {"U+FDD0 drawn", {"-utf8"}, "\xEF\xB7\x90\n", "\xEF\xB7\x90"},
      {"ESC and BEL", {"-utf8", "--latin"}, "[\x1b]0;x\x07\n", "\x1b"},
  };
  for (const Case& c : cases) {
    for (const char* form : kForms) {
      std::vector<std::string> args = c.args;
      args.push_back(form);
      ProcessResult r = run_muntal(args, c.input);
      EXPECT_EQ(r.status, 0) << c.name << ' ' << form;
      EXPECT_EQ(r.out.find(c.absent), std::string::npos) << c.name << ' ' << form;
      EXPECT_NE(r.out.find("\xEF\xBF\xBD"), std::string::npos) << c.name << ' ' << form;
      const bool html = form == kForms[0];
      EXPECT_EQ(markup_fault(r.out, html), "") << c.name << ' ' << form;
      if (!html) {
        EXPECT_TRUE(xmllint_accepts(r.out)) << c.name;
      }
    }
  }
}

TEST(WellFormed, EucKrAndShiftJisTextIsWrittenAsUtf8) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string present;  // the text as UTF-8
  } cases[] = {
      {"EUC-KR hanja drawn",
       {"-euckr", "--latin"},
       "a\xCA\xA1"
       "b\n",
       "\xE4\xBC\xBD"},  // 伽
      {"EUC-KR passed through",
       {"-euckr", "-notra"},
       "\xC7\xD1\xB1\xDB \xCA\xA1\n",
       "\xED\x95\x9C\xEA\xB8\x80 \xE4\xBC\xBD"},                                       // 한글 伽
      {"Shift JIS kanji drawn", {"-sjis", "--latin"}, "[\x88\x9F\n", "\xE4\xBA\x9C"},  // 亜
      {"Shift JIS passed through",
       {"-sjis", "-notra"},
       "\x93\xFA\x96\x7B\xB1\n",
       "\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBD\xB1"},  // 日本ｱ
      {"the C locale reads Shift JIS", {"-notra"}, "\x93\xFA\n", "\xE6\x97\xA5"},
  };
  for (const Case& c : cases) {
    for (const char* form : kForms) {
      std::vector<std::string> args = c.args;
      args.push_back(form);
      ProcessResult r = run_muntal(args, c.input);
      EXPECT_EQ(r.status, 0) << c.name << ' ' << form;
      EXPECT_NE(r.out.find(c.present), std::string::npos) << c.name << ' ' << form;
      EXPECT_EQ(r.out.find("\xEF\xBF\xBD"), std::string::npos) << c.name << ' ' << form;
      EXPECT_EQ(markup_fault(r.out, form == kForms[0]), "") << c.name << ' ' << form;
    }
  }
}

TEST(WellFormed, AFatalErrorClosesThePageWithWhatWasDrawn) {
  const std::string too_long = std::string(8000, 'a') + "\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string good;  // the lines before the error
    std::string bad;   // the line that ends the run
    const char* message;
  } cases[] = {
      {"a line too long", {}, "han\n", too_long, "line #2 too long\n"},
      {"a bad inline option", {}, "han\nkeul\n", "//banw=3\n", "illegal"},
      {"text passed through", {"-notra"}, "a<b\n", too_long, "line #2 too long\n"},
      {"after an option line", {}, "//banc=#\nhan\n", "//banw=3\n", "illegal"},
  };
  for (const Case& c : cases) {
    for (const char* form : kForms) {
      std::vector<std::string> args = c.args;
      args.push_back(form);
      ProcessResult failed = run_muntal(args, c.good + c.bad + "han\n");
      EXPECT_EQ(failed.status, 1) << c.name << ' ' << form;
      EXPECT_NE(failed.err.find(c.message), std::string::npos) << c.name << ' ' << form;
      // The page or image of the lines before the error, whole.
      ProcessResult good = run_muntal(args, c.good);
      EXPECT_EQ(failed.out, good.out) << c.name << ' ' << form;
      const bool html = form == kForms[0];
      EXPECT_EQ(markup_fault(failed.out, html), "") << c.name << ' ' << form;
      if (!html) {
        EXPECT_TRUE(xmllint_accepts(failed.out)) << c.name;
      }
    }
  }
}

// Whether process `pid` catches `signal` (its handler is installed), as
// /proc/PID/status shows in its SigCgt mask.
bool catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (signal - 1)) & 1;
  }
  return false;
}

struct SignalledRun {
  std::string out;
  int status = -1;  // exit status, -1 when ended by a signal
  int signal = 0;
  bool caught = false;  // the signal was sent once the handler was there
};

// Runs muntal with `args`, writes `input` to it and keeps its standard input
// open, sends `signal` once muntal catches it (or after `handler_wait`, for a
// form that does not) and has read the input, and reads its output to the
// end. Each wait is bounded: a
// run that does not end is killed.
SignalledRun run_signalled(const std::vector<std::string>& args, const std::string& input,
                           int signal, std::chrono::milliseconds handler_wait) {
  SignalledRun result;
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return result;
  std::vector<std::string> environment = child_environment();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[0]);
    ::close(in[1]);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> argv = {const_cast<char*>(muntal_binary())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ssize_t written = ::write(in[1], input.data(), input.size());
  (void)written;
  auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
  while (!(result.caught = catches(pid, signal)) && elapsed() < handler_wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The input is read before the signal comes (so its lines are drawn before
  // the stop is seen): nothing is left in the pipe.
  int unread = 1;
  while (::ioctl(in[1], FIONREAD, &unread) == 0 && unread > 0 &&
         elapsed() < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, signal);
  char buffer[4096];
  for (;;) {
    pollfd ready = {out[0], POLLIN, 0};
    if (::poll(&ready, 1, 100) == 0) {
      if (elapsed() > std::chrono::seconds(10)) break;
      continue;
    }
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.out.append(buffer, static_cast<size_t>(n));
  }
  if (elapsed() > std::chrono::seconds(10)) ::kill(pid, SIGKILL);
  ::close(in[1]);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// SIGTERM or SIGINT ends a page or an image as a fatal error does, the
// document closed with the lines read before, and then the process ends by
// the signal; the text forms keep the signals' default action.
TEST(WellFormed, ASignalClosesThePageAndEndsTheProcessByIt) {
  const std::string input = "han-geul\n";
  for (int signal : {SIGTERM, SIGINT}) {
    for (const char* form : kForms) {
      SCOPED_TRACE(std::string(form) + " " + std::to_string(signal));
      SignalledRun r = run_signalled({form}, input, signal, std::chrono::seconds(5));
      EXPECT_TRUE(r.caught);
      EXPECT_EQ(r.signal, signal);
      EXPECT_EQ(r.out, run_muntal({form}, input).out);
      const bool html = form == kForms[0];
      EXPECT_EQ(markup_fault(r.out, html), "");
      if (!html) {
        EXPECT_TRUE(xmllint_accepts(r.out));
      }
    }
  }
  SignalledRun text = run_signalled({}, input, SIGTERM, std::chrono::milliseconds(300));
  EXPECT_FALSE(text.caught);
  EXPECT_EQ(text.signal, SIGTERM);
}

// A fatal error before the first line is drawn still leaves a whole
// document, the one an empty input gives; the text forms write nothing.
TEST(WellFormed, AFatalErrorBeforeTheFirstLineLeavesAnEmptyDocument) {
  struct Case {
    const char* name;
    std::string input;
    std::string stdin_path;
    const char* message;
  } cases[] = {
      {"a read error", "", "/", "muntal: read error: Is a directory\n"},
      {"a first line too long", std::string(9000, 'a'), "", "line #1 too long\n"},
      {"a first line of NULs too long", std::string(9000, '\0'), "", "line #1 too long\n"},
  };
  for (const Case& c : cases) {
    SpawnOptions options;
    options.stdin_path = c.stdin_path;
    for (const char* form : kForms) {
      SCOPED_TRACE(std::string(c.name) + " " + form);
      ProcessResult r = run_muntal({form}, c.input, options);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, c.message);
      EXPECT_EQ(r.out, run_muntal({form}, "").out);
      const bool html = form == kForms[0];
      EXPECT_EQ(markup_fault(r.out, html), "");
      if (!html) {
        EXPECT_TRUE(xmllint_accepts(r.out));
      }
    }
    SCOPED_TRACE(c.name);
    ProcessResult text = run_muntal({}, c.input, options);
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "");
  }
}

// The image's body past a few MiB waits in a temporary file: the image is the
// same wherever that file is, and one that cannot be made ends the run with
// a message and the image of what was drawn before; a write error there is
// reported as any other. The blocks are kept small, as their glyphs; the
// long lines passed through make the texts reach the file.
TEST(WellFormed, ALargeImageGoesThroughATemporaryFile) {
  std::string input;
  std::string passed;
  while (passed.size() < 7000) passed += "x&y ";
  while (input.size() < 2200000) input += "han-geul <keul> *k\n//notra\n" + passed + "\n//trans\n";
  SpawnOptions here;
  here.environment = {"TMPDIR=" + testing::TempDir()};
  ProcessResult r = run_muntal({"--format=svg"}, input, here);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GT(r.out.size(), size_t{4} << 20);
  EXPECT_EQ(markup_fault(r.out, false), "");
  EXPECT_TRUE(xmllint_accepts(r.out));
  for (const char* tmpdir : {"TMPDIR=", "TMPDIR"}) {
    SpawnOptions other;
    other.environment = {tmpdir};
    EXPECT_EQ(run_muntal({"--format=svg"}, input, other).out, r.out) << tmpdir;
  }
  SpawnOptions nowhere;
  nowhere.environment = {"TMPDIR=/nonexistent/muntal"};
  ProcessResult failed = run_muntal({"--format=svg"}, input, nowhere);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err,
            "muntal: cannot create a temporary file in /nonexistent/muntal: No such file or "
            "directory\n");
  // The image of what was drawn before, whole: the bytes held in memory.
  EXPECT_GT(failed.out.size(), size_t{2} << 20);
  EXPECT_LT(failed.out.size(), r.out.size());
  EXPECT_EQ(markup_fault(failed.out, false), "");
  EXPECT_TRUE(xmllint_accepts(failed.out));
  // A small image needs no file.
  EXPECT_EQ(run_muntal({"--format=svg"}, "han\n", nowhere).status, 0);

  // An output that takes no more is a write error as for every other form.
  SpawnOptions full = here;
  full.stdout_mode = StdoutMode::kDevFull;
  ProcessResult no_room = run_muntal({"--format=svg"}, input, full);
  EXPECT_EQ(no_room.status, 1);
  EXPECT_EQ(no_room.err, "muntal: write error: No space left on device\n");
}

}  // namespace
}  // namespace muntal
