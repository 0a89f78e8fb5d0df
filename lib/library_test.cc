// libmuntal's settings and drawing against the program run in-process: the
// same options give the same bytes, errors carry the program's messages and
// change nothing, hostile arguments are refused, and handles on separate
// threads draw what they draw alone. The installed library is tested as a
// user builds against it by lib/test/run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "driver/api.h"
#include "driver/testing/run_in_process.h"

namespace muntal {
namespace {

struct SettingsDeleter {
  void operator()(MuntalSettings* s) const { muntal_settings_free(s); }
};
using SettingsPtr = std::unique_ptr<MuntalSettings, SettingsDeleter>;
// std::unique_ptr calls a deleter only for a non-null pointer, so a ResultPtr made from the null
// that an exhausted memory leaves behind is harmless.
struct ResultDeleter {
  void operator()(MuntalResult* r) const { muntal_result_free(r); }
};
using ResultPtr = std::unique_ptr<MuntalResult, ResultDeleter>;

// One drawing copied out of the library, since the pointers muntal_result_output and
// muntal_result_errors give are valid only until the result is freed.
struct Drawn {
  int status;
  std::string out;
  std::string err;
};

// Checks on every call that the returned status is also the one stored in the result. The checks
// are EXPECT and not ASSERT because gtest's ASSERT macros return without a value and cannot stand
// in a function that returns one.
Drawn draw(const MuntalSettings* settings, const std::string& text) {
  MuntalResult* raw = nullptr;
  const int status = muntal_draw(settings, text.data(), text.size(), &raw);
  ResultPtr r(raw);
  EXPECT_NE(r, nullptr);
  EXPECT_EQ(status, muntal_result_status(r.get()));
  // Built from pointer and size, so NUL bytes inside the output are kept and compared. The strings
  // are complete before `r` goes out of scope and frees the bytes they come from.
  return {status, std::string(muntal_result_output(r.get()), muntal_result_output_size(r.get())),
          std::string(muntal_result_errors(r.get()), muntal_result_errors_size(r.get()))};
}

// The program reading `text` as standard input with `words`, under a UTF-8
// locale.
RunResult program(std::vector<const char*> words, const std::string& text) {
  RunEnvironment environment;
  // muntal_draw reads text as UTF-8 by default, so the program has to be given the same reading or
  // the two outputs could not be compared.
  environment.locale_encoding = TextEncoding::utf8;
  return run_in_process(std::move(words), text, environment);
}

// `value` is null for an option that takes none. Both pointers are borrowed: a string built at run
// time, such as the font path in the thread test, must outlive every use of the Option.
struct Option {
  const char* name;
  const char* value;
};

// The order of `options` matters, because each muntal_set is checked together with those before
// it: "fragment" is accepted only once "format" is "html". A refused option is reported as a test
// failure and the rest are still set.
SettingsPtr settings_with(const std::vector<Option>& options) {
  SettingsPtr s(muntal_settings_new());
  for (const Option& o : options) {
    EXPECT_EQ(muntal_set(s.get(), o.name, o.value), MUNTAL_OK)
        << o.name << ": " << muntal_settings_error(s.get());
  }
  return s;
}

TEST(Library, DrawsTheProgramsBytes) {
  struct Case {
    std::vector<Option> options;
    std::vector<const char*> words;  // the same as the program's words
    // A std::string and not a C string, because one case holds a NUL. Its length of 9 covers the
    // eight bytes written in the literal and the literal's own terminating NUL, so that text also
    // ends in a NUL after the line end.
    std::string text;
  } cases[] = {
      {{}, {}, "한글"},
      {{}, {}, "han-geul\nSeoul 2026\n"},
      {{{"format", "half"}}, {"--format=half"}, "한글"},
      {{{"format", "svg"}}, {"--format=svg"}, "한글"},
      {{{"format", "html"}, {"fragment", nullptr}}, {"--format=html", "--fragment"}, "한글"},
      {{{"format", "braille"}}, {"--format=braille"}, "한글"},
      {{{"format", "quadrant"}}, {"--format=quadrant"}, "한글 A"},
      {{{"color", "red"}}, {"--color=red"}, "한글"},
      {{{"color", "rainbow"}, {"color-depth", "256"}},
       {"--color=rainbow", "--color-depth=256"},
       "한글"},
      {{{"format", "svg"}, {"color", "#336699"}}, {"--format=svg", "--color=#336699"}, "한글"},
      {{{"width", "30"}, {"align", "center"}}, {"--width=30", "--align=center"}, "한글 한글"},
      {{{"half", nullptr}, {"ink", "#"}}, {"--half", "--ink=#"}, "한글"},
      {{{"ink", "█"}}, {"--ink=█"}, "한글"},
      {{{"latin", nullptr}}, {"--latin"}, "han geul"},
      {{{"encoding", "euckr"}}, {"--encoding=euckr"}, "\xc7\xd1\xb1\xdb"},
      {{}, {}, "a\n//banc=*\nb\n"},
      {{{"no-option-lines", nullptr}}, {"--no-option-lines"}, "a\n//banc=*\nb\n"},
      {{}, {}, std::string("a\0b\xff\xc3 \r\n", 9)},
      {{}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new handle for each case, so no option carries over from the one before.
    SettingsPtr s = settings_with(c.options);
    Drawn d = draw(s.get(), c.text);
    RunResult p = program(c.words, c.text);
    EXPECT_EQ(d.status, p.status);
    EXPECT_EQ(d.out, p.out);
    EXPECT_EQ(d.err, p.err);
    // Two empty outputs would compare equal above, so this makes sure that a text that is not
    // empty really drew something. Only the case with the empty text may give no output.
    EXPECT_FALSE(d.out.empty() && !c.text.empty());
  }
}

TEST(Library, ErrorsCarryTheProgramsMessageAndChangeNothing) {
  struct Case {
    std::vector<Option> before;
    Option option;
    int status;
    // Only the start is compared, which leaves the rest of a longer message free to change.
    const char* message;  // the start of it
  } cases[] = {
      {{}, {"bogus", nullptr}, MUNTAL_INVALID, "muntal: unknown option '--bogus'\n"},
      {{}, {"form", "svg"}, MUNTAL_INVALID, "muntal: unknown option '--form=svg'; did you mean"},
      {{}, {"format", "gif"}, MUNTAL_ERROR, "muntal: invalid value 'gif' for --format"},
      {{}, {"width", "-3"}, MUNTAL_ERROR, "muntal: invalid value '-3' for --width"},
      {{}, {"format", nullptr}, MUNTAL_ERROR, "muntal: option '--format' needs a value\n"},
      {{}, {"half", "yes"}, MUNTAL_ERROR, "muntal: option '--half' takes no value\n"},
      {{{"format", "svg"}}, {"half", nullptr}, MUNTAL_ERROR, "muntal: options '--half' and"},
      {{}, {"fragment", nullptr}, MUNTAL_ERROR, "muntal: option '--fragment' needs --format=html"},
      {{}, {"help", nullptr}, MUNTAL_INVALID, "muntal: option '--help' is for the command line"},
      {{}, {"list-fonts", nullptr}, MUNTAL_INVALID, "muntal: option '--list-fonts' is for"},
      {{}, {"", nullptr}, MUNTAL_INVALID, "muntal: '' is not the name of an option\n"},
      {{}, {"--format", "svg"}, MUNTAL_INVALID, "muntal: '--format' is not the name"},
      {{}, {"format=svg", nullptr}, MUNTAL_INVALID, "muntal: 'format=svg' is not the name"},
      {{}, {"for\xffmat", "svg"}, MUNTAL_INVALID, "muntal: 'for\xffmat' is not the name"},
      {{}, {"ink", "\xff"}, MUNTAL_INVALID, "muntal: the value for '--ink' is not UTF-8 text\n"},
      {{}, {"ink", "\x1b[31m"}, MUNTAL_INVALID, "muntal: the value for '--ink' is not UTF-8"},
      {{}, {nullptr, "svg"}, MUNTAL_INVALID, "muntal: no option name given\n"},
      {{}, {"font", "No Such Font Anywhere"}, MUNTAL_ERROR, "muntal: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option.name != nullptr ? c.option.name : "(null)");
    SettingsPtr s = settings_with(c.before);
    // The drawing before the refused option is the reference: the same text drawn after it must
    // give the same bytes, which shows that the failed call left the settings as they were.
    const std::string before = draw(s.get(), "한").out;
    EXPECT_EQ(muntal_set(s.get(), c.option.name, c.option.value), c.status);
    const std::string message = muntal_settings_error(s.get());
    // rfind with position 0 can match only at the very start, so a result of 0 means "starts
    // with"; anything else gives npos.
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    EXPECT_EQ(message.back(), '\n');
    EXPECT_EQ(draw(s.get(), "한").out, before);
    // A later success clears the message.
    EXPECT_EQ(muntal_set(s.get(), "width", "40"), MUNTAL_OK);
    EXPECT_STREQ(muntal_settings_error(s.get()), "");
  }
}

TEST(Library, SettingAgainReplacesCopyAndResetKeep) {
  SettingsPtr s = settings_with({{"format", "svg"}, {"color", "red"}, {"width", "30"}});
  // The colour is still set, so leaving svg for text is refused as a conflict. The reset that
  // follows is what clears the colour.
  ASSERT_EQ(muntal_set(s.get(), "format", "text"), MUNTAL_ERROR);  // text has no colour
  muntal_settings_reset(s.get());
  ASSERT_EQ(muntal_set(s.get(), "format", "svg"), MUNTAL_OK);
  ASSERT_EQ(muntal_set(s.get(), "width", "30"), MUNTAL_OK);
  // This replaces the svg set two lines above. The program is run below with --format=half alone,
  // so a leftover svg would show as a difference or as an error here.
  ASSERT_EQ(muntal_set(s.get(), "format", "half"), MUNTAL_OK);
  EXPECT_EQ(draw(s.get(), "한글").out, program({"--width=30", "--format=half"}, "한글").out);
  // Copied before the reset, so the two drawings that follow tell the handles apart: the original
  // is back to the defaults while the copy still has the width and the half format.
  SettingsPtr copy(muntal_settings_copy(s.get()));
  muntal_settings_reset(s.get());
  EXPECT_EQ(draw(s.get(), "한글").out, program({}, "한글").out);
  EXPECT_EQ(draw(copy.get(), "한글").out, program({"--width=30", "--format=half"}, "한글").out);
  EXPECT_EQ(muntal_settings_copy(nullptr), nullptr);
}

TEST(Library, HostileArgumentsAreRefused) {
  SettingsPtr s(muntal_settings_new());
  MuntalResult* raw = nullptr;
  struct Case {
    const MuntalSettings* settings;
    const char* text;
    // The oversized lengths come with a buffer of a single character, so they must be refused
    // before the text is read. They are -1 cast to size_t, the first length above PTRDIFF_MAX, and
    // one byte over the limit, 268435457.
    size_t length;
    const char* message;
  } cases[] = {
      {nullptr, "a", 1, "muntal: no settings given\n"},
      {s.get(), nullptr, 5, "muntal: no text given\n"},
      {s.get(), "a", SIZE_MAX, "muntal: the text is too long"},
      {s.get(), "a", size_t{PTRDIFF_MAX} + 1, "muntal: the text is too long"},
      {s.get(), "a", MUNTAL_MAX_TEXT_BYTES + 1, "muntal: the text is too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(muntal_draw(c.settings, c.text, c.length, &raw), MUNTAL_INVALID);
    // Takes over the result of this round and frees it at the end, so `raw` can be filled again by
    // the next one. A refused drawing still gives a result, with no output and the message among
    // its errors.
    ResultPtr r(raw);
    EXPECT_EQ(muntal_result_output_size(r.get()), 0u);
    EXPECT_EQ(std::string(muntal_result_errors(r.get())).rfind(c.message, 0), 0u);
    EXPECT_EQ(muntal_draw(c.settings, c.text, c.length, nullptr), MUNTAL_INVALID);
  }
  // The empty text, also without a buffer; a null result pointer.
  EXPECT_EQ(muntal_draw(s.get(), nullptr, 0, &raw), MUNTAL_OK);
  muntal_result_free(raw);
  EXPECT_EQ(muntal_draw(s.get(), "han", 3, nullptr), MUNTAL_OK);
  // Null handles everywhere else.
  EXPECT_EQ(muntal_set(nullptr, "format", "svg"), MUNTAL_INVALID);
  // The getters answer a null handle with "" and not with null, so a caller may print or copy what
  // they return without a check.
  EXPECT_STREQ(muntal_settings_error(nullptr), "");
  muntal_settings_reset(nullptr);
  muntal_settings_free(nullptr);
  EXPECT_EQ(muntal_result_status(nullptr), MUNTAL_INVALID);
  EXPECT_STREQ(muntal_result_output(nullptr), "");
  EXPECT_EQ(muntal_result_output_size(nullptr), 0u);
  EXPECT_STREQ(muntal_result_errors(nullptr), "");
  muntal_result_free(nullptr);
  // A value far longer than any message echoes.
  const std::string long_value(1 << 20, '9');
  // The value is 1048576 digits long. It must be refused as a bad width, and the limit of 400
  // bytes below shows that the message does not echo it whole.
  EXPECT_EQ(muntal_set(s.get(), "width", long_value.c_str()), MUNTAL_ERROR);
  EXPECT_LT(std::string(muntal_settings_error(s.get())).size(), 400u);
}

// What the process's standard error holds after `body`: nothing, from the
// library.
template <typename Body>
std::string standard_error_during(Body body) {
  // A writable array, because mkstemp puts the name it chose in place of the X's.
  char name[] = "/tmp/muntal_library_test_XXXXXX";
  const int file = ::mkstemp(name);
  // Not empty, so a caller that expects "" fails instead of passing without having captured
  // anything.
  if (file < 0) return "(no temporary file)";
  ::unlink(name);
  // Text buffered earlier has to leave before the descriptors are switched, or it would land in
  // the file and be blamed on `body`.
  std::fflush(stdout);
  std::fflush(stderr);
  // Duplicates of the real streams, needed to put them back afterwards. Standard output is
  // captured along with standard error, both into the same file.
  const int saved_out = ::dup(1), saved_err = ::dup(2);
  ::dup2(file, 1);
  ::dup2(file, 2);
  body();
  // Flushed while the file is still in place; text left in the buffers would otherwise go to the
  // real streams and be missed.
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(saved_out, 1);
  ::dup2(saved_err, 2);
  ::close(saved_out);
  ::close(saved_err);
  std::string written;
  char buffer[256];
  ::lseek(file, 0, SEEK_SET);
  // The duplicated descriptors share one file offset, which stands after the last write, hence the
  // seek to the start before this loop. It ends at the end of the file or on a read error.
  for (ssize_t n; (n = ::read(file, buffer, sizeof buffer)) > 0;) written.append(buffer, n);
  ::close(file);
  return written;
}

TEST(Library, WritesNothingToTheProcesssStreams) {
  const std::string written = standard_error_during([] {
    SettingsPtr s(muntal_settings_new());
    muntal_set(s.get(), "bogus", nullptr);
    muntal_set(s.get(), "font", "No Such Font Anywhere");
    muntal_set(s.get(), "format", "svg");
    // The size of 6 leaves out the closing NUL, which muntal_run allows for the last word. The
    // temporary ResultPtr frees the result at the end of the statement.
    ResultPtr(muntal_run("--help", 6, nullptr, 0));
    ResultPtr(muntal_run("-?", 2, nullptr, 0));
    Drawn d = draw(s.get(), "한글\n//bogus\n");
    (void)d;
  });
  EXPECT_EQ(written, "");
}

// Each choice is first drawn alone on this thread. Then nine threads, each with its own handle,
// repeat their drawing 40 times at once, and any byte that differs from the lone drawing counts as
// a mismatch.
TEST(Library, SeparateHandlesOnSeparateThreads) {
  const char* source = std::getenv("MUNTAL_SOURCE_DIR");
  // Must live as long as `choices`, whose entries keep only the pointer from c_str().
  const std::string font =
      std::string(source != nullptr ? source : ".") + "/typeface/testdata/fixture8.bdf";
  const std::vector<std::vector<Option>> choices = {
      {},
      {{"format", "half"}},
      {{"format", "svg"}},
      {{"format", "html"}},
      {{"color", "rainbow"}},
      {{"format", "braille"}, {"width", "20"}},
      {{"ink", "@"}, {"align", "right"}},
      {{"font", font.c_str()}},
      {{"font", font.c_str()}, {"format", "half"}},
  };
  const std::string text = "한글 han-geul\nSeoul 2026\n";
  std::vector<std::string> alone;
  std::vector<bool> usable;
  for (const auto& options : choices) {
    SettingsPtr s(muntal_settings_new());
    bool ok = true;
    // The call stands before `ok` so that && cannot skip it: every option is tried even after one
    // failed. The threads below also set them all, so both handles end up with the same settings.
    for (const Option& o : options) ok = muntal_set(s.get(), o.name, o.value) == MUNTAL_OK && ok;
    usable.push_back(ok);  // the font needs FreeType, which a build may lack
    // Drawn even when an option was refused, since a refused option leaves the handle usable and
    // the comparison still holds.
    alone.push_back(draw(s.get(), text).out);
  }
  // Sized before the threads start and never grown. Each thread writes only its own element, so no
  // lock is needed.
  std::vector<int> mismatches(choices.size(), 0);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < choices.size(); ++i) {
    // `i` is captured by value because the loop goes on changing it while the threads run; the
    // rest is only read or, like `mismatches`, split by index.
    threads.emplace_back([&, i] {
      SettingsPtr s(muntal_settings_new());
      for (const Option& o : choices[i]) muntal_set(s.get(), o.name, o.value);
      for (int round = 0; round < 40; ++round) {
        MuntalResult* raw = nullptr;
        muntal_draw(s.get(), text.data(), text.size(), &raw);
        ResultPtr r(raw);
        if (std::string(muntal_result_output(r.get()), muntal_result_output_size(r.get())) !=
            alone[i]) {
          ++mismatches[i];
        }
      }
    });
  }
  // The counts may be read only after every thread has been joined.
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < choices.size(); ++i) {
    EXPECT_EQ(mismatches[i], 0) << "handle " << i << (usable[i] ? "" : " (its options failed)");
  }
}

TEST(Library, VersionAndColumns) {
  EXPECT_STREQ(muntal_version(), "1.0.0");
  EXPECT_EQ(muntal_char_columns(0xD55C), 2);
  EXPECT_EQ(muntal_char_columns('A'), 1);
  // One past the last Unicode code point, 0x10FFFF: a value outside the range still gets one
  // column.
  EXPECT_EQ(muntal_char_columns(0x110000), 1);
}

}  // namespace
}  // namespace muntal
