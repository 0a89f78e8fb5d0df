// Installed fonts end to end: the built binary with --font, --size and
// --list-fonts, on the test fonts of typeface/testdata and on the Debian
// fonts (fonts-nanum, xfonts-baekmuk, xfonts-unifont), each test saying so
// and skipping where a font it needs is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/spawn.h"
#include "typeface/font_libraries.h"

namespace muntal {
namespace {

std::string source_path(const std::string& path) {
  const char* dir = std::getenv("MUNTAL_SOURCE_DIR");
  return std::string(dir != nullptr ? dir : MUNTAL_SOURCE_DIR) + "/" + path;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

constexpr const char kNanumGothic[] = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
constexpr const char kGulim16[] = "/usr/share/fonts/X11/75dpi/gulim16.pcf.gz";
constexpr const char kUnifont[] = "/usr/share/fonts/X11/misc/unifont.pcf.gz";

#define REQUIRE_FONT_LIBRARIES()                                                           \
  if (!font_libraries_built_in()) GTEST_SKIP() << "built without FreeType and fontconfig"; \
  static_assert(true)
#define REQUIRE_FILE(path) \
  if (!exists(path)) GTEST_SKIP() << path << " is missing (install its Debian package)"

TEST(Fonts, BadFontsAreOneMessageAndStatusOne) {
  REQUIRE_FONT_LIBRARIES();
  const std::string dir = testing::TempDir();
  const std::string truncated = dir + "fonts-truncated.bdf";
  {
    std::ifstream in(source_path("typeface/testdata/fixture8.bdf"));
    std::stringstream whole;
    whole << in.rdbuf();
    std::ofstream(truncated) << whole.str().substr(0, 700);
  }
  const std::string empty = dir + "fonts-empty.ttf";
  std::ofstream(empty).flush();
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the whole message
  } cases[] = {
      {{"--font=Helvetica-Nonesuch", "x"},
       "muntal: no font named 'Helvetica-Nonesuch'; muntal --list-fonts lists the fonts there "
       "are\n"},
      {{"--font=/nonexistent/x.ttf", "x"},
       "muntal: cannot read the font '/nonexistent/x.ttf': No such file or directory\n"},
      {{"--font=" + truncated, "x"},
       "muntal: cannot read the font '" + truncated + "': not a font file that FreeType reads\n"},
      {{"--font=" + empty, "x"},
       "muntal: cannot read the font '" + empty + "': not a font file that FreeType reads\n"},
      {{"--font=" + source_path("typeface/testdata/fixture8.bdf"), "--size=16", "x"},
       "muntal: the bitmap font '" + source_path("typeface/testdata/fixture8.bdf") +
           "' has no size 16: it has 8\n"},
      {{"--size=7", "x"}, "muntal: invalid value '7' for --size: a number of dots from 8 to 64\n"},
      {{"--size=65", "x"},
       "muntal: invalid value '65' for --size: a number of dots from 8 to 64\n"},
      {{"--size=1x", "x"},
       "muntal: invalid value '1x' for --size: a number of dots from 8 to 64\n"},
      {{"--size=24", "x"}, "muntal: the bitmap font 'classic' has no size 24: it has 12\n"},
      {{"--font=", "x"},
       "muntal: invalid value '' for --font: a font's name or file (muntal --list-fonts)\n"},
      {{"--spacing=wide", "x"},
       "muntal: invalid value 'wide' for --spacing: cell or proportional\n"},
      {{"--wrap=line", "x"}, "muntal: invalid value 'line' for --wrap: char or word\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProcessResult r = run_muntal(c.args, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(Fonts, ANameThatMatchesNothingNamesTheClosest) {
  REQUIRE_FONT_LIBRARIES();
  REQUIRE_FILE(kNanumGothic);
  ProcessResult r = run_muntal({"--font=NanumGothc", "x"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "muntal: no font named 'NanumGothc'; the closest: NanumGothic (muntal --list-fonts "
            "lists them all)\n");
}

TEST(Fonts, ABitmapFontListsItsOtherSizes) {
  REQUIRE_FONT_LIBRARIES();
  REQUIRE_FILE(kGulim16);
  ProcessResult r = run_muntal({"--font=gulim16", "--size=13", "x"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("muntal: the bitmap font 'gulim16' has no size 13: it has 16; its other "
                        "sizes are the fonts gulim10, gulim12, ",
                        0),
            0u)
      << r.err;
}

TEST(Fonts, ListingNamesEveryKindOfFont) {
  REQUIRE_FONT_LIBRARIES();
  SpawnOptions options;
  options.environment = {"MUNTAL_FONT_PATH=" + source_path("typeface/testdata")};
  ProcessResult r = run_muntal({"--list-fonts"}, "", options);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("FONT ", 0), 0u);
  auto line_of = [&](const std::string& name) {
    size_t at = r.out.find("\n" + name + " ");
    if (at == std::string::npos) return std::string();
    return r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
  };
  EXPECT_NE(line_of("classic").find("bitmap 12      11172  (built in)"), std::string::npos);
  EXPECT_NE(line_of("fixture8")
                .find("bitmap 8           2  " + source_path("typeface/testdata/fixture8.bdf")),
            std::string::npos)
      << r.out;
  EXPECT_NE(line_of("fixture8-ksc").find("bitmap 8           2"), std::string::npos);
  if (exists(kNanumGothic)) {
    EXPECT_NE(line_of("NanumGothic").find("outline        11172  " + std::string(kNanumGothic)),
              std::string::npos);
  }
  if (exists(kGulim16)) {
    EXPECT_NE(line_of("gulim16").find("bitmap 16       2350  " + std::string(kGulim16)),
              std::string::npos);
  }
  if (exists(kUnifont)) {
    EXPECT_NE(line_of("unifont").find("bitmap 16      11172"), std::string::npos);
  }
}

}  // namespace
}  // namespace muntal
