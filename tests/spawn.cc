// Child process with three pipes, driven by poll() until all of them close.
#include "tests/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace muntal {

// Runs a program as a child process and gathers its two outputs and how it ended. run_process
// prepares descriptors, arguments and environment before the fork, so the child only rearranges
// descriptors and calls execve. The parent closes its copies of the child's ends, feeds and reads
// in one poll loop, and reaps the child after it. open_terminal swaps the output pipe for a
// pseudo-terminal, and child_environment derives the variables from this process's own.
const char* muntal_binary() {
  if (const char* path = std::getenv("MUNTAL_BINARY")) return path;
  return MUNTAL_BINARY;
}

namespace {

void set_nonblocking(int fd) {
  // F_SETFL replaces the status flags as a whole, so the current ones are read first and kept.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is available; false once the descriptor reaches its end.
bool drain(int fd, std::string& into) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      continue;
    }
    // EAGAIN means empty for now, and after EINTR the next poll reports the descriptor again. A
    // zero read or another error, such as EIO from a terminal whose other side is closed, counts
    // as the end.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;
  }
}

}  // namespace

std::vector<std::string> child_environment(const std::vector<std::string>& entries) {
  // Caches (the font listing's) go nowhere unless a test gives a folder.
  std::vector<std::string> changes = {
      "LC_ALL",        "LC_CTYPE",         "LC_MESSAGES",
      "LANG",          "LANGUAGE",         "MUNTAL_LOCALEDIR",
      "COLUMNS",       "MUNTAL_FONT_PATH", "TERM",
      "COLORTERM",     "FORCE_COLOR",      "CLICOLOR_FORCE",
      "NO_COLOR",      "CLICOLOR",         "TERMINFO",
      "TERMINFO_DIRS", "LC_ALL=C",         "XDG_CACHE_HOME=/dev/null/no-cache"};
  // The caller's entries come last, so they override the pinned ones: a bare "LC_ALL" here takes
  // out the "LC_ALL=C" set above.
  changes.insert(changes.end(), entries.begin(), entries.end());
  std::vector<std::string> result;
  for (char** p = environ; *p != nullptr; ++p) result.emplace_back(*p);
  for (const std::string& change : changes) {
    std::string name = change.substr(0, change.find('='));
    std::erase_if(result, [&](const std::string& entry) {
      // Comparing with the "=" included keeps "LANG" from also removing "LANGUAGE=ko".
      return entry.compare(0, name.size() + 1, name + "=") == 0;
    });
    // A bare name equals its whole change and is only removed. "LC_ALL=C" has 8 characters against
    // 6 for its name, so it is appended, and "NAME=" sets an empty value.
    if (change.size() > name.size()) result.push_back(change);
  }
  return result;
}

