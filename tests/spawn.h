// Test support for the end-to-end tests: runs the built muntal binary as a
// child process with given arguments and standard input bytes, and collects
// its standard output, standard error and exit status.
#pragma once

#include <string>
#include <vector>

namespace muntal {

struct ProcessResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when the process did not exit normally
  int signal = 0;   // the signal that ended it, if any
};

// Where standard output of the child goes.
enum class StdoutMode {
  kCapture,     // a pipe read to the end
  kDevFull,     // /dev/full: every write fails with ENOSPC
  kCloseEarly,  // a pipe whose reading end is closed after `keep_bytes` bytes
  kTerminal,    // a pseudo-terminal in raw mode of `terminal_columns` columns
};

struct SpawnOptions {
  StdoutMode stdout_mode = StdoutMode::kCapture;
  size_t keep_bytes = 0;           // kCloseEarly: bytes read before the pipe is closed
  bool stderr_dev_full = false;    // standard error goes to /dev/full
  bool stderr_to_stdout = false;   // standard error into the same pipe as output (2>&1)
  std::string stdin_path;          // standard input opened from this path instead
  bool close_stdin = false;        // standard input closed
  bool nonblocking_stdin = false;  // standard input a pipe in non-blocking mode
  bool ignore_sigpipe = false;     // the child starts with SIGPIPE ignored
  long address_space_limit = 0;    // RLIMIT_AS of the child in bytes, if not 0
  int terminal_columns = 80;       // kTerminal: the width the terminal reports
  // The child's locale and terminal variables are pinned: LC_ALL=C, and no
  // LC_CTYPE, LC_MESSAGES, LANG, LANGUAGE, MUNTAL_LOCALEDIR, COLUMNS, MUNTAL_FONT_PATH, nor
  // the colour variables (TERM, COLORTERM, FORCE_COLOR, CLICOLOR_FORCE, NO_COLOR, CLICOLOR,
  // TERMINFO, TERMINFO_DIRS). Then each
  // "NAME=value" here is set and each bare "NAME" removed, in order.
  std::vector<std::string> environment;
};

// The environment for a child: this process's, with the locale and terminal
// variables pinned as SpawnOptions::environment says, and then `entries`.
std::vector<std::string> child_environment(const std::vector<std::string>& entries = {});

// The path of the binary under test (set by the build).
const char* muntal_binary();

// Runs `program` with `args` (argv[0] is added) and feeds `input` to its
// standard input while reading its output, so that neither side can block.
// Throws std::runtime_error when the child cannot be set up.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input, const SpawnOptions& options = {});

inline ProcessResult run_muntal(const std::vector<std::string>& args, const std::string& input,
                                const SpawnOptions& options = {}) {
  return run_process(muntal_binary(), args, input, options);
}

}  // namespace muntal
