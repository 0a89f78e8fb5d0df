// End-to-end tests of the page and image forms on awkward input: every page
// and image well formed (the markup check of banner/testing, and xmllint on
// the SVG when it is installed), whatever characters the input holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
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

// The image's body past a few MiB waits in a temporary file: the image is the
// same wherever that file is, and one that cannot be made ends the run with
// a message and no image; a write error there is reported as any other.
TEST(WellFormed, ALargeImageGoesThroughATemporaryFile) {
  std::string input;
  while (input.size() < 100000) input += "han-geul <keul> *k\n";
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
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err,
            "muntal: cannot create a temporary file in /nonexistent/muntal: No such file or "
            "directory\n");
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
