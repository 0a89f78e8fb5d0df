// Installed fonts end to end: the built binary with --font, --size and
// --list-fonts, on the test fonts of typeface/testdata and on the Debian
// fonts (fonts-nanum, xfonts-baekmuk, xfonts-unifont), each test saying so
// and skipping where a font it needs is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/spawn.h"
#include "typeface/font_libraries.h"

namespace muntal {
namespace {

// The line that ends every message about a long option.
const std::string kTryHelp = "Try 'muntal --help' for more information.\n";

// The environment variable wins over the compiled-in macro, so a binary can be pointed at another
// source tree without a rebuild. Only an unset variable falls back: one set to an empty string is
// used as it is and gives "/" + path.
std::string source_path(const std::string& path) {
  const char* dir = std::getenv("MUNTAL_SOURCE_DIR");
  return std::string(dir != nullptr ? dir : MUNTAL_SOURCE_DIR) + "/" + path;
}

// Any failure of stat counts as missing, a directory that can't be searched included. stat follows
// symbolic links, so a link whose target is gone is missing too.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

constexpr const char kNanumGothic[] = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
constexpr const char kGulim16[] = "/usr/share/fonts/X11/75dpi/gulim16.pcf.gz";
constexpr const char kUnifont[] = "/usr/share/fonts/X11/misc/unifont.pcf.gz";

// GTEST_SKIP returns from the function it stands in, so this has to be a macro expanded in the
// test body; in a helper function it would leave only the helper and the test would go on. The
// closing static_assert takes the semicolon written after the macro.
#define REQUIRE_FONT_LIBRARIES()                                                           \
  if (!font_libraries_built_in()) GTEST_SKIP() << "built without FreeType and fontconfig"; \
  static_assert(true)
// Comes before the first use of the font in a test, because it returns from the test body. The
// stream is left open at the end for the caller's semicolon to finish the statement.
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
      {{"--size=7", "x"},
       "muntal: invalid value '7' for --size: a number of dots from 8 to 256\n" + kTryHelp},
      {{"--size=257", "x"},
       "muntal: invalid value '257' for --size: a number of dots from 8 to 256\n" + kTryHelp},
      {{"--size=1x", "x"},
       "muntal: invalid value '1x' for --size: a number of dots from 8 to 256\n" + kTryHelp},
      {{"--size=24", "x"}, "muntal: the bitmap font 'classic' has no size 24: it has 12\n"},
      {{"--font=", "x"},
       "muntal: invalid value '' for --font: a font's name or file (muntal --list-fonts)\n" +
           kTryHelp},
      {{"--spacing=wide", "x"},
       "muntal: invalid value 'wide' for --spacing: cell, proportional or smush\n" + kTryHelp},
      {{"--wrap=line", "x"}, "muntal: invalid value 'line' for --wrap: char or word\n" + kTryHelp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProcessResult r = run_muntal(c.args, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// What is no regular file is refused with a message of its own, and never
// opened: a FIFO would keep open(2) waiting for a writer for ever. Each run is
// bounded by timeout(1), which ends it with status 124.
TEST(Fonts, NoRegularFileIsEverOpenedAsAFont) {
  REQUIRE_FONT_LIBRARIES();
  const std::string dir = testing::TempDir() + "fonts-fifo/";
  ::mkdir(dir.c_str(), 0700);
  const std::string fifo = dir + "a.pcf";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string not_regular =
      "': it is not a regular file (a FIFO, a device or a socket); muntal reads fonts only "
      "from regular files\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--font=" + fifo, "x"}, 1, "muntal: cannot read the font '" + fifo + not_regular},
      {{"--font=/dev/zero", "x"}, 1, "muntal: cannot read the font '/dev/zero" + not_regular},
      {{"--font=" + dir, "x"},
       1,
       "muntal: cannot read the font '" + dir + "': it is a directory, not a font file\n"},
      // A folder font that is no regular file is left out of the listing, as
      // one FreeType cannot read is.
      {{"--list-fonts"}, 0, ""},
      {{"--font=a", "x"}, 1, "muntal: cannot read the font 'a" + not_regular},
  };
  SpawnOptions options;
  options.environment = {"MUNTAL_FONT_PATH=" + dir};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {"10", muntal_binary()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProcessResult r = run_process("/usr/bin/timeout", args, "", options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    if (c.status == 0) {
      EXPECT_EQ(r.out.find("\na "), std::string::npos) << r.out;
    }
  }
  ::unlink(fifo.c_str());
}

// A font file takes no memory of its size: its bytes are read as FreeType
// needs them, not mapped. A sparse file of 1 GiB under an address space of
// 256 MiB is read for what it is, no font; the font of every syllable draws
// under the same limit.
TEST(Fonts, AFontFileTakesNoMemoryOfItsSize) {
  REQUIRE_FONT_LIBRARIES();
  SpawnOptions roomy;
  roomy.address_space_limit = 256L << 20;
  const std::string fixture = source_path("typeface/testdata/fixture8.bdf");
  if (run_muntal({"--font=" + fixture, "x"}, "", roomy).status != 0) {
    GTEST_SKIP() << "this build needs more address space (sanitizers)";
  }
  const std::string big = testing::TempDir() + "fonts-huge.ttf";
  {
    std::ofstream out(big);
    out.seekp((1L << 30) - 1);
    out.put('\0');
  }
  ProcessResult r = run_muntal({"--font=" + big, "x"}, "", roomy);
  ::unlink(big.c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "muntal: cannot read the font '" + big + "': not a font file that FreeType reads\n");
  if (::access(kNanumGothic, R_OK) == 0) {
    ProcessResult drawn = run_muntal({"--font=NanumGothic", "han"}, "", roomy);
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(drawn.err, "");
  }
}

// The name asked for lacks the "i" of Gothic. The whole message is compared, so exactly one
// suggestion has to be made, although other Nanum fonts may be installed as well.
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
  // rfind with position 0 can match only at the start, which makes this a prefix test. The message
  // is left open after gulim12 because the sizes that follow depend on the fonts installed.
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
  // The line feed before the name ties the match to the start of a line, and the space after it
  // keeps "fixture8" from finding "fixture8-ksc". With line feeds at 10 and 50 the result is
  // substr(11, 39), the characters 11 to 49. An unlisted name gives an empty string, in which the
  // searches below find nothing, so the expectation fails instead of reading another font's line.
  auto line_of = [&](const std::string& name) {
    size_t at = r.out.find("\n" + name + " ");
    if (at == std::string::npos) return std::string();
    return r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
  };
  // The runs of spaces are part of the expectation: they are the padding of the table's columns,
  // so changing a column's width breaks these strings.
  EXPECT_NE(line_of("classic").find("bitmap 12      11172  (built in)"), std::string::npos);
  EXPECT_NE(line_of("fixture8")
                .find("bitmap 8           2  " + source_path("typeface/testdata/fixture8.bdf")),
            std::string::npos)
      << r.out;
  EXPECT_NE(line_of("fixture8-ksc").find("bitmap 8           2"), std::string::npos);
  // Fonts of the system are checked only where they are installed, so the built-in font and the
  // fixtures are still tested on a machine without them.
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

// The display columns of UTF-8 text in which every non-ASCII character
// here is a Hangul syllable (two columns).
size_t display_columns(const std::string& text) {
  size_t columns = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++columns;
    } else if (c >= 0xE0) {
      columns += 2;
    }
  }
  return columns;
}

