// End-to-end tests of output shown as it is drawn: with the input still open,
// a banner reaches standard output within a second of its line, whether the
// input is a terminal (someone typing) or a pipe that has nothing more for
// now (tail -f), and whether the output is a terminal or a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/spawn.h"

namespace muntal {
namespace {

enum class End { kPipe, kTerminal };

// A pseudo-terminal in raw mode (no echo, no CR added): the master, and the
// slave in `slave`.
int raw_terminal(int& slave) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) throw std::runtime_error("cannot open the pseudo-terminal");
  termios mode = {};
  tcgetattr(slave, &mode);
  cfmakeraw(&mode);
  tcsetattr(slave, TCSANOW, &mode);
  return master;
}

// muntal running with its input still open: what the test types goes in, and
// what it writes is read as it comes.
class LiveRun {
 public:
  LiveRun(const std::vector<std::string>& args, End input, End output,
          const std::vector<std::string>& environment = {}) {
    int child_in = -1, child_out = -1;
    if (input == End::kTerminal && output == End::kTerminal) {
      // One terminal for both, as when someone types at it.
      in_ = out_ = raw_terminal(child_in);
      child_out = child_in;
    } else {
      if (input == End::kTerminal) {
        in_ = raw_terminal(child_in);
      } else {
        int p[2];
        if (pipe(p) != 0) throw std::runtime_error("pipe");
        child_in = p[0];
        in_ = p[1];
      }
      if (output == End::kTerminal) {
        out_ = raw_terminal(child_out);
      } else {
        int p[2];
        if (pipe(p) != 0) throw std::runtime_error("pipe");
        out_ = p[0];
        child_out = p[1];
      }
    }
    std::vector<std::string> env = child_environment(environment);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_strings = {muntal_binary()};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      signal(SIGPIPE, SIG_DFL);
      dup2(child_in, 0);
      dup2(child_out, 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      for (int fd = 3; fd < 256; ++fd) close(fd);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(child_in);
    if (child_out != child_in) close(child_out);
  }
  ~LiveRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close_input();
    if (out_ >= 0) close(out_);
  }

  void type(const std::string& text) {
    ASSERT_EQ(write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // Reads until the output holds `lines` line feeds, for at most `seconds`;
  // whether it got there.
  bool wait_for_lines(size_t lines, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (line_feeds() < lines) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) return false;
      pollfd p = {out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      if (!read_some()) return line_feeds() >= lines;
    }
    return true;
  }

  // Closes the input and reads to the end; the exit status.
  int finish() {
    close_input();
    while (read_some()) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& output() const { return output_; }

 private:
  size_t line_feeds() const {
    size_t n = 0;
    for (char c : output_) n += c == '\n';
    return n;
  }
  // One read; false at the end (a terminal's end reads as EIO).
  bool read_some() {
    char buffer[65536];
    ssize_t n = read(out_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }
  void close_input() {
    if (in_ >= 0 && in_ != out_) close(in_);
    in_ = -1;
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string output_;
};

// 12 rows, the empty line under them and the line feed of the line.
constexpr size_t kLinesPerBanner = 14;

TEST(LiveOutput, EachBannerShowsWithinASecondOfItsLine) {
  struct Case {
    const char* name;
    End input, output;
    std::vector<std::string> environment;
  } cases[] = {
      {"typed at a terminal", End::kTerminal, End::kTerminal, {}},
      {"a pipe into a terminal", End::kPipe, End::kTerminal, {}},
      {"a pipe into a pipe", End::kPipe, End::kPipe, {}},
      {"a terminal into a pipe", End::kTerminal, End::kPipe, {}},
      {"a pipe into a pipe, lines drawn in parallel",
       End::kPipe,
       End::kPipe,
       {"MUNTAL_PARALLEL_AFTER=0"}},
  };
  const std::string expected = run_muntal({}, "han\nkeul\n").out;
  for (const Case& c : cases) {
    LiveRun run({}, c.input, c.output, c.environment);
    run.type("han\n");
    EXPECT_TRUE(run.wait_for_lines(kLinesPerBanner, 1.0)) << c.name << ": " << run.output();
    run.type("keul\n");
    EXPECT_TRUE(run.wait_for_lines(2 * kLinesPerBanner, 1.0)) << c.name << ": " << run.output();
    // A terminal in raw mode has no end of input to type (closing it is a
    // hang-up, a read error).
    if (c.input == End::kTerminal) continue;
    EXPECT_EQ(run.finish(), 0) << c.name;
    EXPECT_EQ(run.output(), expected) << c.name;
  }
}

}  // namespace
}  // namespace muntal
