// Splits a case into words and input and runs run_program on in-memory streams.
#include "fuzz/fuzz_case.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "banner/testing/markup_check.h"
#include "base/output.h"
#include "driver/environment.h"
#include "driver/input.h"
#include "driver/program.h"

namespace muntal {

namespace {

// A memory-backed descriptor holding `bytes`, read from its start.
int descriptor_of(std::string_view bytes) {
  // A failure to create, fill or rewind the file aborts the process, so a broken set-up cannot
  // pass for a result of the program. The caller owns the descriptor returned and must close it.
  int fd = memfd_create("muntal-fuzz-input", 0);
  if (fd < 0) std::abort();
  // write may take fewer bytes than asked, so the loop goes on from where it stopped. Empty input
  // skips it and leaves an empty file.
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  // Writing left the offset at the end; without this, the first read would find no input.
  if (lseek(fd, 0, SEEK_SET) != 0) std::abort();
  return fd;
}

// The words and the standard input of a case.
struct CaseParts {
  std::vector<std::string> words;
  // A view into the case's data, which must outlive this struct. The words are copies, because
  // argv needs strings that end in a null byte.
  std::string_view input;
};

// The first null byte divides the case: "-a\nb", a null and "xy" give the words "-a" and "b" and
// the input "xy". Later null bytes stay in the input. Without one, the whole case is input and
// there are no words.
CaseParts split_case(std::string_view data) {
  CaseParts parts;
  parts.input = data;
  size_t nul = data.find('\0');
  if (nul != std::string_view::npos) {
    std::string_view head = data.substr(0, nul);
    parts.input = data.substr(nul + 1);
    // Words beyond kFuzzMaxWords are dropped, not moved to the input. Empty words count: a head of
    // "a\n" gives "a" and "", and an empty head gives one empty word.
    while (static_cast<int>(parts.words.size()) < kFuzzMaxWords) {
      size_t end = head.find('\n');
      parts.words.emplace_back(head.substr(0, end));
      if (end == std::string_view::npos) break;
      head.remove_prefix(end + 1);
    }
  }
  return parts;
}

// The pointers borrow from `parts` and `before`, so both must stay alive and unchanged while argv
// is used. The closing null pointer is part of the vector, which is why callers pass its size less
// one as argc.
std::vector<const char*> argv_of(const CaseParts& parts,
                                 const std::vector<std::string>& before = {}) {
  std::vector<const char*> argv;
  argv.push_back("muntal");
  for (const std::string& word : before) argv.push_back(word.c_str());
  for (const std::string& word : parts.words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  return argv;
}

// Standard input in pieces, failing as planned.
class FailingReader : public RawReader {
 public:
  FailingReader(std::string_view bytes, const FaultPlan& plan, size_t piece)
      : bytes_(bytes), plan_(plan), piece_(piece) {}
  long read_some(char* data, size_t size) override {
    bool reads_fail =
        plan_.fault == StreamFault::read_error || plan_.fault == StreamFault::read_again;
    // The fault comes when exactly plan_.at bytes have been handed out. A read error repeats on
    // every later call, as done_ no longer moves; read_again fails once, and then `fired` lets
    // reading go on.
    if (reads_fail && done_ == plan_.at && !(plan_.fault == StreamFault::read_again && fired)) {
      fired = true;
      errno = plan_.fault == StreamFault::read_error ? EIO : EAGAIN;
      return -1;
    }
    size_t n = std::min({size, piece_, bytes_.size() - done_});
    // Stops this piece at the fault's place, since the test above needs done_ to equal it. With a
    // fault at 10 and pieces of 8, the reads give 8, then 2, then the failure.
    if (reads_fail && done_ < plan_.at) n = std::min(n, plan_.at - done_);
    std::memcpy(data, bytes_.data() + done_, n);
    done_ += n;
    return static_cast<long>(n);
  }
  int wait_readable() override { return 0; }
  // Calls answer yes, no, yes and so on, starting with yes. The counter moves only while `waits`
  // is set.
  bool would_wait() override { return waits && (++reads_ % 2) == 1; }
  bool fired = false;
  bool waits = false;  // every other read would wait

 private:
  std::string_view bytes_;
  FaultPlan plan_;
  size_t piece_;
  size_t done_ = 0;
  unsigned reads_ = 0;
};

// Standard output into a string, failing as planned.
class FailingWriter : public RawWriter {
 public:
  FailingWriter(std::string* sink, const FaultPlan& plan) : sink_(sink), plan_(plan) {}
  long write_some(const char* data, size_t size) override {
    // A write error is lasting: each further call fails in the same way and is counted, and
    // check_failing_run reports a count above zero.
    if (fired) {
      ++late_writes;
      errno = error();
      return -1;
    }
    size_t n = size;
    // At least one byte is taken even if the plan says 0, so that a caller that retries the rest
    // makes progress.
    if (plan_.fault == StreamFault::short_write) n = std::min(n, std::max<size_t>(plan_.at, 1));
    if (error() != 0) {
      // The sink's length serves as the write position, so the string must start empty and be
      // filled by this writer alone. With a fault at 5000, two writes of 4096 take 4096 and 904
      // bytes, and the next call fails. If nothing is written after byte 5000, the fault never
      // fires.
      if (sink_->size() == plan_.at) {
        fired = true;
        errno = error();
        return -1;
      }
      n = std::min(n, plan_.at - sink_->size());
    }
    sink_->append(data, n);
    return static_cast<long>(n);
  }
  bool fired = false;
  int late_writes = 0;

 private:
  // The errno of the planned write fault, or 0 for plans that do not make writing fail.
  int error() const {
    if (plan_.fault == StreamFault::no_space) return ENOSPC;
    if (plan_.fault == StreamFault::broken_pipe) return EPIPE;
    return 0;
  }
  std::string* sink_;
  FaultPlan plan_;
};

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}
bool ends_with(std::string_view s, std::string_view suffix) {
  // The size is compared first: with a shorter `s` the subtraction would wrap round and substr
  // would throw.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// True for a line (without its newline) that is one of the program's fatal
// messages.
bool is_fatal_message(std::string_view line) {
  if (starts_with(line, "line #")) {
    return ends_with(line, " too long") || line.find(", parameter too long: \"//") != line.npos;
  }
  if (starts_with(line, "//banw[=]")) return ends_with(line, " illegal. min 14 .. max 256");
  if (starts_with(line, "-") && ends_with(line, " opt out of range")) return true;
  return (starts_with(line, "unknown or illegal option \"") && ends_with(line, "\"")) ||
         line == "ZOVE/ZERI: cannot accept both //kw AND //jh" || line == "command text too long" ||
         starts_with(line, "muntal: write error: ") || starts_with(line, "muntal: read error: ") ||
         line == "muntal: out of memory" || starts_with(line, "muntal: unknown option '") ||
         starts_with(line, "muntal: option '") || starts_with(line, "muntal: invalid value '") ||
         starts_with(line, "muntal: options '");
}

// The lines of `text`; a last line without its newline counts too.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into `text`. Empty text gives no lines, "a\n" gives one, and "a\n\nb" gives
  // three, the middle one empty.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Looks for "debug" anywhere in a word, in either case, so a free word that merely contains it
// counts too. That only makes check_fuzz_result skip its line checks.
bool has_debug_switch(std::string_view data) {
  for (const std::string& word : split_case(data).words) {
    std::string folded;
    for (char c : word) folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (folded.find("debug") != std::string::npos) return true;
  }
  return false;
}

// The fixed environment of a case: the classic reading, no terminal, and
// lines drawn in parallel from the first byte when more than one drawer.
RunEnvironment environment_of(int line_drawers, bool output_terminal = false,
                              TextEncoding locale_encoding = TextEncoding::sjis) {
  RunEnvironment environment;
  environment.line_drawers = line_drawers;
  environment.parallel_after = 0;
  environment.output_terminal = output_terminal;
  environment.locale_encoding = locale_encoding;
  return environment;
}

}  // namespace

std::string_view fuzz_case_input(std::string_view data) {
  return split_case(data).input;
}

// A read_chunk of 0 hands the input over from memory; otherwise it is read from a descriptor with
// that chunk size. compare_fuzz_results expects both ways to give the same result.
FuzzResult run_fuzz_case(std::string_view data, size_t read_chunk, int line_drawers) {
  CaseParts parts = split_case(data);
  std::vector<const char*> argv = argv_of(parts);
  FuzzResult result;
  int fd = read_chunk > 0 ? descriptor_of(parts.input) : -1;
  {
    // The streams live only in this block, so they are gone before the descriptor is closed and
    // the result returned.
    std::unique_ptr<Input> in =
        fd >= 0 ? std::make_unique<Input>(fd, read_chunk) : std::make_unique<Input>(parts.input);
    Output out(&result.out);
    Output err(&result.err);
    result.status = run_program(static_cast<int>(argv.size()) - 1, argv.data(), *in, out, err,
                                environment_of(line_drawers));
  }
  if (fd >= 0) close(fd);
  return result;
}

// Like run_fuzz_case, but with options: words_before go ahead of the case's own words, and the
// environment can be a terminal or another reading.
FuzzResult run_fuzz_case_with(std::string_view data, const FuzzRunOptions& options) {
  CaseParts parts = split_case(data);
  std::vector<const char*> argv = argv_of(parts, options.words_before);
  FuzzResult result;
  const RunEnvironment environment =
      environment_of(options.line_drawers, options.output_terminal, options.locale_encoding);
  if (options.input_waits) {
    // The chunk is raised to at least 1, since a piece of 0 would make every read return 0 bytes.
    // The reader is declared before the Input that points to it and so outlives it.
    FailingReader reader(parts.input, FaultPlan{}, std::max<size_t>(options.read_chunk, 1));
    reader.waits = true;
    Input in(&reader, std::max<size_t>(options.read_chunk, 1));
    Output out(&result.out);
    Output err(&result.err);
    result.status =
        run_program(static_cast<int>(argv.size()) - 1, argv.data(), in, out, err, environment);
    return result;
  }
  int fd = options.read_chunk > 0 ? descriptor_of(parts.input) : -1;
  {
    std::unique_ptr<Input> in = fd >= 0 ? std::make_unique<Input>(fd, options.read_chunk)
                                        : std::make_unique<Input>(parts.input);
    Output out(&result.out);
    Output err(&result.err);
    result.status =
        run_program(static_cast<int>(argv.size()) - 1, argv.data(), *in, out, err, environment);
  }
  if (fd >= 0) close(fd);
  return result;
}

// The plan depends only on the case's last three bytes and the two sizes, so a case repeats its
// fault. The last byte picks the kind and the two before it form a number: 0x12 0x34 gives 0x1234.
// These bytes also remain part of the case. Fewer than three bytes give the default plan.
FaultPlan fault_plan_of(std::string_view data, size_t input_size, size_t output_size) {
  FaultPlan plan;
  if (data.size() < 3) return plan;
  auto byte = [&](size_t from_end) {
    return static_cast<unsigned char>(data[data.size() - from_end]);
  };
  plan.fault = static_cast<StreamFault>(byte(1) % kStreamFaultKinds);
  size_t value = byte(3) << 8 | byte(2);
  switch (plan.fault) {
    case StreamFault::read_error:
    case StreamFault::read_again:
      // Ranges from 0 to input_size, where the last value fails in place of the end of input. The
      // added 1 also avoids a division by zero on empty input.
      plan.at = value % (input_size + 1);
      break;
    case StreamFault::short_write:
      plan.at = 1 + value % 4096;
      break;
    case StreamFault::no_space:
    case StreamFault::broken_pipe:
      // The two bytes reach only 65535, so a larger output is covered in wider steps. For 200000
      // bytes the factor is 4, and a value of 60000 gives 240000 % 200001 = 39999.
      plan.at = value * (output_size / 65536 + 1) % (output_size + 1);
      break;
    case StreamFault::none:
      break;
  }
  return plan;
}

FaultyResult run_fuzz_case_failing(std::string_view data, const FaultPlan& plan, size_t read_chunk,
                                   int line_drawers) {
  CaseParts parts = split_case(data);
  std::vector<const char*> argv = argv_of(parts);
  FaultyResult faulty;
  // Reader and writer stand outside the block because the streams point to them and their flags
  // are read after it. Standard error goes to a plain string and gets no fault.
  FailingReader reader(parts.input, plan, std::max<size_t>(read_chunk, 1));
  FailingWriter writer(&faulty.result.out, plan);
  {
    Input in(&reader, std::max<size_t>(read_chunk, 1));
    // A small buffer, so that the writer thread takes over from the first
    // few kilobytes on.
    Output out(&writer, 4096);
    Output err(&faulty.result.err);
    faulty.result.status = run_program(static_cast<int>(argv.size()) - 1, argv.data(), in, out, err,
                                       environment_of(line_drawers));
  }
  // Read once the streams are gone, so that a write made while they are torn down would count as
  // well.
  faulty.fired = reader.fired || writer.fired;
  faulty.late_writes = writer.late_writes;
  return faulty;
}

// `clean` must be the same case run without a fault. Returns an empty string when the failing run
// behaved, or else the first difference found.
std::string check_failing_run(const FuzzResult& clean, const FaultyResult& failing,
                              const FaultPlan& plan) {
  const FuzzResult& f = failing.result;
  if (failing.late_writes > 0) return "written to after its write error";
  const char* message = nullptr;
  switch (plan.fault) {
    case StreamFault::read_error:
      message = "muntal: read error: Input/output error\n";
      break;
    case StreamFault::no_space:
      message = "muntal: write error: No space left on device\n";
      break;
    case StreamFault::broken_pipe:
      message = "muntal: write error: Broken pipe\n";
      break;
    default:
      break;
  }
  // Short writes and a read to be tried again have no message and must change nothing. The same
  // holds for an error planned at a place the run never reached.
  if (message == nullptr || !failing.fired) {
    if (f.status != clean.status) return "a harmless stream fault changes the exit status";
    if (f.out != clean.out) return "a harmless stream fault changes standard output";
    if (f.err != clean.err) return "a harmless stream fault changes standard error";
    return {};
  }
  if (f.status != 1) return "a stream failure ends with status " + std::to_string(f.status);
  // A read error is a fatal error, after which a page is closed and an image
  // written with what was drawn: the page is a prefix of the clean one but for
  // its end; the image is whole but smaller.
  // A page or an image is one that the clean run wrote well formed: text
  // passed through unchanged (-notra) may begin as a page does.
  bool svg = starts_with(clean.out, "<?xml");
  bool html = starts_with(clean.out, "<!DOCTYPE html>") || starts_with(clean.out, "<pre");
  // Text that only begins like a page loses both flags here and falls under the plain prefix rule
  // below.
  if ((svg || html) && !markup_fault(clean.out, html).empty()) svg = html = false;
  if (plan.fault == StreamFault::read_error && (svg || html) && !f.out.empty()) {
    std::string fault = markup_fault(f.out, html);
    if (!fault.empty()) return "a page after a read error is not well formed: " + fault;
    // What stands before the last closing tag must begin the clean page: "<pre>ab\n</pre>" passes
    // against "<pre>ab\ncd</pre>". An image is checked only for being well formed.
    size_t end = f.out.rfind("</pre>");
    if (html && (end == std::string::npos || !starts_with(clean.out, f.out.substr(0, end)))) {
      return "a page after a read error does not begin as the clean one";
    }
  } else if (!starts_with(clean.out, f.out)) {
    return "output before a stream failure is not a prefix";
  }
  if (!ends_with(f.err, message)) return "a stream failure without its message";
  // Whatever was reported before the failure must match the start of the clean run's messages. The
  // subtraction cannot wrap, as the message was just found at the end.
  std::string_view before(f.err.data(), f.err.size() - std::strlen(message));
  if (!starts_with(clean.err, before)) return "standard error before the failure's message differs";
  return {};
}

std::string check_fuzz_result(const FuzzResult& result, std::string_view data) {
  if (result.status != 0 && result.status != 1) {
    return "exit status " + std::to_string(result.status);
  }
  if (result.status == 1 && (result.err.empty() || !ends_with(result.err, "\n"))) {
    return "status 1 without a message";
  }
  // Traces (debug switches) may leave a line open before the message, and
  // echo any text; only without them is every line of standard error known.
  if (data.empty() || has_debug_switch(data)) return {};
  std::vector<std::string_view> lines = lines_of(result.err);
  // A message about the command line ends with where help is.
  if (result.status == 1 && lines.size() > 1 &&
      lines.back() == "Try 'muntal --help' for more information." &&
      starts_with(lines[lines.size() - 2], "muntal: ")) {
    // Drops the help hint so that the last line is the fatal message itself, as the next check
    // expects.
    lines.pop_back();
  }
  // There is a last line here: status 1 with empty standard error was already refused above.
  if (result.status == 1 && !is_fatal_message(lines.back())) {
    return "status 1 without a fatal message last";
  }
  int fatal = 0;
  for (std::string_view line : lines) fatal += is_fatal_message(line) ? 1 : 0;
  // Status 1 needs exactly one fatal message and status 0 none, so an error that is reported twice
  // or that leaves the status at 0 is caught.
  if (fatal != (result.status == 1 ? 1 : 0)) {
    return std::to_string(fatal) + " fatal messages with status " + std::to_string(result.status);
  }
  return {};
}

std::string compare_fuzz_results(const FuzzResult& from_memory, const FuzzResult& from_fd) {
  if (from_memory.status != from_fd.status) return "the exit status depends on the read size";
  if (from_memory.out != from_fd.out) return "standard output depends on the read size";
  if (from_memory.err != from_fd.err) return "standard error depends on the read size";
  return {};
}

}  // namespace muntal
