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

}  // namespace
}  // namespace muntal
