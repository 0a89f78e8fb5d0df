// Messages in the language of the locale: Korean under ko_KR.UTF-8 and
// ko_KR.EUC-KR (in that locale's codeset), English in the C locale and
// whenever no catalogue is found; the classic messages and the classic help
// the same in every locale.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "driver/diagnostics.h"
#include "tests/spawn.h"

namespace muntal {
namespace {

bool locale_installed(const char* name) {
  bool installed = std::setlocale(LC_ALL, name) != nullptr;
  std::setlocale(LC_ALL, "C");
  return installed;
}

// The locale and the build tree's catalogues.
std::vector<std::string> in_locale(const std::string& locale) {
  return {"LC_ALL=" + locale, std::string("MUNTAL_LOCALEDIR=") + MUNTAL_BUILD_LOCALEDIR};
}

ProcessResult run_in(const std::string& locale, const std::vector<std::string>& args,
                     const std::string& input = "") {
  SpawnOptions options;
  options.environment = in_locale(locale);
  return run_muntal(args, input, options);
}

#define REQUIRE_LOCALE(name)                                               \
  do {                                                                     \
    if (!MUNTAL_NLS) GTEST_SKIP() << "built without gettext";              \
    if (!locale_installed(name)) {                                         \
      GTEST_SKIP() << "the locale " name                                   \
                      " is not installed (localedef makes it, as .ci/run " \
                      "does)";                                             \
    }                                                                      \
  } while (0)

std::string classic_help() {
  std::string text;
  for (const char* line : help_lines) text += line;
  return text;
}

TEST(Translation, ClassicMessagesAndHelpStayInEveryLocale) {
  REQUIRE_LOCALE("ko_KR.UTF-8");
  struct Case {
    std::vector<std::string> args;
    std::string input;
  };
  const std::vector<Case> cases = {
      {{"-?"}, ""},
      {{"-xyz"}, ""},
      {{"-banw=5"}, ""},
      {{"-debug7"}, ""},
      {{"-kw", "-jh"}, ""},
      {{"-an", "han"}, ""},
      {{"-ymon=abcdefghijklmnopqrstuvwxyz"}, ""},
      {{"-debug1", "-debug3", "-ymon=x"}, "han\n//banw=300\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProcessResult english = run_muntal(c.args, c.input);
    for (const char* locale : {"ko_KR.UTF-8", "ko_KR.EUC-KR"}) {
      if (!locale_installed(locale)) continue;
      ProcessResult korean = run_in(locale, c.args, c.input);
      EXPECT_EQ(korean.err, english.err) << locale;
      EXPECT_EQ(korean.status, english.status) << locale;
    }
  }
  EXPECT_EQ(run_in("ko_KR.UTF-8", {"-?"}).err, classic_help());
}

TEST(Translation, EnglishWithoutACatalogue) {
  // The C locale, and a Korean locale whose catalogue is not where it is
  // looked for, both speak English.
  ProcessResult english = run_muntal({"--help"}, "");
  EXPECT_EQ(english.status, 0);
  EXPECT_NE(english.out.find("Usage: muntal"), std::string::npos);
  EXPECT_EQ(run_in("C", {"--help"}).out, english.out);
  if (!locale_installed("ko_KR.UTF-8")) return;
  SpawnOptions nowhere;
  nowhere.environment = {"LC_ALL=ko_KR.UTF-8", "MUNTAL_LOCALEDIR=/nonexistent"};
  EXPECT_EQ(run_muntal({"--help"}, "", nowhere).out, english.out);
}

}  // namespace
}  // namespace muntal
