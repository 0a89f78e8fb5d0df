// FIGlet fonts on the command line: Hangul from the classic font beside a
// FIGlet font on one baseline, a damaged font as one message, the fonts
// listed, figlet's -I codes and toilet's -F and -E, every form drawing a
// FIGlet font, and a FIGlet font written again as itself.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "banner/testing/format_decode.h"
#include "tests/spawn.h"
#include "typeface/font_libraries.h"

namespace muntal {
namespace {

constexpr const char* kSlant = "/usr/share/figlet/slant.flf";
constexpr const char* kFiglet = "/usr/bin/figlet";

#define REQUIRE_FILE(path) \
  if (access(path, R_OK) != 0) GTEST_SKIP() << path << " is missing (install its Debian package)"

ProcessResult run(const std::vector<std::string>& args, const std::string& input = "") {
  SpawnOptions options;
  options.environment = {"LC_ALL=C.UTF-8", "FIGLET_FONTDIR"};
  return run_muntal(args, input, options);
}

std::vector<std::string> rows_of(const std::string& text) {
  std::vector<std::string> rows;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    rows.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return rows;
}

std::string right_trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A scratch folder with a font file in it, removed at the end.
struct Scratch {
  std::string dir;
  Scratch() {
    char name[] = "/tmp/muntal-figlet-XXXXXX";
    dir = mkdtemp(name);
  }
  ~Scratch() {
    std::string command = "rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0) std::perror("rm");
  }
  std::string write(const std::string& file, const std::string& bytes) const {
    std::string path = dir + "/" + file;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

// A small font of height 2: every required character "ab"/"cd".
std::string tiny_font() {
  std::string font = "flf2a$ 2 2 4 0 0\n";
  for (int i = 0; i < 102; ++i) font += i == 0 ? "$$@\n$$@@\n" : "ab@\ncd@@\n";
  return font;
}

TEST(FigletCli, HangulFromTheClassicFontOnTheFigletBaselineCentred) {
  REQUIRE_FILE(kSlant);
  // slant is 6 rows standing on its fifth; the classic glyphs are 12 rows
  // standing on their last: the line is 13 rows, Hello in the last six.
  ProcessResult hangul = run({"한글"});
  ProcessResult left = run({"-f", "slant", "-w", "200", "Hello 한글"});
  ProcessResult centred = run({"-f", "slant", "-c", "Hello 한글"});
  ASSERT_EQ(left.status, 0) << left.err;
  ASSERT_EQ(centred.status, 0) << centred.err;
  std::vector<std::string> classic = rows_of(hangul.out);
  classic.resize(12);
  std::vector<std::string> rows = rows_of(left.out);
  ASSERT_EQ(rows.size(), 13u) << left.out;
  // Hello and the blank as slant draws them alone (figlet's own output, when
  // figlet is there), then the classic rows.
  if (access(kFiglet, X_OK) == 0) {
    SpawnOptions options;
    options.environment = {"LC_ALL=C.UTF-8"};
    ProcessResult hello = run_process(kFiglet, {"-f", "slant", "-w", "200", "Hello "}, "", options);
    std::vector<std::string> latin = rows_of(hello.out);
    ASSERT_EQ(latin.size(), 6u);
    const size_t width = latin[0].size();
    for (size_t r = 0; r < 13; ++r) {
      std::string want = r >= 7 ? latin[r - 7] : std::string(width, ' ');
      if (r < 12) want += classic[r];
      EXPECT_EQ(right_trimmed(rows[r]), right_trimmed(want)) << "row " << r;
    }
  }
  // In the C locale too: text for a FIGlet font is read as UTF-8 unless an
  // option chose the classic Shift JIS reading.
  SpawnOptions c_locale;
  c_locale.environment = {"LC_ALL=C", "FIGLET_FONTDIR"};
  EXPECT_EQ(run_muntal({"-f", "slant", "-w", "200", "Hello 한글"}, "", c_locale).out, left.out);
  // Centred as figlet centres a row: (80 - 1 - length) / 2 blanks, rounded up.
  std::vector<std::string> centred_rows = rows_of(centred.out);
  ASSERT_EQ(centred_rows.size(), 13u);
  for (size_t r = 0; r < 13; ++r) {
    const size_t length = rows[r].size();
    std::string pad((80 - length) / 2, ' ');
    EXPECT_EQ(centred_rows[r], pad + rows[r]) << "row " << r;
  }
}

TEST(FigletCli, ADamagedFontIsOneMessageAndStatusOne) {
  Scratch scratch;
  const struct Case {
    const char* bytes;
    const char* problem;
  } cases[] = {
      {"flf2a$ 0 1 4 0 0\n", "its height 0 is not 1 to"},
      {"flf2a$ 2 1 4 0 0\nab@\n", "the file ends inside a FIGcharacter"},
      {"PK\3\4 not really a zip archive, though it begins as one", "zip"},
  };
  for (const Case& c : cases) {
    std::string path = scratch.write("damaged.flf", c.bytes);
    ProcessResult r = run({"--font=" + path, "hi"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("muntal: cannot read the FIGlet font '" + path + "' (" + path + "): ", 0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

TEST(FigletCli, FontsByNameInTheirFoldersAndListed) {
  Scratch scratch;
  scratch.write("tiny.flf", tiny_font());
  ProcessResult drawn = run({"-d", scratch.dir, "-f", "tiny", "--latin", "b"});
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_EQ(drawn.out, "ab\ncd\n");
  SpawnOptions options;
  options.environment = {"LC_ALL=C.UTF-8", "FIGLET_FONTDIR=" + scratch.dir};
  ProcessResult by_variable = run_muntal({"--font=tiny", "b"}, "", options);
  EXPECT_EQ(by_variable.out, "ab\ncd\n") << by_variable.err;
  {
    // The folders in their order: -d, $FIGLET_FONTDIR, then figlet's own
    // and $MUNTAL_FONT_PATH, where a font of another name is found last.
    Scratch other;
    std::string font = "flf2a$ 2 2 4 0 0\n";
    for (int i = 0; i < 102; ++i) font += i == 0 ? "$$@\n$$@@\n" : "xy@\nzw@@\n";
    other.write("tiny.flf", font);
    other.write("other-tiny.flf", font);
    EXPECT_EQ(run_muntal({"-d", other.dir, "--font=tiny", "b"}, "", options).out, "xy\nzw\n");
    SpawnOptions path_only;
    path_only.environment = {"LC_ALL=C.UTF-8", "FIGLET_FONTDIR=" + scratch.dir,
                             "MUNTAL_FONT_PATH=" + other.dir};
    EXPECT_EQ(run_muntal({"--font=tiny", "b"}, "", path_only).out, "ab\ncd\n");
    ProcessResult last = run_muntal({"--font=other-tiny", "b"}, "", path_only);
    EXPECT_EQ(last.out, "xy\nzw\n") << last.err;
  }
  ProcessResult listed = run_muntal({"--list-fonts"}, "", options);
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.out.find("tiny "), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("figlet 2 "), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find(scratch.dir + "/tiny.flf"), std::string::npos);
  if (access(kSlant, R_OK) == 0) {
    EXPECT_NE(listed.out.find("figlet 6 "), std::string::npos) << listed.out;
  }
  // --sample draws 한글 Aa in each, Aa in the FIGlet font itself.
  ProcessResult samples = run_muntal({"--list-fonts", "--sample"}, "", options);
  const size_t line = samples.out.find(scratch.dir + "/tiny.flf\n");
  ASSERT_NE(line, std::string::npos);
  EXPECT_NE(samples.out.find("abab", line), std::string::npos) << samples.out.substr(line, 400);
  // A FIFO named as a FIGlet font is never opened (it would wait for a
  // writer for ever): it is left out of the listing and not taken by name.
  const std::string fifo = scratch.dir + "/fifo.flf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ProcessResult around =
      run_process("/usr/bin/timeout", {"10", muntal_binary(), "--list-fonts"}, "", options);
  EXPECT_EQ(around.status, 0);
  EXPECT_EQ(around.out.find("fifo.flf"), std::string::npos);
  ProcessResult by_path =
      run_process("/usr/bin/timeout", {"10", muntal_binary(), "--font=" + fifo, "x"}, "", options);
  EXPECT_EQ(by_path.status, 1) << by_path.err;
  // A name that leads to no FIGlet font is an installed font's name (which a
  // build without the font libraries refuses for that reason).
  ProcessResult unknown = run({"-f", "no-such-font-anywhere", "x"});
  EXPECT_EQ(unknown.status, 1);
  if (font_libraries_built_in()) {
    EXPECT_NE(unknown.err.find("no font named 'no-such-font-anywhere'"), std::string::npos)
        << unknown.err;
  }
}

TEST(FigletCli, FigletsInfoCodesAndToiletsLists) {
  const struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{"-I", "4", "-w", "100"}, 0, "100\n"},
      {{"-w", "100", "-I4"}, 0, "100\n"},
      {{"-f", "slant", "-I", "3"}, 0, "slant\n"},
      {{"-I", "3"}, 0, "classic\n"},
      {{"-d", "/some/fonts", "-I", "2"}, 0, "/some/fonts\n"},
      {{"-I", "2"}, 0, "/usr/share/figlet\n"},
      {{"-I", "5"}, 0, "flf2 tlf2\n"},
      {{"-I", "6"}, 1, ""},
      {{"-F", "list"}, 0, "Available filters:\n\"gay\": rainbow colours (--color=rainbow)\n"},
      {{"-F", "metal"}, 1, ""},
      {{"-E", "nope"}, 1, ""},
      {{"-m", "64"}, 1, ""},
      {{"-m", "x"}, 1, ""},
      {{"-C", "8859-2"}, 1, ""},
  };
  for (const Case& c : cases) {
    ProcessResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args[1];
    if (c.status != 0) {
      EXPECT_EQ(r.err.rfind("muntal: invalid value '", 0), 0u) << r.err;
    }
  }
  // figlet's -C utf8 is the UTF-8 reading, in the C locale too.
  SpawnOptions c_locale;
  c_locale.environment = {"LC_ALL=C"};
  ProcessResult utf8 = run_muntal({"-C", "utf8", "한글"}, "", c_locale);
  EXPECT_EQ(utf8.status, 0) << utf8.err;
  EXPECT_EQ(utf8.out, run_muntal({"--encoding=utf8", "한글"}, "", c_locale).out);
  EXPECT_NE(utf8.out, run_muntal({"한글"}, "", c_locale).out);
  ProcessResult version = run({"-v"});
  EXPECT_EQ(version.out, run({"--version"}).out);
  ProcessResult forms = run({"-E", "list"});
  EXPECT_NE(forms.out.find("\"svg\": --format=svg"), std::string::npos) << forms.out;
  // The classic keywords are what they were: one letter more is no figlet option.
  EXPECT_EQ(run({"-kw", "han"}).status, 0);
  ProcessResult classic_unknown = run({"-cx", "han"});
  EXPECT_EQ(classic_unknown.status, 1);
  EXPECT_EQ(classic_unknown.err, "unknown or illegal option \"cx\"\n");
}

TEST(FigletCli, WhatNeitherFontHasIsTheMissingCharacter) {
  Scratch scratch;
  // Character 0 is figlet's missing character; without it nothing is drawn.
  std::string with_zero = scratch.write("zero.flf", tiny_font() + "0\n??@\n??@@\n");
  std::string without = scratch.write("tiny.flf", tiny_font());
  EXPECT_EQ(run({"--font=" + with_zero, "\U0001F600"}).out, "??\n??\n");
  EXPECT_EQ(run({"--font=" + without, "\U0001F600b"}).out, "ab\ncd\n");
  // ASCII letters are Latin for a FIGlet font, YM-Roman with --ym-roman:
  // then "han" is the syllable, from the classic font.
  EXPECT_EQ(run({"--font=" + without, "han"}).out, "ababab\ncdcdcd\n");
  std::vector<std::string> classic = rows_of(run({"han"}).out);
  std::vector<std::string> ym = rows_of(run({"--font=" + without, "--ym-roman", "han"}).out);
  classic.resize(12);
  ym.resize(12);
  EXPECT_EQ(ym, classic);
  // A fallback font of the machine instead of the classic one.
  const char* nanum = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
  if (font_libraries_built_in() && access(nanum, R_OK) == 0) {
    ProcessResult r = run({"--font=" + without, std::string("--fallback-font=") + nanum, "b한"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(rows_of(r.out).size(), 2u);
    EXPECT_NE(r.out, run({"--font=" + without, "b한"}).out);
  }
  ProcessResult missing = run({"--font=" + without, "--fallback-font=NoSuchFontAtAll", "b"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("'NoSuchFontAtAll'"), std::string::npos) << missing.err;
}

TEST(FigletCli, EveryFormDrawsAFigletFont) {
  Scratch scratch;
  std::string path = scratch.write("tiny.flf", tiny_font());
  for (const char* form : {"text", "half", "ansi", "html", "svg", "braille", "quadrant"}) {
    ProcessResult r = run({"--latin", "--font=" + path, std::string("--format=") + form, "bb 한"});
    EXPECT_EQ(r.status, 0) << form << ": " << r.err;
    EXPECT_FALSE(r.out.empty()) << form;
  }
  ProcessResult svg = run({"--latin", "--font=" + path, "--format=svg", "b"});
  EXPECT_NE(svg.out.find("<svg"), std::string::npos);
  EXPECT_NE(svg.out.find("</svg>"), std::string::npos);
  // Each sub-character that is not blank is a dot: "ab" over "cd" is a
  // 2x2 block, the top half of one braille cell.
  ProcessResult braille = run({"--latin", "--font=" + path, "--format=braille", "b"});
  EXPECT_EQ(braille.out.rfind("\u281b\n", 0), 0u) << braille.out;
}

// The dots of a text drawing: each sub-character that is not a blank an
// "@", trailing blanks and trailing empty rows dropped.
std::vector<std::string> dots_of(const std::vector<std::string>& rows) {
  std::vector<std::string> dots;
  for (const std::string& row : rows) {
    std::string d;
    // One dot per character: a UTF-8 character's continuation bytes are not dots.
    for (char c : row) {
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) d += c == ' ' ? ' ' : '@';
    }
    dots.push_back(right_trimmed(d));
  }
  while (!dots.empty() && dots.back().empty()) dots.pop_back();
  return dots;
}

// The effects work on a FIGlet font's dots in the forms of dots; its text
// form, which writes the font's characters, and vertical setting, which
// figlet's rules do not set, are refused with a message.
TEST(FigletCli, EffectsOnAFigletFontsDots) {
  Scratch scratch;
  std::string path = scratch.write("tiny.flf", tiny_font());
  // "b" is 2x2 dots; a frame one dot out round it is 6x6: three rows of
  // three quadrant cells.
  ProcessResult framed =
      run({"--latin", "--font=" + path, "--format=quadrant", "--border", "--padding=1", "b"});
  ASSERT_EQ(framed.status, 0) << framed.err;
  const std::vector<std::string> plain =
      rows_of(run({"--latin", "--font=" + path, "--format=quadrant", "b"}).out);
  const std::vector<std::string> rows = rows_of(framed.out);
  ASSERT_GE(rows.size(), 3u);
  // Quadrants of 2x2: the frame's corners and sides, the block inside.
  EXPECT_EQ(rows[0], "\u259b\u2580\u259c") << framed.out;
  EXPECT_EQ(rows[1], "\u258c\u2588\u2590") << framed.out;
  EXPECT_EQ(rows[2], "\u2599\u2584\u259f") << framed.out;
  EXPECT_NE(plain, rows);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--border"}, std::vector<std::string>{"--vertical"},
        std::vector<std::string>{"--vertical", "--format=svg"}}) {
    std::vector<std::string> full = {"--latin", "--font=" + path};
    full.insert(full.end(), args.begin(), args.end());
    full.push_back("b");
    ProcessResult refused = run(full);
    EXPECT_EQ(refused.status, 1) << args[0];
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find(args[0] == "--border" ? "the effects work on dots"
                                                     : "options '--vertical' and '--font="),
              std::string::npos)
        << refused.err;
  }
}

TEST(FigletCli, TheDotFormsSeeTheSubCharactersOfDebiansFontsAsDots) {
  // A FIGlet font (big, slant, banner) and a TOIlet one (future, whose
  // sub-characters are box drawings): the svg, ansi and html forms read back
  // have a dot where the text form has a sub-character.
  int drawn = 0;
  for (const char* font : {"big", "slant", "banner", "future"}) {
    const std::string file = std::string("/usr/share/figlet/") + font +
                             (std::string(font) == "future" ? ".tlf" : ".flf");
    if (access(file.c_str(), R_OK) != 0) continue;
    ++drawn;
    const std::vector<std::string> base = {"--latin", "-f", font, "-c", "-w", "60", "Hi, you!"};
    auto with = [&](const char* option) {
      std::vector<std::string> args = base;
      args.emplace_back(option);
      ProcessResult r = run(args);
      EXPECT_EQ(r.status, 0) << font << " " << option << ": " << r.err;
      return r.out;
    };
    const std::vector<std::string> want = dots_of(rows_of(with("--format=text")));
    ASSERT_FALSE(want.empty()) << font;
    EXPECT_EQ(dots_of(svg_picture(with("--format=svg"), '@')), want) << font << " svg";
    EXPECT_EQ(dots_of(rows_of(strip_ansi(with("--color=red")))), want) << font << " ansi";
    EXPECT_EQ(dots_of(rows_of(html_to_text(with("--format=html")))), want) << font << " html";
  }
  if (drawn == 0) GTEST_SKIP() << "no font of Debian's figlet and toilet packages";
}

TEST(FigletCli, AFigletFontWrittenAgainIsItself) {
  REQUIRE_FILE(kSlant);
  if (access(kFiglet, X_OK) != 0) GTEST_SKIP() << kFiglet << " is missing (Debian package figlet)";
  Scratch scratch;
  ProcessResult exported = run({"-f", "slant", "--export-font=flf"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  std::string path = scratch.write("again.flf", exported.out);
  SpawnOptions options;
  options.environment = {"LC_ALL=C"};
  const std::string text = "Hello, World! /\\_|{}()<>";
  ProcessResult want = run_process(kFiglet, {"-f", "slant", text}, "", options);
  ProcessResult got = run_process(kFiglet, {"-f", path, text}, "", options);
  EXPECT_EQ(got.out, want.out);
  // A one-byte form takes only a one-byte ink.
  ProcessResult wide = run({"--ink=\u2588", "--export-font=flf"});
  EXPECT_EQ(wide.status, 1);
  EXPECT_NE(wide.err.find("use --export-font=tlf"), std::string::npos) << wide.err;
  ProcessResult tlf = run({"--ink=\u2588", "--export-font=tlf", "--export-chars=U+D55C"});
  EXPECT_EQ(tlf.status, 0) << tlf.err;
  EXPECT_EQ(tlf.out.rfind("tlf2a$ 12 12 15 0 ", 0), 0u) << tlf.out.substr(0, 40);
  EXPECT_NE(tlf.out.find("Kim Jeong-Hwan"), std::string::npos);  // Baekmuk's notice
  ProcessResult ranges = run({"--export-font=flf", "--export-chars=Z-A"});
  EXPECT_EQ(ranges.status, 1);
}

}  // namespace
}  // namespace muntal
