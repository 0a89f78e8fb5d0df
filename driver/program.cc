// The program run: settings from the switches, then the text drawn line by
// line, with inline option lines applied on the way. The run's state (the
// settings, the banner, the scanner, the line buffers) belongs to one Run, so
// that each call starts afresh.
#include "driver/program.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "banner/canvas.h"
#include "banner/output_form.h"
#include "base/fatal.h"
#include "base/option_state.h"
#include "base/run_state.h"
#include "base/text.h"
#include "driver/diagnostics.h"
#include "driver/long_options.h"
#include "driver/options.h"
#include "scanner/line_scanner.h"

namespace muntal {

namespace {

class Run {
 public:
  Run(Input& in, Output& out, Output& err, const RunEnvironment& environment)
      : in_(in),
        out_(out),
        err_(err),
        environment_(environment),
        banner_(state_, out, err),
        scanner_(state_, run_state_, banner_, err) {}

  // Returns the exit status; FatalError and WriteError pass through.
  int run(int argc, const char* const* argv) {
    state_.capitals = 1;
    // The locale's reading comes first, so that every option overrides it.
    state_.text_encoding = environment_.locale_encoding;
    LongOptionContext long_context{state_, run_state_, environment_, out_, err_};
    bool words_only = false;  // after "--"
    for (int i = 1; i < argc; ++i) {
      const char* arg = argv[i];
      if (words_only) {
        append_word(arg);
        continue;
      }
      if (std::strcmp(arg, "--") == 0) {
        words_only = true;
        continue;
      }
      SwitchOutcome outcome;
      if (int used = apply_long_option(long_context, argv + i, argc - i, outcome)) {
        if (outcome == SwitchOutcome::kHelpShown) return 0;
        i += used - 1;
      } else if (arg[0] == '-') {
        if (process_switch(state_, run_state_, arg + 1, err_) == SwitchOutcome::kHelpShown)
          return 0;
      } else if (arg[0] == '/' && arg[1] == '/') {
        if (process_switch(state_, run_state_, arg + 2, err_) == SwitchOutcome::kHelpShown)
          return 0;
      } else {
        append_word(arg);
      }
    }
    // A colour alone asks for the coloured text form.
    if (long_context.color_given && !long_context.format_given) {
      state_.output_format = OutputFormat::ansi;
    }
    reconcile_ks_options(state_, err_);
    // Only inline option lines choose how option lines are handled.
    state_.option_line_mode = OptionLineMode::drop;

    long lines_read = 0;
    if (command_length_ > 0) {
      scanner_.scan_line(command_text_, command_length_, state_.transliterate);
    } else {
      read_input();
      lines_read = run_state_.line_number - 1;
    }
    scanner_.scan_line(nullptr, 0, 0);
    if (state_.debug1) write_message(err_, "total #%05ld lines\n", lines_read);
    return 0;
  }

 private:
  // Joins free words with one blank. Words that would not fit are refused
  // rather than cut, so that nothing is drawn from a mangled text.
  void append_word(const char* word) {
    size_t separator = command_length_ > 0 ? 1 : 0;
    size_t length = std::strlen(word);
    if (command_length_ + separator + length + 1 > kCommandTextCapacity) {
      fatal_error(1, "command text too long\n");
    }
    if (separator != 0) command_text_[command_length_++] = ' ';
    std::memcpy(command_text_ + command_length_, word, length + 1);
    command_length_ += static_cast<int>(length);
  }

  void read_input() {
    for (;;) {
      ++run_state_.line_number;
      int n = read_line(in_, line_buffer_, kLineCapacity, run_state_.line_number);
      if (n < 0) return;
      if (n > 0) n = strip_newline(line_buffer_, n);
      const char* p = skip_blanks(line_buffer_);
      if (p == nullptr || p[0] != '/' || p[1] != '/') {
        // transliterate is read afresh: "notra" and "trans" lines switch
        // drawing for the lines after them.
        scanner_.scan_counted_line(line_buffer_, n, state_.transliterate);
        continue;
      }
      apply_option(state_, run_state_, p + 2, err_);
      // The mode after the option counts, so that a line which changes the
      // mode is itself handled under the new one.
      bool pass =
          state_.option_line_mode == OptionLineMode::pass_all ||
          (state_.option_line_mode == OptionLineMode::drop_listed && !is_listed_option(p + 2));
      if (pass) scanner_.scan_counted_line(line_buffer_, n, 0);
    }
  }

  Input& in_;
  Output& out_;
  Output& err_;
  const RunEnvironment& environment_;
  OptionState state_;   // what the user chose
  RunState run_state_;  // the line counter and the scanner's stretch
  Banner banner_;
  LineScanner scanner_;
  char command_text_[kCommandTextCapacity] = "";
  int command_length_ = 0;
  char line_buffer_[kLineCapacity] = "";
};

// Writes the write error on `out` to `err`. A closed pipe reaches this only
// when SIGPIPE is ignored; otherwise the signal has already ended the run.
int report_write_error(const WriteError& e, Output& err) {
  write_message(err, "muntal: write error: %s\n", std::strerror(e.error));
  return 1;
}

}  // namespace

int run_program(int argc, const char* const* argv, Input& in, Output& out, Output& err,
                const RunEnvironment& environment) {
  err.ignore_write_errors();
  int status;
  // The message of the fatal error that ended the run, if one did; kept
  // without allocating, as memory may have run out.
  std::string fatal_text;
  const char* message = nullptr;
  try {
    try {
      // The run's buffers are large; keep them off the caller's stack.
      auto run = std::make_unique<Run>(in, out, err, environment);
      status = run->run(argc, argv);
    } catch (FatalError& e) {
      fatal_text.swap(e.message);
      message = fatal_text.c_str();
      status = e.status;
    } catch (const std::bad_alloc&) {
      message = "muntal: out of memory\n";
      status = 1;
    }
    // What was drawn before a fatal error still reaches standard output, and
    // before the message, so that the message follows the output it is about.
    // Should that fail, the write error is the one message.
    out.flush();
  } catch (const WriteError& e) {
    return report_write_error(e, err);
  }
  if (message != nullptr) write_message(err, "%s", message);
  err.flush();  // traces still buffered; errors there are ignored
  return status;
}

}  // namespace muntal
