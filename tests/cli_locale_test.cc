// End-to-end cases of the locale: the default reading of the text follows
// the locale's codeset, and the options override it.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "tests/cli_cases.h"
#include "tests/spawn.h"

namespace muntal {
namespace {

// Hangul typed in UTF-8 and in EUC-KR, and the same text in YM-Roman.
const std::string kHangulUtf8 = "\xED\x95\x9C\xEA\xB8\x80 A\n";  // 한글 A
// The same text takes two bytes a syllable here against three in UTF-8, so a case has to pair each
// constant with the reading it is written in.
const std::string kHangulEucKr = "\xC7\xD1\xB1\xDB A\n";

// Asks the C library for a locale object of its own and frees it again, so the locale of the test
// process stays as it was.
bool locale_installed(const char* name) {
  locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  freelocale(locale);
  return true;
}

// One run of the binary under `environment`, set against a second run whose arguments name the
// reading outright. A bare name such as "LC_ALL" stands where the case wants that variable absent.
struct LocaleCase {
  const char* name;
  std::vector<std::string> environment;
  std::vector<std::string> args;
  std::string input;
  std::vector<std::string> same_as;  // the arguments that give the same output under LC_ALL=C
};

// No expected banner is spelled out: both outputs come from the binary, byte for byte. The second
// run gets no environment of its own and so relies on the default that run_muntal gives it.
void run_locale_cases(const std::vector<LocaleCase>& cases) {
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    SpawnOptions options;
    options.environment = c.environment;
    ProcessResult r = run_muntal(c.args, c.input, options);
    ProcessResult expected = run_muntal(c.same_as, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected.out);
  }
}

TEST(CliLocale, DefaultReadingFollowsTheLocale) {
  // A missing C.UTF-8 fails this test, whereas a missing EUC-KR locale further down skips its own.
  ASSERT_TRUE(locale_installed("C.UTF-8")) << "the C library has no C.UTF-8 locale";
  // The readings differ on this text, so each case tells them apart.
  ASSERT_NE(run_muntal({"-utf8"}, kHangulUtf8).out, run_muntal({"-sjis"}, kHangulUtf8).out);
  // Ties the UTF-8 reading to plain YM-Roman, so the reference is checked against something other
  // than itself.
  EXPECT_EQ(run_muntal({"-utf8"}, kHangulUtf8).out, run_muntal({}, "han-geul A\n").out);
  // The uninstalled xx_XX.UTF-8 must still be read as UTF-8, so the result cannot rest on the
  // locale being loadable.
  run_locale_cases({
      {"C: the classic Shift JIS", {"LC_ALL=C"}, {}, kHangulUtf8, {"-sjis"}},
      {"POSIX", {"LC_ALL=POSIX"}, {}, kHangulUtf8, {"-sjis"}},
      {"nothing set", {"LC_ALL"}, {}, kHangulUtf8, {"-sjis"}},
      {"C.UTF-8", {"LC_ALL=C.UTF-8"}, {}, kHangulUtf8, {"-utf8"}},
      {"LANG alone", {"LC_ALL", "LANG=C.UTF-8"}, {}, kHangulUtf8, {"-utf8"}},
      {"LC_CTYPE before LANG",
       {"LC_ALL", "LC_CTYPE=C.UTF-8", "LANG=C"},
       {},
       kHangulUtf8,
       {"-utf8"}},
      {"LC_ALL before LC_CTYPE", {"LC_ALL=C", "LC_CTYPE=C.UTF-8"}, {}, kHangulUtf8, {"-sjis"}},
      {"only LC_CTYPE counts", {"LC_ALL", "LC_MESSAGES=C.UTF-8"}, {}, kHangulUtf8, {"-sjis"}},
      {"a UTF-8 locale that is not installed", {"LC_ALL=xx_XX.UTF-8"}, {}, kHangulUtf8, {"-utf8"}},
      {"-sjis overrides the locale", {"LC_ALL=C.UTF-8"}, {"-sjis"}, kHangulUtf8, {"-sjis"}},
      {"--encoding overrides the locale",
       {"LC_ALL=C.UTF-8"},
       {"--encoding=sjis"},
       kHangulUtf8,
       {"-sjis"}},
      {"an option line overrides the locale",
       {"LC_ALL=C.UTF-8"},
       {},
       "//sjis\n" + kHangulUtf8,
       {"-sjis"}},
      {"-euckr under C", {"LC_ALL=C"}, {"-euckr"}, kHangulEucKr, {"-euckr"}},
      {"command-line words too", {"LC_ALL=C.UTF-8"}, {"\xED\x95\x9C"}, "", {"han"}},
  });
  // Messages and numbers are the same in every locale.
  SpawnOptions utf8;
  // The count 1234 must come out as 01234, padded to five digits and without any grouping.
  utf8.environment = {"LC_ALL=C.UTF-8"};
  ProcessResult bad = run_muntal({"-banw=300"}, "", utf8);
  EXPECT_EQ(bad.err, "//banw[=]300 illegal. min 14 .. max 256\n");
  ProcessResult total = run_muntal({"-debug1", "-silent"}, std::string(1234, '\n'), utf8);
  EXPECT_EQ(total.err, "total #01234 lines\n");
}

TEST(CliLocale, DefaultReadingOfAnEucKrLocale) {
  if (!locale_installed("ko_KR.EUC-KR")) {
    GTEST_SKIP() << "locale ko_KR.EUC-KR is not installed; make it with "
                    "`localedef -i ko_KR -f EUC-KR ko_KR.EUC-KR` (package locales)";
  }
  // Without this difference the first two cases would pass even if the locale were ignored.
  ASSERT_NE(run_muntal({"-euckr"}, kHangulEucKr).out, run_muntal({}, kHangulEucKr).out);
  run_locale_cases({
      {"EUC-KR", {"LC_ALL=ko_KR.EUC-KR"}, {}, kHangulEucKr, {"-euckr"}},
      {"EUC-KR through LANG", {"LC_ALL", "LANG=ko_KR.EUC-KR"}, {}, kHangulEucKr, {"-euckr"}},
      {"-sjis overrides it", {"LC_ALL=ko_KR.EUC-KR"}, {"-sjis"}, kHangulEucKr, {"-sjis"}},
      {"-utf8 overrides it", {"LC_ALL=ko_KR.EUC-KR"}, {"-utf8"}, kHangulUtf8, {"-utf8"}},
  });
}

// Replaces every `from` in `text` with `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(CliLocale, OneEucKrCharacterIsAnInk) {
  // Typed at an EUC-KR terminal, ■ is the pair A1 E1: under the EUC-KR
  // reading the ink is the pair, two columns wide as a wide UTF-8 ink is.
  // The classic reading keeps the first byte, as it always has.
  if (!locale_installed("ko_KR.EUC-KR") || !locale_installed("C.UTF-8")) {
    GTEST_SKIP() << "locale ko_KR.EUC-KR or C.UTF-8 is not installed; make it with "
                    "`localedef -i ko_KR -f EUC-KR ko_KR.EUC-KR` (package locales)";
  }
  const std::string square = "\xA1\xE1";
  const std::string wide = "\xED\x95\x9C";  // 한, two columns in UTF-8
  SpawnOptions utf8;
  utf8.environment = {"LC_ALL=C.UTF-8"};
  ProcessResult wide_ink = run_muntal({"--ink=" + wide, "han-geul"}, "", utf8);
  ASSERT_EQ(wide_ink.status, 0);
  const std::string expected = replaced(wide_ink.out, wide, square);
  SpawnOptions euc_kr;
  euc_kr.environment = {"LC_ALL=ko_KR.EUC-KR"};
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--ink=" + square, "han-geul"},
        {"-banc=" + square, "han-geul"},
        {"-euckr", "--ink=" + square, "han-geul"}}) {
    SCOPED_TRACE(args[0]);
    ProcessResult r = run_muntal(args, "", euc_kr);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
  }
  ProcessResult option_line = run_muntal({}, "//banc=" + square + "\nhan-geul\n", euc_kr);
  EXPECT_EQ(option_line.out, expected);
  // The classic reading: the lead byte alone, as before.
  ProcessResult classic = run_muntal({"-banc=" + square, "han-geul"}, "");
  EXPECT_EQ(classic.out, replaced(run_muntal({"han-geul"}, "").out, "@", "\xA1"));
  // Two bytes that are no EUC-KR character are still refused as an ink.
  ProcessResult refused = run_muntal({"--ink=\xA1\x41", "han"}, "", euc_kr);
  EXPECT_EQ(refused.status, 1);
}

