// figlet itself is the oracle for its fonts: for every FIGlet font of
// Debian's figlet and toilet packages (in /usr/share/figlet), a table of
// texts drawn by `muntal --latin --font=F` equals `figlet -f F` byte for
// byte, at two widths, in each alignment, each layout, each direction and in
// paragraph mode, from standard input and as words; and for the
// TOIlet fonts `toilet -f F`, in the layouts where toilet sets type as figlet
// does. Skips, saying so, where figlet, toilet or the fonts are missing.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/spawn.h"

namespace muntal {
namespace {

constexpr const char* kFontFolder = "/usr/share/figlet";
constexpr const char* kFiglet = "/usr/bin/figlet";
constexpr const char* kToilet = "/usr/bin/toilet";

// One text a line: a pangram, runs of punctuation that smush, the
// characters of the hierarchy and pair rules, blanks, and lines long enough
// to break at 40 and at 80 columns.
const char* const kTexts[] = {
    "The quick brown fox jumps over the lazy dog",
    "Hello, World!",
    "/\\_|{}()<>",
    "--==**++##@@!!??..,,::;;''\"\"``~~^^",
    "__||__//\\\\(())<<>>{{}}",
    "Sphinx of black quartz, judge my vow. Pack my box with five dozen liquor jugs!",
    "a b  c   d    e",
    "Wide---->>>>====<<<<----",
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
    "0123456789 $%&*+",
    "",
    "MiXeD CaSe 42",
    "  an indented line, which paragraph mode keeps apart",
    "",
    "",
};

// Short texts that fit in one line, for toilet, which breaks lines otherwise
// than figlet (between any two characters, each row padded to the widest).
const char* const kShortTexts[] = {
    "Hello, World!", "/\\_|{}()<>", "--==**++##@@!!??..,,::;;", "a b  c   d", "The quick brown",
};

std::vector<std::string> fonts_with(const char* extension) {
  std::vector<std::string> names;
  DIR* dir = opendir(kFontFolder);
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    std::string file = entry->d_name;
    if (file.size() > 4 && file.compare(file.size() - 4, 4, extension) == 0) {
      names.push_back(file.substr(0, file.size() - 4));
    }
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string joined(const char* const* texts, size_t count) {
  std::string input;
  for (size_t i = 0; i < count; ++i) input += std::string(texts[i]) + "\n";
  return input;
}

// Both programs in the same environment; muntal reads the text as UTF-8.
ProcessResult run(const std::string& program, const std::vector<std::string>& args,
                  const std::string& input) {
  SpawnOptions options;
  options.environment = {"LC_ALL=C.UTF-8", "FIGLET_FONTDIR"};
  return run_process(program, args, input, options);
}

class FigletTable : public testing::TestWithParam<std::string> {};

TEST_P(FigletTable, MuntalDrawsAsFigletDoes) {
  if (access(kFiglet, X_OK) != 0) GTEST_SKIP() << kFiglet << " is missing (Debian package figlet)";
  const std::string& font = GetParam();
  const std::string input = joined(kTexts, std::size(kTexts));
  struct Setting {
    const char* width;
    const char* align;   // figlet's and muntal's letter for it, or ""
    const char* layout;  // the same for the layout
  };
  std::vector<Setting> settings;
  for (const char* width : {"40", "80"}) {
    for (const char* align : {"", "-c", "-r", "-l"}) settings.push_back({width, align, ""});
  }
  for (const char* layout : {"-k", "-W", "-S", "-o", "-s"}) {
    settings.push_back({"80", "", layout});
    settings.push_back({"40", "-c", layout});
  }
  // figlet's layout modes: rules of its choosing, and -m-1 for -W.
  for (const char* mode : {"-m3", "-m24", "-m-1"}) settings.push_back({"80", "", mode});
  settings.push_back({"80", "-R", "-X"});  // the font's direction again
  // The direction and paragraph mode, on the same texts.
  for (const char* other : {"-R", "-L", "-x", "-p", "-n"}) settings.push_back({"80", "", other});
  settings.push_back({"40", "-c", "-R"});
  for (const Setting& s : settings) {
    std::vector<std::string> args = {"-f", font, "-w", s.width};
    if (*s.align) args.emplace_back(s.align);
    if (*s.layout) args.emplace_back(s.layout);
    ProcessResult want = run(kFiglet, args, input);
    ASSERT_EQ(want.status, 0) << want.err;
    std::vector<std::string> ours = {"--latin"};
    ours.insert(ours.end(), args.begin(), args.end());
    ProcessResult got = run(muntal_binary(), ours, input);
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.err, "");
    EXPECT_TRUE(got.out == want.out) << "muntal --latin -f " << font << " -w " << s.width << " "
                                     << s.align << " " << s.layout << "\n--- figlet\n"
                                     << want.out << "--- muntal\n"
                                     << got.out;
  }
}

// Words on the command line, joined as figlet joins them (a blank between
// two, a line end after an empty one), in paragraph mode too; and in --latin
// the markers of YM-Roman, which figlet draws: "]" turns YM-Roman reading on
// and "[" off, "[" is drawn where the reading is off already.
TEST_P(FigletTable, WordsAndMarkers) {
  if (access(kFiglet, X_OK) != 0) GTEST_SKIP() << kFiglet << " is missing (Debian package figlet)";
  const std::string& font = GetParam();
  const std::vector<std::vector<std::string>> cases = {
      {"Hello,", "", "World!", ""},
      {"", "a", "", "", "b c"},
  };
  for (const std::vector<std::string>& words : cases) {
    for (const char* mode : {"-n", "-p"}) {
      std::vector<std::string> args = {"-f", font, "-c", mode};
      args.insert(args.end(), words.begin(), words.end());
      ProcessResult want = run(kFiglet, args, "");
      std::vector<std::string> ours = {"--latin"};
      ours.insert(ours.end(), args.begin(), args.end());
      ProcessResult got = run(muntal_binary(), ours, "");
      ASSERT_EQ(got.status, 0) << got.err;
      EXPECT_TRUE(got.out == want.out)
          << font << " " << mode << " " << testing::PrintToString(words) << "\n--- figlet\n"
          << want.out << "--- muntal\n"
          << got.out;
    }
  }
  ProcessResult want = run(kFiglet, {"-f", font}, "{[<x>}\nabcd\n");
  ProcessResult got = run(muntal_binary(), {"--latin", "-f", font}, "{[<x>]}[\nab]c[d\n");
  EXPECT_TRUE(got.out == want.out) << font << "\n--- figlet\n"
                                   << want.out << "--- muntal\n"
                                   << got.out;
}

INSTANTIATE_TEST_SUITE_P(DebianFonts, FigletTable, testing::ValuesIn(fonts_with(".flf")),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FigletTable);

class ToiletTable : public testing::TestWithParam<std::string> {};

TEST_P(ToiletTable, MuntalDrawsAsToiletDoes) {
  if (access(kToilet, X_OK) != 0) GTEST_SKIP() << kToilet << " is missing (Debian package toilet)";
  const std::string& font = GetParam();
  // toilet smushes otherwise than figlet (-S without the font's rules is full
  // width, -o overlaps its own way) and fits full-width sub-characters as if
  // they were two columns: those layouts are figlet's, not compared here.
  std::vector<std::string> layouts = {"", "-W"};
  if (font != "wideterm") layouts.emplace_back("-k");
  for (const char* text : kShortTexts) {
    for (const std::string& layout : layouts) {
      std::vector<std::string> args = {"-f", font, "-w", "256"};
      if (!layout.empty()) args.push_back(layout);
      args.emplace_back("--");
      args.emplace_back(text);
      ProcessResult want = run(kToilet, args, "");
      ASSERT_EQ(want.status, 0) << want.err;
      std::vector<std::string> ours = {"--latin"};
      ours.insert(ours.end(), args.begin(), args.end());
      ProcessResult got = run(muntal_binary(), ours, "");
      ASSERT_EQ(got.status, 0) << got.err;
      EXPECT_TRUE(got.out == want.out)
          << "muntal --latin -f " << font << " " << layout << " '" << text << "'\n--- toilet\n"
          << want.out << "--- muntal\n"
          << got.out;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DebianFonts, ToiletTable, testing::ValuesIn(fonts_with(".tlf")),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ToiletTable);

}  // namespace
}  // namespace muntal