// One face in two files is one line, its other file under it; --font takes
// either file. Names are padded by their display width. The folders' fonts
// are remembered in the cache folder, and read again when their file
// changes.
TEST(Fonts, ListingShowsEachFaceOnceAlignedAndRemembersFolderFonts) {
  REQUIRE_FONT_LIBRARIES();
  REQUIRE_FILE(kNanumGothic);
  const std::string dir = testing::TempDir() + "listing/";
  const std::string fonts = dir + "fonts/";
  ASSERT_EQ(
      std::system(("rm -rf '" + dir + "' && mkdir -p '" + fonts + "a' '" + fonts + "b' '" + dir +
                   "bitmaps' && cp " + kNanumGothic + " '" + fonts + "a/NanumGothic.ttf' && cp " +
                   kNanumGothic + " '" + fonts + "b/NanumGothicCopy.ttf' && cp '" +
                   source_path("typeface/testdata/fixture8.bdf") + "' '" + dir +
                   "bitmaps/굴림체.bdf'")
                      .c_str()),
      0);
  std::ofstream(dir + "fonts.conf")
      << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << fonts << "</dir>\n<cachedir>" << dir
      << "fccache</cachedir>\n</fontconfig>\n";
  SpawnOptions options;
  options.environment = {"FONTCONFIG_FILE=" + dir + "fonts.conf",
                         "MUNTAL_FONT_PATH=" + dir + "bitmaps", "XDG_CACHE_HOME=" + dir + "cache"};
  ProcessResult r = run_muntal({"--list-fonts"}, "", options);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  for (size_t at = 0; at < r.out.size();) {
    const size_t end = r.out.find('\n', at);
    lines.push_back(r.out.substr(at, end - at));
    at = end + 1;
  }
  // NanumGothic once, with the other copy's file under it.
  size_t nanum = 0, count = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("NanumGothic ", 0) == 0) nanum = i, ++count;
  }
  ASSERT_EQ(count, 1u) << r.out;
  ASSERT_LT(nanum + 1, lines.size());
  const std::string& main_file = lines[nanum];
  const std::string& other = lines[nanum + 1];
  const std::string first = main_file.substr(main_file.rfind("  ") + 2);
  const std::string second = other.substr(other.find_first_not_of(' '));
  EXPECT_NE(first, second);
  EXPECT_EQ(other.size(), main_file.size() - first.size() + second.size()) << r.out;
  for (const std::string& file : {first, second}) {
    EXPECT_TRUE(file == fonts + "a/NanumGothic.ttf" || file == fonts + "b/NanumGothicCopy.ttf")
        << file;
  }
  // Either file draws the face.
  const ProcessResult by_name = run_muntal({"--font=NanumGothic", "ab"}, "", options);
  EXPECT_EQ(run_muntal({"--font=" + second, "ab"}, "", options).out, by_name.out);
  // The kind column starts at one display column on every line with a name.
  size_t korean = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("굴림체", 0) == 0) korean = i;
  }
  ASSERT_NE(korean, 0u) << r.out;
  auto kind_column = [](const std::string& line) {
    const size_t at =
        line.find("  bitmap") != std::string::npos ? line.find("  bitmap") : line.find("  outline");
    return display_columns(line.substr(0, at + 2));
  };
  EXPECT_EQ(kind_column(lines[korean]), kind_column(lines[1])) << r.out;
  EXPECT_EQ(kind_column(lines[nanum]), kind_column(lines[1])) << r.out;
  // Remembered: the same listing again; a font whose file changed is read
  // again (here no longer a font: its line goes).
  EXPECT_TRUE(exists(dir + "cache/muntal/folder-fonts"));
  EXPECT_EQ(run_muntal({"--list-fonts"}, "", options).out, r.out);
  std::ofstream(dir + "bitmaps/굴림체.bdf", std::ios::trunc) << "not a font\n";
  const std::string changed = run_muntal({"--list-fonts"}, "", options).out;
  EXPECT_EQ(changed.find("\n굴림체 "), std::string::npos) << changed;
}