namespace {

// A pseudo-terminal of `columns` columns in raw mode (no CR added to line
// feeds): returns the master and sets `child_end` to the opened slave.
int open_terminal(int columns, int& child_end) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  child_end = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (child_end < 0) throw std::runtime_error("cannot open the pseudo-terminal");
  termios mode = {};
  tcgetattr(child_end, &mode);
  cfmakeraw(&mode);
  tcsetattr(child_end, TCSANOW, &mode);
  winsize size = {};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master, TIOCSWINSZ, &size);
  return master;
}

}  // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input, const SpawnOptions& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  int full_fd = -1;
  if (options.stdout_mode == StdoutMode::kDevFull || options.stderr_dev_full) {
    full_fd = open("/dev/full", O_WRONLY);
    if (full_fd < 0) throw std::runtime_error("no /dev/full");
  }
  int terminal_child = -1;
  if (options.stdout_mode == StdoutMode::kTerminal) {
    // The terminal takes the place of the pipe for standard output.
    close(out_pipe[0]);
    close(out_pipe[1]);
    out_pipe[0] = open_terminal(options.terminal_columns, terminal_child);
    out_pipe[1] = terminal_child;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = child_environment(options.environment);
  std::vector<char*> envp;
  // These pointers borrow from the strings in `environment`, which must stay unchanged until
  // execve.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The child gets the default SIGPIPE action whatever the test runner set.
    signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    dup2(in_pipe[0], 0);
    // Set before stdin_path is handled, so the flag falls on the pipe and not on a file that
    // replaces it.
    if (options.nonblocking_stdin) set_nonblocking(0);
    if (!options.stdin_path.empty()) {
      int fd = open(options.stdin_path.c_str(), O_RDONLY);
      if (fd < 0) _exit(126);
      dup2(fd, 0);
      close(fd);
    }
    dup2(options.stdout_mode == StdoutMode::kDevFull ? full_fd : out_pipe[1], 1);
    // Descriptor 1 must already be in place, since 2 may be copied from it. /dev/full wins when
    // both stderr options are set.
    dup2(options.stderr_dev_full ? full_fd : options.stderr_to_stdout ? 1 : err_pipe[1], 2);
    // If the child kept in_pipe[1], it would hold a writer to its own input and never read the end
    // of it.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      close(fd);
    }
    if (full_fd >= 0) close(full_fd);
    if (options.close_stdin) close(0);
    if (options.address_space_limit > 0) {
      rlimit limit = {static_cast<rlim_t>(options.address_space_limit),
                      static_cast<rlim_t>(options.address_space_limit)};
      setrlimit(RLIMIT_AS, &limit);
    }
    execve(program.c_str(), argv.data(), envp.data());
    // Reached only when execve fails; the caller sees status 127, or 126 when stdin_path could not
    // be opened.
    _exit(127);
  }
  close(in_pipe[0]);
  // While the parent held a writing end, its reads would never reach the end and the loop below
  // would not finish.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (full_fd >= 0) close(full_fd);

  // The parent must not die of SIGPIPE when the child stops reading early.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  // Changed after the fork, so the child's own setting is untouched. A write to a closed pipe now
  // fails with EPIPE, which the loop handles.
  sigaction(SIGPIPE, &ignore, &previous);

  ProcessResult result;
  int in_fd = in_pipe[1], out_fd = out_pipe[0], err_fd = err_pipe[0];
  // Even after POLLOUT, a blocking write larger than the free space would stall here while the
  // child waits for its output to be read.
  set_nonblocking(in_fd);
  set_nonblocking(out_fd);
  set_nonblocking(err_fd);
  size_t written = 0;
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  while (in_fd >= 0 || out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int count = 0;
    if (in_fd >= 0) fds[count++] = {in_fd, POLLOUT, 0};
    if (out_fd >= 0) fds[count++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[count++] = {err_fd, POLLIN, 0};
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < count; ++i) {
      // Hang-ups and errors pass too: the read or write below then finds the remaining data, the
      // end or the failure.
      if (fds[i].revents == 0) continue;
      int fd = fds[i].fd;
      if (fd == in_fd) {
        ssize_t n = write(in_fd, input.data() + written, input.size() - written);
        // Writes may be partial: if 65536 of 100000 bytes are taken, the next round offers the
        // remaining 34464.
        if (n > 0) written += static_cast<size_t>(n);
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
          close(in_fd);  // done, or the child stopped reading
          in_fd = -1;
        }
      } else if (fd == out_fd) {
        bool open_still = drain(out_fd, result.out);
        if (options.stdout_mode == StdoutMode::kCloseEarly &&
            result.out.size() >= options.keep_bytes) {
          // One drain can overshoot: with keep_bytes 10 and 4096 bytes read, the result is cut to
          // 10 and the pipe closed. With 0, the first event closes it.
          result.out.resize(options.keep_bytes);
          open_still = false;
        }
        if (!open_still) {
          close(out_fd);
          out_fd = -1;
        }
      } else if (fd == err_fd) {
        if (!drain(err_fd, result.err)) {
          close(err_fd);
          err_fd = -1;
        }
      }
    }
  }
  int wstatus = 0;
  // Waiting comes after the outputs are drained, as a child blocked on a full pipe would never
  // exit.
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  sigaction(SIGPIPE, &previous, nullptr);
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  // After a death by signal, status keeps its initial -1.
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  return result;
}

}  // namespace muntal
