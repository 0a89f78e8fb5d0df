// The locale's reading and the terminal's width: codeset names, the locale
// read from this process's environment (set here, never inherited), and the
// width from a pseudo-terminal of a chosen size or from $COLUMNS.
#include "driver/environment.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver/testing/processors.h"

namespace muntal {
namespace {

// Matching ignores case, "-" and "_" but takes the whole name: "Utf_8" gives utf8, while UTF-16
// and EUC-JP, which begin like accepted names, still give sjis. Null and the empty string count as
// a codeset that is not known.
TEST(Environment, CodesetNames) {
  struct Case {
    const char* codeset;
    TextEncoding expected;
  } cases[] = {
      {"UTF-8", TextEncoding::utf8},      {"utf8", TextEncoding::utf8},
      {"Utf_8", TextEncoding::utf8},      {"EUC-KR", TextEncoding::euc_kr},
      {"euckr", TextEncoding::euc_kr},    {"CP949", TextEncoding::euc_kr},
      {"UHC", TextEncoding::euc_kr},      {"ANSI_X3.4-1968", TextEncoding::sjis},
      {"ISO-8859-1", TextEncoding::sjis}, {"SHIFT_JIS", TextEncoding::sjis},
      {"EUC-JP", TextEncoding::sjis},     {"UTF-16", TextEncoding::sjis},
      {"", TextEncoding::sjis},           {nullptr, TextEncoding::sjis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset != nullptr ? c.codeset : "(null)");
    EXPECT_EQ(encoding_of_codeset(c.codeset), c.expected);
  }
}

// Only the part between "." and "@" decides: "de_DE.utf8@euro" is read as "utf8". A language and
// territory choose nothing by themselves, so "ko_KR" without a codeset stays sjis.
TEST(Environment, LocaleNames) {
  struct Case {
    const char* name;
    TextEncoding expected;
  } cases[] = {
      {"en_US.UTF-8", TextEncoding::utf8},
      {"de_DE.utf8@euro", TextEncoding::utf8},
      {"C.UTF-8", TextEncoding::utf8},
      {"ko_KR.EUC-KR", TextEncoding::euc_kr},
      {"ko_KR.euckr", TextEncoding::euc_kr},
      {"ko_KR", TextEncoding::sjis},
      {"C", TextEncoding::sjis},
      {"POSIX", TextEncoding::sjis},
      {"", TextEncoding::sjis},
      {nullptr, TextEncoding::sjis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
    EXPECT_EQ(encoding_of_locale_name(c.name), c.expected);
  }
}

// Sets the locale variables for one case and puts back what was there.
class LocaleVariables {
 public:
  // All three variables are cleared before the case's own are set; otherwise an inherited LC_ALL
  // would override a case that sets only LANG.
  explicit LocaleVariables(const std::vector<std::pair<const char*, const char*>>& values) {
    for (const char* name : kNames) {
      const char* old = std::getenv(name);
      // The value is copied because later setenv() and unsetenv() calls may invalidate the pointer
      // from getenv(). The optional keeps a variable that was unset apart from one set to the
      // empty string.
      saved_.push_back(old != nullptr ? std::optional<std::string>(old) : std::nullopt);
      unsetenv(name);
    }
    // A case may set only variables listed in kNames, since the destructor restores no others.
    for (const auto& [name, value] : values) setenv(name, value, 1);
  }
  // A copy would put the environment back a second time when destroyed, perhaps over the values of
  // a later case.
  LocaleVariables(const LocaleVariables&) = delete;
  LocaleVariables& operator=(const LocaleVariables&) = delete;
  ~LocaleVariables() {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }

 private:
  // saved_[i] belongs to kNames[i]: the constructor fills saved_ in this order and the destructor
  // relies on it.
  static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

// newlocale() builds a separate locale object, so asking whether a locale exists leaves the
// process's own locale alone. The object is freed at once.
bool locale_installed(const char* name) {
  locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  freelocale(locale);
  return true;
}

TEST(Environment, ReadingOfTheProcessLocale) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> variables;
    TextEncoding expected;
  } cases[] = {
      {"nothing set", {}, TextEncoding::sjis},
      {"C", {{"LC_ALL", "C"}}, TextEncoding::sjis},
      {"POSIX", {{"LANG", "POSIX"}}, TextEncoding::sjis},
      {"C.UTF-8", {{"LC_ALL", "C.UTF-8"}}, TextEncoding::utf8},
      {"LANG alone", {{"LANG", "C.UTF-8"}}, TextEncoding::utf8},
      {"LC_CTYPE before LANG", {{"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}}, TextEncoding::utf8},
      {"LC_ALL before LC_CTYPE", {{"LC_ALL", "C"}, {"LC_CTYPE", "C.UTF-8"}}, TextEncoding::sjis},
      {"not installed: the name counts", {{"LC_ALL", "xx_XX.UTF-8"}}, TextEncoding::utf8},
      {"not installed, no codeset", {{"LANG", "xx_XX"}}, TextEncoding::sjis},
  };
  // Without an installed C.UTF-8 the function would fall back to reading the name and still answer
  // utf8, so the cases would pass without the codeset ever being read from a real locale.
  ASSERT_TRUE(locale_installed("C.UTF-8")) << "the C library has no C.UTF-8 locale";
  // The last two cases need a locale that cannot be set, so that the name itself is read.
  ASSERT_FALSE(locale_installed("xx_XX.UTF-8"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one pass of the loop, so each case starts from the restored environment.
    LocaleVariables variables(c.variables);
    EXPECT_EQ(locale_text_encoding(), c.expected);
    // The rest of the run is in the C locale whatever the environment said.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  }
}

TEST(Environment, ReadingOfAnEucKrLocale) {
  // Skipped rather than run without the locale: the fallback would find EUC-KR in the name and the
  // test would pass without using the locale.
  if (!locale_installed("ko_KR.EUC-KR")) {
    GTEST_SKIP() << "locale ko_KR.EUC-KR is not installed; make it with "
                    "`localedef -i ko_KR -f EUC-KR ko_KR.EUC-KR` (package locales)";
  }
  LocaleVariables variables(
      std::vector<std::pair<const char*, const char*>>{{"LC_ALL", "ko_KR.EUC-KR"}});
  EXPECT_EQ(locale_text_encoding(), TextEncoding::euc_kr);
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

// A pseudo-terminal whose size is set through its master; closes both ends.
class PseudoTerminal {
 public:
  // On a failure slave_ stays -1 and the caller must check fd(). O_NOCTTY keeps either end from
  // becoming the test's controlling terminal.
  explicit PseudoTerminal(int columns) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    winsize size = {};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    // Both ends share one window size, so what is set on the master is what TIOCGWINSZ reports on
    // the slave.
    ioctl(master_, TIOCSWINSZ, &size);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  // Copes with a half-finished constructor: an end that was never opened is still -1 and is not
  // closed.
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  // The object keeps ownership; the descriptor is valid only while it lives.
  int fd() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST(Environment, TerminalColumns) {
  PseudoTerminal wide(123), unsized(0);
  ASSERT_GE(wide.fd(), 0) << "no pseudo-terminal";
  ASSERT_GE(unsized.fd(), 0) << "no pseudo-terminal";
  // A pipe has no window size, so $COLUMNS alone decides in the cases that use it.
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // The size of the terminal wins over $COLUMNS unless it is 0. The twenty nines are too large
  // even for 64 bits and must give 0, not a wrapped or clipped width.
  struct Case {
    const char* name;
    int fd;
    const char* columns;
    int expected;
  } cases[] = {
      {"the terminal's size", wide.fd(), nullptr, 123},
      {"the terminal before $COLUMNS", wide.fd(), "40", 123},
      {"a terminal of no width: $COLUMNS", unsized.fd(), "40", 40},
      {"a pipe: $COLUMNS", pipe_ends[1], "57", 57},
      {"a pipe, no $COLUMNS", pipe_ends[1], nullptr, 0},
      {"empty $COLUMNS", pipe_ends[1], "", 0},
      {"$COLUMNS 0", pipe_ends[1], "0", 0},
      {"$COLUMNS not a number", pipe_ends[1], "wide", 0},
      {"$COLUMNS with a trailing letter", pipe_ends[1], "80x", 0},
      {"$COLUMNS negative", pipe_ends[1], "-80", 0},
      {"$COLUMNS past any terminal", pipe_ends[1], "99999999999999999999", 0},
      {"a closed descriptor", -1, "33", 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(terminal_columns(c.fd, c.columns), c.expected);
  }
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

// 0 means an unknown width and gives the default 80, not the lower end; 1 and 13 are real widths
// and are raised to 14, as 257 and 4000 are lowered to 256.
TEST(Environment, TerminalBannerWidthStaysInRange) {
  struct Case {
    int columns;
    int expected;
  } cases[] = {{0, 80}, {1, 14}, {13, 14}, {14, 14}, {57, 57}, {256, 256}, {257, 256}, {4000, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    RunEnvironment environment;
    environment.terminal_columns = c.columns;
    EXPECT_EQ(terminal_banner_width(environment), c.expected);
  }
}

// What usable_processors() says on a thread pinned to `mask`, as taskset pins
// a process; the test's own thread keeps its mask.
int processors_under(const cpu_set_t& mask) {
  // Stays -1 when the mask cannot be set, a value that no count of processors equals, so the
  // caller's equality checks fail.
  int processors = -1;
  std::thread pinned([&] {
    // A process id of 0 means the calling thread on Linux, so only this short-lived thread is
    // pinned.
    if (::sched_setaffinity(0, sizeof mask, &mask) == 0) processors = usable_processors();
  });
  // The thread writes to a local variable by reference, so it must end before the value is read.
  pinned.join();
  return processors;
}

TEST(Environment, ProcessorsFollowTheAffinityMask) {
  cpu_set_t one = first_processors(1);
  cpu_set_t four = first_processors(4);
  EXPECT_EQ(processors_under(one), 1);
  // The expected count comes from the mask itself, so the check also holds when the mask has fewer
  // than four processors.
  EXPECT_EQ(processors_under(four), CPU_COUNT(&four));
  EXPECT_LE(processors_under(four), 4);
}

// One processor is left over and the cap is 8: 4 gives 3, 9 gives 8 and 64 still gives 8. A
// regular file forces 1 even with 15 processors, and the unknown count 0 gives 1.
TEST(Environment, LineDrawersForTheProcessors) {
  struct Case {
    int processors;
    bool regular_file;
    int drawers;
  } cases[] = {
      {1, false, 1},  {2, false, 1},  {3, false, 2}, {4, false, 3}, {9, false, 8},
      {15, false, 8}, {64, false, 8}, {4, true, 1},  {15, true, 1}, {0, false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line_drawers_for(c.processors, c.regular_file), c.drawers)
        << c.processors << (c.regular_file ? " into a file" : "");
  }
}

}  // namespace
}  // namespace muntal

namespace muntal {
namespace {

// The cases fix the precedence: at a terminal FORCE_COLOR=1 beats both CLICOLOR_FORCE=3 and
// COLORTERM=truecolor and gives 16 colours. An unknown COLORTERM such as "yes" is passed over for
// TERM, and "256color" without its hyphen does not count as the ending.
TEST(ColorDepth, WhatTheEnvironmentAsksFor) {
  struct Case {
    bool terminal;
    const char* force;
    const char* clicolor_force;
    const char* colorterm;
    const char* term;
    int terminfo;
    ColorDepth depth;
  } cases[] = {
      // Into a pipe or a file: as asked, else 24-bit.
      {false, nullptr, nullptr, "truecolor", "xterm-256color", 256, ColorDepth::automatic},
      {false, "1", nullptr, nullptr, nullptr, -1, ColorDepth::colors16},
      {false, "2", nullptr, nullptr, nullptr, -1, ColorDepth::colors256},
      {false, "3", nullptr, nullptr, nullptr, -1, ColorDepth::truecolor},
      {false, nullptr, "2", nullptr, nullptr, -1, ColorDepth::colors256},
      {false, "0", nullptr, nullptr, nullptr, -1, ColorDepth::automatic},
      // FORCE_COLOR first, then CLICOLOR_FORCE; both before the terminal.
      {true, "1", "3", "truecolor", nullptr, -1, ColorDepth::colors16},
      {true, nullptr, nullptr, "truecolor", "xterm", 8, ColorDepth::truecolor},
      {true, nullptr, nullptr, "24bit", nullptr, -1, ColorDepth::truecolor},
      {true, nullptr, nullptr, "yes", "xterm-256color", -1, ColorDepth::colors256},
      {true, nullptr, nullptr, nullptr, "screen-256color", -1, ColorDepth::colors256},
      {true, nullptr, nullptr, nullptr, "tmux", 256, ColorDepth::colors256},
      {true, nullptr, nullptr, nullptr, "xterm", 8, ColorDepth::colors16},
      {true, nullptr, nullptr, nullptr, "256color", -1, ColorDepth::colors16},
      {true, nullptr, nullptr, nullptr, nullptr, -1, ColorDepth::colors16},
  };
  for (const Case& c : cases) {
    // Null settings are shown as "-", because adding a null pointer to a std::string is undefined.
    SCOPED_TRACE(std::string(c.terminal ? "terminal" : "pipe") + " FORCE_COLOR=" +
                 (c.force ? c.force : "-") + " COLORTERM=" + (c.colorterm ? c.colorterm : "-") +
                 " TERM=" + (c.term ? c.term : "-"));
    EXPECT_EQ(
        color_depth_of(c.terminal, c.force, c.clicolor_force, c.colorterm, c.term, c.terminfo),
        c.depth);
  }
}

// A compiled terminfo entry: the header, the names, `booleans` flags and
// `numbers` numbers of `number_bytes` each, `colors` at index 13.
std::string terminfo_entry(int number_bytes, const std::string& names, int booleans, int colors) {
  std::string entry;
  // The format stores 16-bit values low byte first on every machine, so the bytes are written one
  // by one.
  auto put16 = [&](int v) {
    entry += static_cast<char>(v & 0xFF);
    entry += static_cast<char>((v >> 8) & 0xFF);
  };
  // Fifteen numbers put index 13 inside the table with one more after it.
  const int numbers = 15;
  // The first header value tells the reader the width of the numbers: two bytes or four.
  put16(number_bytes == 2 ? 0432 : 01036);
  // The size of the names includes the zero byte that ends them.
  put16(static_cast<int>(names.size()) + 1);
  put16(booleans);
  put16(numbers);
  // The last two header values are zero: the entry has no strings and no string table.
  put16(0);
  put16(0);
  entry += names;
  entry += '\0';
  entry.append(static_cast<size_t>(booleans), '\1');
  // The numbers must start at an even offset. For "mt-legacy", 12 bytes of header, 26 of names and
  // 3 flags make 41, so one byte is added; "mt-wide" reaches 34 and needs none.
  if (entry.size() % 2) entry += '\0';
  for (int i = 0; i < numbers; ++i) {
    // -1 marks a capability as absent.
    const int value = i == 13 ? colors : -1;
    for (int b = 0; b < number_bytes; ++b) entry += static_cast<char>((value >> (8 * b)) & 0xFF);
  }
  return entry;
}

TEST(ColorDepth, TheTerminfoEntrysColours) {
  // mkdtemp() writes the folder's real name over the X's, so this must be a writable array.
  char folder[] = "/tmp/muntal-terminfo-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string root = folder;
  // Several entries share the folder "m", so mkdir() fails harmlessly after the first; a folder
  // that is really missing shows up when the file is opened.
  auto write = [&](const std::string& sub, const std::string& name, const std::string& bytes) {
    ::mkdir((root + "/" + sub).c_str(), 0700);
    const std::string path = root + "/" + sub + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  };
  write("m", "mt-legacy", terminfo_entry(2, "mt-legacy|a test terminal", 3, 256));
  // Entries lie in a folder named by the first letter or by its hexadecimal code; 6d is "m", so
  // this one is found only through the second form.
  write("6d", "mt-hex", terminfo_entry(2, "mt-hex", 2, 88));
  // 1 << 24 does not fit in 16 bits, so it comes back right only if four-byte numbers are read.
  write("m", "mt-wide", terminfo_entry(4, "mt-wide|odd names", 4, 1 << 24));
  // The numbers start at byte 24 and the colours at byte 50, so a cut at 30 leaves a valid header
  // whose table ends too early.
  write("m", "mt-short", terminfo_entry(2, "mt-short", 3, 256).substr(0, 30));
  write("m", "mt-junk", "not a terminfo entry at all");
  const char* before = std::getenv("TERMINFO");
  // Copied before setenv() replaces the value; afterwards `before` only tells whether the variable
  // was set.
  const std::string kept = before != nullptr ? before : "";
  ::setenv("TERMINFO", folder, 1);
  EXPECT_EQ(terminfo_colors("mt-legacy"), 256);
  EXPECT_EQ(terminfo_colors("mt-hex"), 88);
  EXPECT_EQ(terminfo_colors("mt-wide"), 1 << 24);
  EXPECT_EQ(terminfo_colors("mt-short"), -1);
  EXPECT_EQ(terminfo_colors("mt-junk"), -1);
  EXPECT_EQ(terminfo_colors("mt-none"), -1);
  EXPECT_EQ(terminfo_colors("../m/mt-legacy"), -1);
  EXPECT_EQ(terminfo_colors(""), -1);
  EXPECT_EQ(terminfo_colors(nullptr), -1);
  if (before != nullptr) {
    ::setenv("TERMINFO", kept.c_str(), 1);
  } else {
    ::unsetenv("TERMINFO");
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace muntal