// A gzipped font draws the same bytes, silently, whatever the cache of
// inflated fonts holds: nothing yet, the entry of the last run, a damaged
// entry, an entry of the font file before it changed, or no cache at all
// because its folder cannot be made.
TEST(Fonts, AGzippedFontDrawsTheSameWhateverItsCacheHolds) {
  REQUIRE_FONT_LIBRARIES();
  if (std::system("gzip --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no gzip";
  const std::string dir = testing::TempDir() + "inflated-" + std::to_string(::getpid()) + "/";
  const std::string font = dir + "fixture.bdf.gz";
  const std::string unicode = source_path("typeface/testdata/fixture8.bdf");
  const std::string ks = source_path("typeface/testdata/fixture8-ksc.bdf");
  ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "' && touch '" + dir +
                         "file' && gzip -c '" + unicode + "' > '" + font + "'")
                            .c_str()),
            0);
  const std::vector<std::string> words = {"han-geul AB"};
  auto drawn = [&](const std::string& file, const std::string& cache) {
    SpawnOptions options;
    options.environment = {"XDG_CACHE_HOME=" + cache};
    std::vector<std::string> args = {"--font=" + file};
    args.insert(args.end(), words.begin(), words.end());
    ProcessResult r = run_muntal(args, "", options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    return r.out;
  };
  const std::string expected = drawn(unicode, dir + "cache");
  ASSERT_NE(expected, "");
  const std::string entries = dir + "cache/muntal/inflated/";
  auto one_entry = [&] {
    return std::system(("test $(ls -A '" + entries + "' | wc -l) -eq 1").c_str()) == 0;
  };
  EXPECT_EQ(drawn(font, dir + "cache"), expected) << "no cache yet";
  EXPECT_TRUE(one_entry()) << "one entry written";
  EXPECT_EQ(drawn(font, dir + "cache"), expected) << "the entry of the last run";
  ASSERT_EQ(std::system(("for f in '" + entries +
                         "'*; do head -c 100 \"$f\" > \"$f.cut\" && mv "
                         "\"$f.cut\" \"$f\"; done")
                            .c_str()),
            0);
  EXPECT_EQ(drawn(font, dir + "cache"), expected) << "a damaged entry";
  EXPECT_EQ(drawn(font, dir + "cache"), expected) << "the entry written again";
  // The font file changed to another font: that font is drawn.
  const std::string other = drawn(ks, dir + "cache");
  ASSERT_NE(other, expected);
  ASSERT_EQ(std::system(("sleep 0.02 && gzip -c '" + ks + "' > '" + font + "'").c_str()), 0);
  EXPECT_EQ(drawn(font, dir + "cache"), other) << "an entry of the font before it changed";
  EXPECT_EQ(drawn(font, dir + "cache"), other) << "its entry written again";
  EXPECT_TRUE(one_entry());
  EXPECT_EQ(drawn(font, dir + "file"), other) << "a cache folder that cannot be made";
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(Fonts, SampleDrawsEachFontUnderItsLine) {
  REQUIRE_FONT_LIBRARIES();
  SpawnOptions options;
  options.environment = {"MUNTAL_FONT_PATH=" + source_path("typeface/testdata")};
  ProcessResult r = run_muntal({"--list-fonts", "--sample"}, "", options);
  ASSERT_EQ(r.status, 0) << r.err;
  // The classic font's block: 12 rows, its first syllable 한 as the classic
  // font draws it.
  size_t classic = r.out.find("\nclassic ");
  ASSERT_NE(classic, std::string::npos);
  std::vector<std::string> rows;
  // classic is the position of the line feed before the name, so the search starts one past it;
  // from classic itself it would find that same line feed and take the font's own line as the
  // first row.
  size_t at = r.out.find('\n', classic + 1) + 1;
  // 14 lines are the 12 rows of the block and the two empty lines after it.
  for (int i = 0; i < 14; ++i) {
    size_t end = r.out.find('\n', at);
    rows.push_back(r.out.substr(at, end - at));
    at = end + 1;
  }
  EXPECT_EQ(rows[0].substr(0, 12), "  @@@    @  ");
  // find_first_not_of gives npos for a row of spaces and for an empty one alike, so this holds
  // whether or not the bottom row is padded.
  EXPECT_EQ(rows[11].find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(rows[12], "");
  EXPECT_EQ(rows[13], "");
  // The test font's block is 8 rows: its "A" at the left of the second part.
  size_t fixture = r.out.find("\nfixture8 ");
  ASSERT_NE(fixture, std::string::npos);
  at = r.out.find('\n', fixture + 1) + 1;
  int block_rows = 0;
  // Counts up to the first empty line, so a row of the block without ink has to be written as
  // spaces to be counted.
  while (r.out[at] != '\n') {
    at = r.out.find('\n', at) + 1;
    ++block_rows;
  }
  EXPECT_EQ(block_rows, 8);
}

// The blocks of a banner: runs of non-empty lines.
std::vector<std::vector<std::string>> banner_blocks(const std::string& out) {
  std::vector<std::vector<std::string>> blocks;
  std::vector<std::string> block;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    std::string line = out.substr(at, end - at);
    at = end + 1;
    // Only a line with no characters ends a block; a row of spaces belongs to it. Testing block
    // first keeps several empty lines in a row from adding empty blocks.
    if (line.empty()) {
      if (!block.empty()) blocks.push_back(block);
      block.clear();
    } else {
      block.push_back(line);
    }
  }
  // Keeps the last block when no empty line follows it.
  if (!block.empty()) blocks.push_back(block);
  return blocks;
}

// The arguments hold Hangul in UTF-8, so the program is given a UTF-8 locale whatever the caller's
// is. LC_ALL is the variable to set because it overrides LANG and the other LC_ variables.
ProcessResult run_utf8(const std::vector<std::string>& args) {
  SpawnOptions options;
  options.environment = {"LC_ALL=C.UTF-8"};
  return run_muntal(args, "", options);
}

TEST(Fonts, AnOutlineFontAtItsSizeKeepsWordsWhole) {
  REQUIRE_FONT_LIBRARIES();
  REQUIRE_FILE(kNanumGothic);
  ProcessResult r = run_utf8({"--font=NanumGothic", "--size=24", "--latin", "한글 Seoul 2026"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto blocks = banner_blocks(r.out);
  ASSERT_GE(blocks.size(), 2u);
  for (const auto& block : blocks) {
    // The box of a 24-dot em: NanumGothic's ascender and descender (920 and
    // 230 of 1000 units) at 24 dots, 23 rows above the baseline and 6 below.
    EXPECT_EQ(block.size(), 29u);
    for (const std::string& row : block) {
      EXPECT_EQ(row.size(), block[0].size());
      EXPECT_LE(row.size(), 80u);
      EXPECT_EQ(row.find_first_not_of(" @"), std::string::npos);
    }
  }
  // The same family by its Korean name.
  EXPECT_EQ(run_utf8({"--font=나눔고딕", "--size=24", "--latin", "한글 Seoul 2026"}).out, r.out);
}

TEST(Fonts, AStyleIsPartOfTheName) {
  REQUIRE_FONT_LIBRARIES();
  REQUIRE_FILE("/usr/share/fonts/truetype/nanum/NanumMyeongjoBold.ttf");
  ProcessResult bold = run_utf8({"--font=NanumMyeongjo:bold", "한글"});
  ProcessResult regular = run_utf8({"--font=NanumMyeongjo", "한글"});
  ASSERT_EQ(bold.status, 0) << bold.err;
  ASSERT_EQ(regular.status, 0) << regular.err;
  // If the style after the colon were dropped, both runs would draw the regular font and the
  // outputs would be equal.
  EXPECT_NE(bold.out, regular.out);
}

TEST(Fonts, ABitmapFontDrawsWhatItLacksFromAFallback) {
  REQUIRE_FONT_LIBRARIES();
  REQUIRE_FILE(kGulim16);
  // 똠 is not among the 2350 syllables of KS X 1001, so not in Gulim 16.
  ProcessResult r = run_utf8({"--font=gulim16", "똠방각하"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto blocks = banner_blocks(r.out);
  ASSERT_EQ(blocks.size(), 1u) << r.out;
  // Gulim 16's box: its 16 rows, and the 2 more that some of its glyphs
  // reach below its descent.
  ASSERT_EQ(blocks[0].size(), 18u);
  // No plain text: every row only dots, and 똠's columns (before the first
  // blank column) hold ink.
  size_t first_blank = std::string::npos;
  for (size_t c = 0; c < blocks[0][0].size() && first_blank == std::string::npos; ++c) {
    bool blank = true;
    for (const std::string& row : blocks[0]) blank = blank && (c >= row.size() || row[c] == ' ');
    if (blank && c > 0) first_blank = c;
  }
  ASSERT_NE(first_blank, std::string::npos);
  EXPECT_GE(first_blank, 8u);
  for (const std::string& row : blocks[0]) {
    EXPECT_EQ(row.find_first_not_of(" @"), std::string::npos) << row;
  }
}

// The rows of a one-block banner without the columns that are blank in
// every row on either side: a glyph's dots, wherever the layout put them.
std::vector<std::string> ink_of(const std::string& out) {
  std::vector<std::string> rows;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line) && !line.empty();) rows.push_back(line);
  size_t left = std::string::npos, right = 0;
  for (const std::string& row : rows) {
    size_t first = row.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    left = std::min(left, first);
    right = std::max(right, row.find_last_not_of(' ') + 1);
  }
  for (std::string& row : rows) {
    row = left == std::string::npos ? "" : row.substr(std::min(left, row.size()), right - left);
    row.resize(right > left ? right - left : 0, ' ');
  }
  return rows;
}

TEST(Fonts, AKsEncodedBitmapFontDrawsTheSameSyllables) {
  REQUIRE_FONT_LIBRARIES();
  REQUIRE_FILE("/usr/share/fonts/X11/75dpi/gulim12.pcf.gz");
  // The classic font's syllables were made from Baekmuk Gulim 12, whose PCF
  // is in KS X 1001: each of 한글서울 has the same dots in both.
  for (const char* syllable : {"한", "글", "서", "울"}) {
    ProcessResult pcf = run_utf8({"--font=gulim12", syllable});
    ProcessResult classic = run_utf8({syllable});
    ASSERT_EQ(pcf.status, 0) << pcf.err;
    EXPECT_EQ(ink_of(pcf.out), ink_of(classic.out)) << syllable;
  }
}

TEST(Fonts, AJisEncodedBitmapFontDrawsTheSameSymbols) {
  REQUIRE_FONT_LIBRARIES();
  REQUIRE_FILE("/usr/share/fonts/X11/misc/shnmk12.pcf.gz");
  // The classic font's symbols, digits and Latin letters were made from
  // Shinonome Gothic 12, whose PCF is in JIS X 0208 (but for the few glyphs
  // the program writes down itself, such as "A" and "0").
  for (const char* symbol : {"b", "c", "z", "1", "9", "?", "&"}) {
    ProcessResult pcf = run_utf8({"--font=shnmk12", "--latin", symbol});
    ProcessResult classic = run_utf8({"--latin", symbol});
    ASSERT_EQ(pcf.status, 0) << pcf.err;
    EXPECT_EQ(ink_of(pcf.out), ink_of(classic.out)) << symbol;
  }
}

TEST(Fonts, UnifontAtHalfHeight) {
  REQUIRE_FONT_LIBRARIES();
  REQUIRE_FILE(kUnifont);
  ProcessResult r = run_utf8({"--font=unifont", "--half", "안녕"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto blocks = banner_blocks(r.out);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].size(), 8u);  // 16 rows of dots, two to a row
  // These bytes are U+2588, the full block, in UTF-8: half height is drawn with block characters
  // instead of "@".
  EXPECT_NE(r.out.find("\xE2\x96\x88"), std::string::npos);
}

TEST(Fonts, LinesDrawnInParallelGiveTheSameBytes) {
  REQUIRE_FONT_LIBRARIES();
  REQUIRE_FILE(kNanumGothic);
  std::string input;
  for (int i = 0; i < 60; ++i) {
    // The number makes each of these lines different, so lines written out of order change the
    // bytes. The tab and the run of spaces in the lines added at 0, 7, 14 and so on up to 56 put
    // uneven blanks into the comparison.
    input += "han-geul seoul " + std::to_string(i) + " annyeong-haseyo\n";
    if (i % 7 == 0) input += "\tkim chi   jji-gae\n";
  }
  const std::vector<std::string> args = {"--font=NanumGothic", "--size=14", "-w", "60"};
  SpawnOptions parallel;
  // A threshold of 0 has lines drawn in parallel from the start; the other run leaves the variable
  // alone.
  parallel.environment = {"MUNTAL_PARALLEL_AFTER=0"};
  ProcessResult in_turn = run_muntal(args, input);
  ProcessResult at_once = run_muntal(args, input, parallel);
  ASSERT_EQ(in_turn.status, 0) << in_turn.err;
  EXPECT_EQ(at_once.status, 0);
  EXPECT_EQ(at_once.out, in_turn.out);
  // Equal outputs would prove little if both were empty or cut short, so the banner has to be
  // larger than its input.
  EXPECT_GT(in_turn.out.size(), input.size());
}

// Fonts whose names were made to drive a terminal: a family name (the test
// font's FAMILY_NAME) and a file name in MUNTAL_FONT_PATH holding ESC, BEL,
// an OSC sequence, the C1 control U+009B, a raw byte 0x9B and U+202E. A
// fontconfig of their own finds the family, taken for an outline font so
// that the listing names it as it names fontconfig's fonts.
class HostileFontNames : public ::testing::Test {
 protected:
  static constexpr const char* kFamily =
      "Evil\x1b]0;pwned\x07\xC2\x9B"
      "2J\xE2\x80\xAEX\x9B";
  static constexpr const char* kFamilyShown =
      "Evil\\033]0;pwned\\007\\302\\2332J\\342\\200\\256X\\233";
  static constexpr const char* kStem = "file\x1b[31m\xC2\x9B\xE2\x80\xAE\x9B";
  static constexpr const char* kStemShown = "file\\033[31m\\302\\233\\342\\200\\256\\233";

  void SetUp() override {
    if (!font_libraries_built_in()) GTEST_SKIP() << "built without FreeType and fontconfig";
    dir_ = testing::TempDir() + "hostile-font-names-" + std::to_string(::getpid());
    const std::string fonts = dir_ + "/fonts";
    ::mkdir(dir_.c_str(), 0700);
    ::mkdir(fonts.c_str(), 0700);
    std::ifstream in(source_path("typeface/testdata/fixture8.bdf"));
    std::stringstream whole;
    whole << in.rdbuf();
    std::string bdf = whole.str();
    std::ofstream(fonts + "/" + kStem + ".bdf") << bdf;
    const std::string family = "FAMILY_NAME \"Fixture\"";
    bdf.replace(bdf.find(family), family.size(), std::string("FAMILY_NAME \"") + kFamily + "\"");
    std::ofstream(fonts + "/family.bdf") << bdf;
    std::ofstream(dir_ + "/fonts.conf")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        << "<dir>" << fonts << "</dir>\n<cachedir>" << dir_ << "/cache</cachedir>\n"
        << "<match target=\"scan\"><edit name=\"outline\" mode=\"assign\"><bool>true</bool>"
           "</edit></match>\n</fontconfig>\n";
    options_.environment = {"FONTCONFIG_FILE=" + dir_ + "/fonts.conf", "MUNTAL_FONT_PATH=" + fonts};
  }

  std::string dir_;
  SpawnOptions options_;
};

// Whether `text` holds anything a terminal obeys: a C0 control but the line
// feed and the tab, DEL, a byte 0x80-0x9F outside a UTF-8 character, U+009B
// or U+202E.
bool drives_a_terminal(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F || (b >= 0x80 && b <= 0x9F)) return true;
    if (text.compare(i, 2, "\xC2\x9B") == 0 || text.compare(i, 3, "\xE2\x80\xAE") == 0) return true;
    if (b == 0xE2 || b == 0xC2) i += b == 0xE2 ? 2 : 1;  // the fixture's other characters
  }
  return false;
}

TEST_F(HostileFontNames, TheListingAtATerminalEscapesThem) {
  SpawnOptions terminal = options_;
  terminal.stdout_mode = StdoutMode::kTerminal;
  terminal.terminal_columns = 200;
  ProcessResult r = run_muntal({"--list-fonts"}, "", terminal);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(drives_a_terminal(r.out)) << r.out;
  EXPECT_NE(r.out.find(std::string("\n") + kFamilyShown + " "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(std::string("/fonts/") + kStemShown + ".bdf\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(std::string("\n") + kStemShown + " "), std::string::npos) << r.out;
}

TEST_F(HostileFontNames, TheListingIntoAPipeKeepsTheirBytes) {
  ProcessResult r = run_muntal({"--list-fonts"}, "", options_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(std::string("\n") + kFamily + " "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(std::string("/fonts/") + kStem + ".bdf\n"), std::string::npos) << r.out;
}

TEST_F(HostileFontNames, TheClosestNamesOfAMessageAreEscaped) {
  struct Case {
    const char* typed;
    std::string closest;
  } cases[] = {
      {"Evil", kFamilyShown},
      {"file", kStemShown},
  };
  // Into a pipe too: a message is read at a terminal wherever it goes.
  for (const Case& c : cases) {
    ProcessResult r = run_muntal({std::string("--font=") + c.typed, "x"}, "", options_);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(drives_a_terminal(r.err)) << r.err;
    EXPECT_NE(r.err.find("the closest: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.closest), std::string::npos) << r.err;
  }
}

// Runs without the font libraries too, since the classic font is built in. 12 is the one size that
// font has, so naming it must change nothing.
TEST(Fonts, TheClassicFontByNameIsTheDefault) {
  ProcessResult named = run_utf8({"--font=classic", "--size=12", "한글 abc"});
  ProcessResult plain = run_utf8({"한글 abc"});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, plain.out);
}

// Vertical setting in an installed font: the glyphs stacked one by one in a
// column as wide as the font is tall, Hangul upright, Latin letters turned
// (a turned letter takes its advance in rows, fewer than upright).
TEST(Fonts, VerticalSettingStacksTheGlyphsOfAnInstalledFont) {
  REQUIRE_FONT_LIBRARIES();
  REQUIRE_FILE(kNanumGothic);
  auto rows_of = [](const std::vector<std::string>& args) {
    std::vector<std::string> full = {"-i", "LC_ALL=C.UTF-8", muntal_binary(),
                                     std::string("--font=") + kNanumGothic, "--size=16"};
    full.insert(full.end(), args.begin(), args.end());
    const ProcessResult r = run_process("/usr/bin/env", full, "");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> rows;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  };
  const size_t height = rows_of({"\xED\x95\x9C"}).size();  // 한 across
  ASSERT_GT(height, 10u);
  const std::vector<std::string> column = rows_of({"--vertical", "\xED\x95\x9C\xEA\xB8\x80"});
  // Two glyphs and the gap between two syllables.
  EXPECT_EQ(column.size(), 2 * height + 1);
  for (const std::string& row : column) EXPECT_EQ(row.size(), height);
  const std::vector<std::string> turned = rows_of({"--latin", "--vertical", "AB"});
  const std::vector<std::string> upright = rows_of({"--latin", "--vertical=upright", "AB"});
  EXPECT_GE(upright.size(), 2 * height);
  EXPECT_LT(turned.size(), upright.size());
  EXPECT_GT(turned.size(), height / 2);
  for (const std::string& row : turned) EXPECT_EQ(row.size(), height);
}

}  // namespace
}  // namespace muntal
