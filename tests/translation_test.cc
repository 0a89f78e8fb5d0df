// Messages in the language of the locale: Korean under ko_KR.UTF-8 and
// ko_KR.EUC-KR (in that locale's codeset), English in the C locale and
// whenever no catalogue is found; the classic messages and the classic help
// the same in every locale.
#include <iconv.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "banner/char_width.h"
#include "banner/output_form.h"
#include "base/text.h"
#include "driver/diagnostics.h"
#include "driver/long_options.h"
#include "tests/spawn.h"
#include "typeface/font_libraries.h"

namespace muntal {
namespace {

// Runs the program under Korean and C locales and checks which of its texts change language and
// which stay. The tests first ask setlocale whether a locale exists, putting this process back to
// "C" afterwards, and skip or shorten themselves when it does not. run_in then passes the locale
// and the catalogue directory to the child through its environment, so the test process itself
// stays in "C". Expected Korean texts are written in UTF-8, and to_euc_kr converts them for the
// other codeset. The last test runs nothing and compares the English and Korean documents in the
// source tree.
bool locale_installed(const char* name) {
  bool installed = std::setlocale(LC_ALL, name) != nullptr;
  std::setlocale(LC_ALL, "C");
  return installed;
}

// The locale and the build tree's catalogues.
std::vector<std::string> in_locale(const std::string& locale) {
  return {"LC_ALL=" + locale, std::string("MUNTAL_LOCALEDIR=") + MUNTAL_BUILD_LOCALEDIR};
}

// These entries are applied after the pinned LC_ALL=C of child_environment, so the locale given
// here wins.
ProcessResult run_in(const std::string& locale, const std::vector<std::string>& args,
                     const std::string& input = "") {
  SpawnOptions options;
  options.environment = in_locale(locale);
  return run_muntal(args, input, options);
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which has
// to be the test itself. The name must be a string literal, since it is joined to the literals
// around it.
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
  // The lines are joined with nothing between them, so each must carry its own line feed.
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
    // run_muntal without options runs in the C locale, which gives the reference for both Korean
    // locales.
    ProcessResult english = run_muntal(c.args, c.input);
    for (const char* locale : {"ko_KR.UTF-8", "ko_KR.EUC-KR"}) {
      // Only the UTF-8 locale is required for this test. EUC-KR is checked where it is installed.
      if (!locale_installed(locale)) continue;
      ProcessResult korean = run_in(locale, c.args, c.input);
      EXPECT_EQ(korean.err, english.err) << locale;
      EXPECT_EQ(korean.status, english.status) << locale;
    }
  }
  // The classic help goes to standard error, unlike that of --help, which the tests below read
  // from standard output.
  EXPECT_EQ(run_in("ko_KR.UTF-8", {"-?"}).err, classic_help());
}

TEST(Translation, EnglishWithoutACatalogue) {
  // The C locale, and a Korean locale whose catalogue is not where it is
  // looked for, both speak English.
  ProcessResult english = run_muntal({"--help"}, "");
  EXPECT_EQ(english.status, 0);
  EXPECT_NE(english.out.find("Usage: muntal"), std::string::npos);
  EXPECT_EQ(run_in("C", {"--help"}).out, english.out);
  // Returns instead of skipping, so that the checks already made above count as a passed test.
  if (!locale_installed("ko_KR.UTF-8")) return;
  SpawnOptions nowhere;
  // The locale is Korean but its catalogue directory does not exist, so the lookup finds no
  // translation and the English text remains.
  nowhere.environment = {"LC_ALL=ko_KR.UTF-8", "MUNTAL_LOCALEDIR=/nonexistent"};
  EXPECT_EQ(run_muntal({"--help"}, "", nowhere).out, english.out);
}

TEST(Translation, ABuiltBinaryFindsItsBuildsCatalogues) {
  // No MUNTAL_LOCALEDIR: the binary of the build tree reads the catalogues
  // the build made beside it, but only a folder that carries the build's
  // mark; a bare locale/ beside a copy of the binary is not read.
  REQUIRE_LOCALE("ko_KR.UTF-8");
  SpawnOptions korean;
  korean.environment = {"LC_ALL=ko_KR.UTF-8"};
  ProcessResult built = run_muntal({"--help"}, "", korean);
  EXPECT_EQ(built.out, run_in("ko_KR.UTF-8", {"--help"}).out);
  EXPECT_EQ(built.out.rfind("사용법: muntal", 0), 0u) << built.out.substr(0, 80);

  const std::string folder = ::testing::TempDir() + "muntal-copy/";
  const std::string messages = folder + "locale/ko/LC_MESSAGES/";
  ASSERT_EQ(run_process("/bin/mkdir", {"-p", messages}, "").status, 0);
  ASSERT_EQ(run_process("/bin/cp", {muntal_binary(), folder + "muntal"}, "").status, 0);
  ASSERT_EQ(
      run_process("/bin/cp",
                  {std::string(MUNTAL_BUILD_LOCALEDIR) + "/ko/LC_MESSAGES/muntal.mo", messages}, "")
          .status,
      0);
  ASSERT_EQ(run_process("/bin/rm", {"-f", folder + "locale/muntal-build-tree"}, "").status, 0);
  EXPECT_EQ(run_process(folder + "muntal", {"--help"}, "", korean).out,
            run_muntal({"--help"}, "").out);
  std::ofstream(folder + "locale/muntal-build-tree") << "marked\n";
  EXPECT_EQ(run_process(folder + "muntal", {"--help"}, "", korean).out, built.out);
  run_process("/bin/rm", {"-rf", folder}, "");
}

// Terminal columns of a line of UTF-8.
int columns_of(const std::string& line) {
  int columns = 0;
  for (size_t i = 0; i < line.size();) {
    int n = utf8_sequence_length(line.data() + i, static_cast<long>(line.size() - i));
    // The length is 0 where no valid sequence starts. Such a byte counts as one column and the
    // loop moves on by one, so broken text cannot stall it.
    if (n == 0) {
      ++columns;
      ++i;
      continue;
    }
    // Adds display width, not bytes: with 2 columns for a Hangul syllable, "옵션 a" is 8 bytes long
    // but 2 + 2 + 1 + 1 = 6 columns wide.
    columns += char_columns(utf8_decode(line.data() + i, n));
    i += static_cast<size_t>(n);
  }
  return columns;
}

// `utf8` in EUC-KR. A modern syllable that KS X 1001 lacks (the 똠 of the
// help's example of --all-syllables) becomes "?", as gettext writes it into
// an EUC-KR locale; any other character EUC-KR lacks fails.
std::string to_euc_kr(const std::string& utf8) {
  iconv_t cd = iconv_open("EUC-KR", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out(utf8.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* to = out.data();
  size_t out_left = out.size();
  while (iconv(cd, &in, &in_left, &to, &out_left) == static_cast<size_t>(-1)) {
    const int n = errno == EILSEQ ? utf8_sequence_length(in, static_cast<long>(in_left)) : 0;
    const char32_t c = n > 0 ? utf8_decode(in, n) : 0;
    if (c < 0xAC00 || c > 0xD7A3 || out_left == 0) {
      ADD_FAILURE() << "not in EUC-KR at byte " << (in - utf8.data()) << ":\n" << utf8;
      break;
    }
    *to++ = '?';
    --out_left;
    in += n;
    in_left -= static_cast<size_t>(n);
  }
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

TEST(Translation, KoreanHelpFitsAndNamesEveryOption) {
  REQUIRE_LOCALE("ko_KR.UTF-8");
  ProcessResult help = run_in("ko_KR.UTF-8", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("사용법: muntal [옵션]... [--] 낱말...\n", 0), 0u) << help.out;
  EXPECT_EQ(help.out.find("Usage:"), std::string::npos);
  for (const LongOption& option : long_options()) {
    EXPECT_NE(help.out.find(std::string("--") + option.name), std::string::npos) << option.name;
  }
  // Every output form's line is translated too (a form's help line is marked
  // with N_ in its table).
  for (const OutputForm& form : output_forms()) {
    EXPECT_NE(help.out.find(std::string("  ") + form.name + " "), std::string::npos) << form.name;
    EXPECT_EQ(help.out.find(form.help), std::string::npos) << "untranslated: " << form.help;
  }
  size_t start = 0;
  while (start < help.out.size()) {
    size_t end = help.out.find('\n', start);
    std::string line = help.out.substr(start, end - start);
    EXPECT_LE(columns_of(line), 80) << line;
    start = end + 1;
  }
  // The same help as -h; --version's sentences are Korean too, the version
  // line and the names stay.
  EXPECT_EQ(run_in("ko_KR.UTF-8", {"-h"}).out, help.out);
  ProcessResult version = run_in("ko_KR.UTF-8", {"--version"});
  EXPECT_EQ(version.out.rfind(std::string("muntal ") + kProgramVersion + "\nCopyright", 0), 0u);
  EXPECT_NE(version.out.find("라이선스: muntal 자체 코드는 MIT"), std::string::npos);
  EXPECT_NE(version.out.find("      12×12 도트 글꼴    Baekmuk Gulim 12, Shinonome Gothic 12\n"),
            std::string::npos);
}

TEST(Translation, KoreanMessagesOfTheLongOptions) {
  REQUIRE_LOCALE("ko_KR.UTF-8");
  const std::string help = "자세한 내용은 'muntal --help'로 볼 수 있습니다.\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"-w", "5"}, "muntal: -w 값이 잘못되었습니다: '5' (14부터 256까지의 수)\n" + help},
      {{"--width=99999999999999999999"},
       "muntal: --width 값이 잘못되었습니다: '99999999999999999999' (14부터 256까지의 수)\n" +
           help},
      {{"--align=\x1b[2J"},
       "muntal: --align 값이 잘못되었습니다: '\\033[2J' (left, center, right 중 하나)\n" + help},
      {{"--format=pdf"},
       "muntal: --format 값이 잘못되었습니다: 'pdf' (다음 중 하나: " + output_form_names() + ")\n" +
           help},
      {{"--foo"}, "muntal: 알 수 없는 옵션입니다: '--foo'\n" + help},
      {{"--hel"}, "muntal: 알 수 없는 옵션입니다: '--hel' (비슷한 옵션: '--help')\n" + help},
      {{"--latin=1"}, "muntal: '--latin' 옵션은 값을 받지 않습니다\n" + help},
      {{"--width"}, "muntal: '--width' 옵션에는 값이 있어야 합니다\n" + help},
      {{"--fragment"}, "muntal: '--fragment' 옵션은 --format=html과 함께 써야 합니다\n" + help},
      {{"--half", "--format=svg"},
       "muntal: '--half' 옵션과 '--format=svg' 옵션은 함께 쓸 수 없습니다: 그 형식에는 절반 높이가 "
       "없습니다\n" +
           help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProcessResult r = run_in("ko_KR.UTF-8", c.args, "han\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(Translation, EucKrLocaleGetsEucKr) {
  REQUIRE_LOCALE("ko_KR.UTF-8");
  REQUIRE_LOCALE("ko_KR.EUC-KR");
  // The first element spells out its type, because bare braces alone would give the loop no
  // element type to deduce.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"--version"}, {"-w", "5"}, {"--colour"}}) {
    SCOPED_TRACE(args[0]);
    ProcessResult utf8 = run_in("ko_KR.UTF-8", args);
    ProcessResult euc_kr = run_in("ko_KR.EUC-KR", args);
    // Output and errors are both compared, since the help and version texts arrive on the first
    // and the messages about bad options on the second.
    EXPECT_EQ(euc_kr.out, to_euc_kr(utf8.out));
    EXPECT_EQ(euc_kr.err, to_euc_kr(utf8.err));
    EXPECT_EQ(euc_kr.status, utf8.status);
  }
}

TEST(Translation, FontListHeadingsInKoreanAndInColumns) {
  REQUIRE_LOCALE("ko_KR.UTF-8");
  REQUIRE_LOCALE("ko_KR.EUC-KR");
  // No font of fontconfig's (their names can be wider than the name column's
  // 36); the bitmap fonts of the X11 folders are named by their short files.
  const std::string dir = ::testing::TempDir() + "muntal-no-fonts/";
  ::mkdir(dir.c_str(), 0700);
  std::ofstream(dir + "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n<cachedir>" << dir
                                    << "fccache</cachedir>\n</fontconfig>\n";
  auto run_in = [&](const std::string& locale, const std::vector<std::string>& args) {
    SpawnOptions options;
    options.environment = in_locale(locale);
    options.environment.insert(options.environment.end(),
                               {"FONTCONFIG_FILE=" + dir + "fonts.conf", "MUNTAL_FONT_PATH=" + dir,
                                "XDG_CACHE_HOME=" + dir + "cache"});
    return run_muntal(args, "", options);
  };
  ProcessResult utf8 = run_in("ko_KR.UTF-8", {"--list-fonts"});
  ASSERT_EQ(utf8.status, 0) << utf8.err;
  // The columns stand where the English ones do: "글꼴" takes 4 of the 36.
  EXPECT_EQ(utf8.out.substr(0, utf8.out.find('\n', utf8.out.find('\n') + 1) + 1),
            "글꼴" + std::string(33, ' ') + "종류" + std::string(7, ' ') + "  음절 수  파일\n" +
                "classic" + std::string(30, ' ') + "비트맵 12" + std::string(6, ' ') +
                "11172  (내장)\n");
  ProcessResult euc_kr = run_in("ko_KR.EUC-KR", {"--list-fonts"});
  EXPECT_EQ(euc_kr.out.substr(0, euc_kr.out.find('\n') + 1),
            to_euc_kr(utf8.out.substr(0, utf8.out.find('\n') + 1)));
  const std::string english = run_in("C", {"--list-fonts"}).out;
  EXPECT_EQ(english.substr(0, english.find('\n', english.find('\n') + 1) + 1),
            "FONT                                 KIND       SYLLABLES  FILE\n"
            "classic                              bitmap 12      11172  (built in)\n");
}

// The C library's own text for `error` in `locale`, in that locale's codeset.
std::string system_text(const char* locale, int error) {
  locale_t object = newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, locale, static_cast<locale_t>(0));
  std::string text = object != static_cast<locale_t>(0) ? strerror_l(error, object) : "";
  if (object != static_cast<locale_t>(0)) freelocale(object);
  return text;
}

TEST(Translation, SystemErrorsInTheLocalesLanguageAndCodeset) {
  // The run's LC_CTYPE stays "C"; the system's part of a message is still
  // written in the language and codeset of the locale, as the rest is, both
  // in a catalogue's messages and after the C library has once been asked
  // in English (the font's reason).
  REQUIRE_LOCALE("ko_KR.UTF-8");
  REQUIRE_LOCALE("ko_KR.EUC-KR");
  for (const char* locale : {"ko_KR.UTF-8", "ko_KR.EUC-KR"}) {
    SCOPED_TRACE(locale);
    const bool euc_kr = std::string(locale) == "ko_KR.EUC-KR";
    auto in_codeset = [&](const std::string& utf8) { return euc_kr ? to_euc_kr(utf8) : utf8; };
    ASSERT_EQ(system_text(locale, ENOENT).find('?'), std::string::npos);

    // A build without the font libraries refuses every --font alike.
    if (font_libraries_built_in()) {
      ProcessResult font = run_in(locale, {"--font=/nonexistent/font.ttf", "x"});
      EXPECT_EQ(font.status, 1);
      EXPECT_EQ(font.err, in_codeset("muntal: '/nonexistent/font.ttf' 글꼴을 읽을 수 없습니다: ") +
                              system_text(locale, ENOENT) + "\n");
    }

    SpawnOptions directory;
    directory.environment = in_locale(locale);
    directory.stdin_path = "/";
    ProcessResult read = run_muntal({}, "", directory);
    EXPECT_EQ(read.status, 1);
    EXPECT_EQ(read.err, in_codeset("muntal: 읽기 오류: ") + system_text(locale, EISDIR) + "\n");

    SpawnOptions full;
    full.environment = in_locale(locale);
    full.stdout_mode = StdoutMode::kDevFull;
    ProcessResult write = run_muntal({"han"}, "", full);
    EXPECT_EQ(write.status, 1);
    EXPECT_EQ(write.err, in_codeset("muntal: 쓰기 오류: ") + system_text(locale, ENOSPC) + "\n");
  }
  // The C locale keeps the English texts.
  if (font_libraries_built_in()) {
    ProcessResult english = run_in("C", {"--font=/nonexistent/font.ttf", "x"});
    EXPECT_EQ(english.err,
              "muntal: cannot read the font '/nonexistent/font.ttf': No such file or directory\n");
  }
}

std::string source_text(const std::string& path) {
  // The path is relative to the source directory set by the build. A file that cannot be opened
  // yields an empty string, which the caller has to check.
  std::ifstream in(std::string(MUNTAL_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Translation, KoreanReadmeShowsWhatTheEnglishShows) {
  // Every example of README.md (its commands and the banners they draw) is in
  // README.ko.md as it stands, but for the message, which is in Korean there;
  // and the Korean manual page is the English one's translation, section by
  // section.
  const std::string english = source_text("README.md");
  const std::string korean = source_text("README.ko.md");
  ASSERT_FALSE(korean.empty());
  int examples = 0;
  for (size_t at = english.find("```"); at != std::string::npos;) {
    // The search for the closing fence starts at the end of the opening line, so a language name
    // after the opening fence does no harm.
    size_t end = english.find("```", english.find('\n', at));
    // The 3 takes in the closing fence, so the block is compared with both fences and its exact
    // text between them.
    std::string block = english.substr(at, end + 3 - at);
    at = english.find("```", end + 3);
    ++examples;
    // This example shows a message that is translated in the Korean file, so it is counted but not
    // compared.
    if (block.find("muntal: invalid value") != std::string::npos) continue;
    EXPECT_NE(korean.find(block), std::string::npos)
        << "README.ko.md lacks this example of README.md (copy it there, and its text):\n"
        << block.substr(0, 200);
  }
  // Guards against a loop that found few or no examples, as with an unreadable README.md, and so
  // compared nothing.
  EXPECT_GT(examples, 10);
  auto sections = [](const std::string& manual) {
    int count = 0;
    // The leading line feed limits the match to requests at the start of a line. A heading on the
    // very first line of a page would not be counted.
    for (size_t at = manual.find("\n.SH "); at != std::string::npos;
         at = manual.find("\n.SH ", at + 1)) {
      ++count;
    }
    return count;
  };
  // Only the number of sections is compared, so adding one to either page calls for one in the
  // other.
  EXPECT_EQ(sections(source_text("doc/muntal.ko.1")), sections(source_text("doc/muntal.1")));
}

}  // namespace
}  // namespace muntal
