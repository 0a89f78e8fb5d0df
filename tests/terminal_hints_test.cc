// The hints for a person at a terminal, run in a pseudo-terminal: UTF-8
// Hangul under the classic Shift JIS reading, and standard input read from
// the terminal. Neither is ever written when standard error is not a terminal.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/spawn.h"

namespace muntal {
namespace {

struct TerminalCase {
  const char* name;
  std::vector<std::string> args;
  std::string typed;  // the input, typed at the terminal or piped
  bool input_terminal;
  bool errors_terminal;
  std::string err;  // what reaches standard error (the terminal or a pipe)
  std::vector<std::string> environment = {};
};

struct TerminalResult {
  std::string err;
  std::string out;
  int status = -1;
};

// Reads what `fd` has now; false at its end (a terminal whose other side is
// all closed gives EIO).
bool drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;
  }
}

// Runs muntal with standard output into a pipe, and standard input and
// standard error each on one pseudo-terminal (canonical input without echo,
// no output processing) or a pipe, as the case says. Typed input ends with
// Ctrl-D.
TerminalResult run_in_terminal(const TerminalCase& c) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) throw std::runtime_error("cannot open the pseudo-terminal");
  termios mode = {};
  tcgetattr(slave, &mode);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  mode.c_lflag |= ICANON;
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(slave, TCSANOW, &mode);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> environment = child_environment(c.environment);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = muntal_binary();
  std::vector<char*> argv = {program.data()};
  std::vector<std::string> args = c.args;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setsid();
    dup2(c.input_terminal ? slave : in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(c.errors_terminal ? slave : err_pipe[1], 2);
    for (int fd : {master, slave, in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0],
                   err_pipe[1]}) {
      close(fd);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(slave);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  std::string typed = c.typed;
  if (c.input_terminal) {
    typed += '\x04';  // Ctrl-D at the start of a line: the end of the input
    if (write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
      throw std::runtime_error("cannot type at the terminal");
    }
  } else if (write(in_pipe[1], typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
    throw std::runtime_error("cannot write standard input");
  }
  close(in_pipe[1]);

  TerminalResult result;
  std::string terminal;
  int fds[3] = {master, out_pipe[0], err_pipe[0]};
  std::string* into[3] = {&terminal, &result.out, &result.err};
  for (int fd : fds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  int open_count = 3;
  while (open_count > 0) {
    pollfd polled[3];
    for (int i = 0; i < 3; ++i) polled[i] = {fds[i], POLLIN, 0};
    if (poll(polled, 3, 10000) <= 0) break;  // ten seconds of silence: give up
    for (int i = 0; i < 3; ++i) {
      if (fds[i] < 0 || polled[i].revents == 0) continue;
      if (!drain(fds[i], *into[i])) {
        close(fds[i]);
        fds[i] = -1;
        --open_count;
      }
    }
  }
  for (int fd : fds) {
    if (fd >= 0) close(fd);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (c.errors_terminal) result.err = terminal;
  return result;
}

const std::string kReadingHint =
    "muntal: this text looks like Hangul in UTF-8, which the classic Shift JIS\n"
    "reading of this locale does not read; --encoding=utf8 reads it, and so does\n"
    "a UTF-8 locale (LANG=C.UTF-8)\n";
const std::string kInputHint =
    "muntal: reading the text to draw from the terminal, line by line; end it\n"
    "with Ctrl-D (muntal --help lists the options)\n";

TEST(TerminalHints, SaidOnceAndOnlyAtATerminal) {
  const std::string hangul = "\xED\x95\x9C\xEA\xB8\x80";  // 한글
  const std::vector<TerminalCase> cases = {
      {"UTF-8 Hangul under the Shift JIS reading", {hangul}, "", false, true, kReadingHint},
      {"the same into a pipe says nothing", {hangul}, "", false, false, ""},
      {"read as UTF-8, nothing to say", {"--encoding=utf8", hangul}, "", false, true, ""},
      {"read as EUC-KR, nothing to say", {"-euckr", hangul}, "", false, true, ""},
      {"ASCII only: nothing to say", {"han-geul"}, "", false, true, ""},
      {"bytes that are not UTF-8", {"\x82\xA0\xED\x95"}, "", false, true, ""},
      {"once for many lines", {}, hangul + "\n" + hangul + "\n", false, true, kReadingHint},
      {"after -utf8 on an option line, nothing", {}, "//utf8\n" + hangul + "\n", false, true, ""},
      {"copied lines are not read", {"-notra"}, hangul + "\n", false, true, ""},
      {"input from the terminal", {}, "han\n", true, true, kInputHint},
      {"both hints", {}, hangul + "\n", true, true, kInputHint + kReadingHint},
      // What a container or a cron job has: no locale variable at all.
      {"no locale set: the hint names one",
       {},
       hangul + "\n",
       false,
       true,
       kReadingHint,
       {"LC_ALL", "LANG", "LC_CTYPE"}},
      {"no locale set, into a pipe: nothing",
       {},
       hangul + "\n",
       false,
       false,
       "",
       {"LC_ALL", "LANG", "LC_CTYPE"}},
      {"input from the terminal, errors into a pipe", {}, "han\n", true, false, ""},
      {"words given: the terminal is not read", {"han"}, "", true, true, ""},
  };
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalResult r = run_in_terminal(c);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    // The banner is the one the same run draws without any terminal.
    std::vector<std::string> args = c.args;
    ProcessResult plain = run_muntal(args, c.typed);
    EXPECT_EQ(r.out, plain.out);
  }
}

TEST(TerminalHints, InTheLanguageOfTheLocale) {
  if (!MUNTAL_NLS) GTEST_SKIP() << "built without gettext";
  if (std::setlocale(LC_ALL, "ko_KR.UTF-8") == nullptr) {
    GTEST_SKIP() << "the locale ko_KR.UTF-8 is not installed (localedef -i ko_KR -f UTF-8 "
                    "ko_KR.UTF-8)";
  }
  std::setlocale(LC_ALL, "C");
  TerminalCase c = {
      "Korean",
      {},
      "han\n",
      true,
      true,
      "",
      {"LC_ALL=ko_KR.UTF-8", std::string("MUNTAL_LOCALEDIR=") + MUNTAL_BUILD_LOCALEDIR}};
  TerminalResult r = run_in_terminal(c);
  EXPECT_EQ(r.err,
            "muntal: 그릴 글을 터미널에서 한 줄씩 읽습니다. 입력을 마치려면 Ctrl-D를\n"
            "누르세요 (옵션 목록은 muntal --help)\n");
}

}  // namespace
}  // namespace muntal