TEST(CliLocale, FormsAnEucKrTerminalCannotShowAreRefusedPlainly) {
  if (!locale_installed("ko_KR.EUC-KR")) {
    GTEST_SKIP() << "locale ko_KR.EUC-KR is not installed; make it with "
                    "`localedef -i ko_KR -f EUC-KR ko_KR.EUC-KR` (package locales)";
  }
  auto message = [](const std::string& form) {
    return "muntal: the " + form +
           " form writes UTF-8 characters that EUC-KR lacks, which this EUC-KR terminal cannot "
           "show; run muntal in a UTF-8 terminal (LANG=ko_KR.UTF-8), or send the output to a "
           "file\n";
  };
  // English messages (LC_MESSAGES=C) in an EUC-KR LC_CTYPE.
  const std::vector<std::string> locale = {"LC_ALL", "LC_CTYPE=ko_KR.EUC-KR"};
  struct Case {
    std::vector<std::string> args;
    std::string err;  // empty: drawn
  } cases[] = {
      {{"--half", "han"}, message("half")},
      {{"-banh", "han"}, message("half")},
      {{"--format=half", "han"}, message("half")},
      {{"--half", "--color=red", "han"}, message("half")},
      {{"--format=braille", "han"}, message("braille")},
      {{"--format=quadrant", "han"}, message("quadrant")},
      {{"--format=sextant", "han"}, message("sextant")},
      {{"--format=irc", "--half", "han"}, message("half")},
      {{"--format=bbcode", "-banh", "han"}, message("half")},
      {{"--format=irc", "han"}, ""},
      {{"--format=png", "han"}, ""},
      {{"han"}, ""},
      {{"--color=red", "han"}, ""},
      {{"--format=html", "han"}, ""},
      {{"--format=svg", "han"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    SpawnOptions terminal;
    terminal.environment = locale;
    terminal.stdout_mode = StdoutMode::kTerminal;
    ProcessResult at_terminal = run_muntal(c.args, "", terminal);
    EXPECT_EQ(at_terminal.err, c.err);
    EXPECT_EQ(at_terminal.status, c.err.empty() ? 0 : 1);
    if (!c.err.empty()) {
      EXPECT_EQ(at_terminal.out, "");
    }
    // Into a pipe the form is written as always.
    SpawnOptions pipe;
    pipe.environment = locale;
    ProcessResult piped = run_muntal(c.args, "", pipe);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, run_muntal(c.args, "").out);
  }
  // A UTF-8 terminal shows them all.
  SpawnOptions utf8_terminal;
  utf8_terminal.environment = {"LC_ALL", "LC_CTYPE=C.UTF-8"};
  utf8_terminal.stdout_mode = StdoutMode::kTerminal;
  EXPECT_EQ(run_muntal({"--format=braille", "han"}, "", utf8_terminal).status, 0);
}

}  // namespace
}  // namespace muntal
