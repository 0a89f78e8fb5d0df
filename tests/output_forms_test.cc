// End-to-end tests of the output forms: the long options in both spellings,
// bad values refused before anything is drawn, the SVG checked by xmllint and
// drawn by rsvg-convert when those tools are installed, and every form read
// back into the text form of the same input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "banner/output_form.h"
#include "banner/testing/format_decode.h"
#include "tests/spawn.h"

namespace muntal {
namespace {

// The markup characters in the first line have to survive escaping and decoding in the HTML and
// SVG comparisons. The option line stands between two lines of text, so a form has to take a
// change of options in the middle of the input.
const char kInput[] = "han-geul <&\"> *k [ABC] x\n//banw=40\nhangeul hangeul\n";

ProcessResult run_c(std::vector<std::string> args, const std::string& input = kInput) {
  // Inserting at the front adds the words in reverse: the command ends up as env -i LC_ALL=C, then
  // the program and its arguments. With -i the environment starts empty, so no variable of the
  // caller's shell can change what is drawn.
  args.insert(args.begin(), "LC_ALL=C");
  args.insert(args.begin(), "-i");
  return run_process("/usr/bin/env", {args.begin(), args.end()}, input);
}

ProcessResult muntal_c(const std::vector<std::string>& args, const std::string& input = kInput) {
  // The binary leads the list because env runs the first word that is not a NAME=value setting.
  std::vector<std::string> full = {muntal_binary()};
  full.insert(full.end(), args.begin(), args.end());
  return run_c(full, input);
}

bool have(const char* tool) {
  // "command" is a shell builtin, so the lookup needs the shell that std::system starts. The name
  // is pasted in unquoted and has to be one plain word.
  std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(OutputForms, BadValuesNameTheGoodOnesAndDrawNothing) {
  // Asked of the library rather than written out, so the expected message follows the list of
  // forms when that changes.
  const std::string forms = output_form_names();
  struct Case {
    std::vector<std::string> args;
    // Standard error up to the closing help line, which the loop appends because the cases share
    // it.
    std::string message;
  } cases[] = {
      {{"--format=pdf"}, "muntal: invalid value 'pdf' for --format: one of: " + forms + "\n"},
      {{"--format", "pdf"}, "muntal: invalid value 'pdf' for --format: one of: " + forms + "\n"},
      {{"--color=#12345"},
       "muntal: invalid value '#12345' for --color: black, red, green, yellow, blue, "
       "magenta, cyan, white, bright-NAME, #rrggbb, #rgb, rainbow, default, or a gradient "
       "COLOUR:COLOUR[:...] of 2 to 8 colours\n"},
      {{"--color="},
       "muntal: invalid value '' for --color: black, red, green, yellow, blue, magenta, "
       "cyan, white, bright-NAME, #rrggbb, #rgb, rainbow, default, or a gradient "
       "COLOUR:COLOUR[:...] of 2 to 8 colours\n"},
      {{"--format"}, "muntal: option '--format' needs a value\n"},
  };
  for (const Case& c : cases) {
    ProcessResult r = muntal_c(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(r.err, std::string(c.message) + "Try 'muntal --help' for more information.\n")
        << c.args[0];
  }
}

TEST(OutputForms, BothSpellingsAndTheTextFormUnchanged) {
  ProcessResult classic = muntal_c({});
  // Fatal, because later checks compare with this output, and two failed runs that print nothing
  // would look equal.
  ASSERT_EQ(classic.status, 0);
  EXPECT_EQ(muntal_c({"--format=text"}).out, classic.out);
  EXPECT_EQ(muntal_c({"--format", "text"}).out, classic.out);
  EXPECT_EQ(muntal_c({"--format=half"}).out, muntal_c({"-banh"}).out);
  // "half, as --half": with a colour too.
  ProcessResult coloured_half = muntal_c({"--format=half", "--color=red"});
  EXPECT_EQ(coloured_half.status, 0);
  EXPECT_EQ(coloured_half.out, muntal_c({"--half", "--color=red"}).out);
  // Equality alone would also hold if both runs dropped the colour; finding the escape for a red
  // foreground rules that out, as the blue background's does below.
  EXPECT_NE(coloured_half.out.find("\x1b[31m"), std::string::npos);
  ProcessResult half_on_blue = muntal_c({"--format=half", "--background=blue"});
  EXPECT_EQ(half_on_blue.status, 0);
  EXPECT_EQ(half_on_blue.out, muntal_c({"--half", "--background=blue"}).out);
  EXPECT_NE(half_on_blue.out.find("\x1b[44m"), std::string::npos);
  EXPECT_EQ(muntal_c({"--format", "svg"}).out, muntal_c({"--format=svg"}).out);
  // A colour given without a form has to select the ansi form.
  EXPECT_EQ(muntal_c({"--color", "red"}).out, muntal_c({"--format=ansi", "--color=red"}).out);
  // The option lines of the input still apply in every form.
  ProcessResult ansi = muntal_c({"--color=rainbow"});
  EXPECT_EQ(ansi.status, 0);
  EXPECT_EQ(strip_ansi(ansi.out), classic.out);
  ProcessResult html = muntal_c({"--format=html", "--color=#00ff00"});
  EXPECT_EQ(html_to_text(html.out), classic.out);
  ProcessResult fragment = muntal_c({"--format=html", "--fragment"});
  // rfind with position 0 can match only at the very start, so this checks that the fragment
  // begins with its pre element and has no page head before it.
  EXPECT_EQ(fragment.out.rfind("<pre class=\"muntal\">\n", 0), 0u);
  EXPECT_EQ(html_to_text(fragment.out), classic.out);
  ProcessResult svg = muntal_c({"--format=svg", "--color=blue"});
  std::vector<std::string> picture = svg_picture(svg.out, '@');
  // Empty rows at the end are dropped from both pictures before comparing, since an image has no
  // dots to show for them.
  std::vector<std::string> expected = text_picture(classic.out);
  while (!expected.empty() && expected.back().empty()) expected.pop_back();
  while (!picture.empty() && picture.back().empty()) picture.pop_back();
  EXPECT_EQ(picture, expected);
}

TEST(OutputForms, SvgIsWellFormedAndDraws) {
  const std::string dir = ::testing::TempDir();
  const std::string svg_path = dir + "/muntal_forms.svg";
  ProcessResult svg = muntal_c({"--format=svg", "--color=rainbow"});
  ASSERT_EQ(svg.status, 0);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before xmllint opens it.
  std::ofstream(svg_path, std::ios::binary) << svg.out;
  // A skip leaves the test at once, so without xmllint the HTML and PNG checks do not run either.
  if (!have("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  ProcessResult lint = run_process("/usr/bin/env", {"xmllint", "--noout", svg_path}, "");
  EXPECT_EQ(lint.status, 0) << lint.err;
  ProcessResult page = muntal_c({"--format=html"});
  ProcessResult html_lint =
      run_process("/usr/bin/env", {"xmllint", "--html", "--noout", "-"}, page.out);
  EXPECT_EQ(html_lint.status, 0) << html_lint.err;
  if (!have("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  const std::string png_path = dir + "/muntal_forms.png";
  ProcessResult drawn = run_process("/usr/bin/env", {"rsvg-convert", "-o", png_path, svg_path}, "");
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  std::ifstream png(png_path, std::ios::binary);
  char magic[8] = {};
  png.read(magic, 8);
  // A PNG file has these letters in bytes 1 to 3, after one non-text byte. If no file was written,
  // magic stays zero and the comparison fails.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// Vertical setting from the command line: "세로쓰기 Test" is one column 12
// dots wide read top to bottom, the syllables upright with their gaps, the
// space 5 blank rows, each Latin letter turned a quarter right; the image
// holds the same dots.
TEST(OutputForms, VerticalKoreanWithTheLatinWordTurned) {
  // Same clean environment as run_c but with a UTF-8 locale, which the Korean arguments need; the
  // text comes as an argument, so the input is empty.
  auto utf8 = [](std::vector<std::string> args) {
    args.insert(args.begin(), muntal_binary());
    args.insert(args.begin(), "LC_ALL=C.UTF-8");
    args.insert(args.begin(), "-i");
    return run_process("/usr/bin/env", args, "");
  };
  // Only empty rows at the end go; a row of spaces is not empty and stays, so row numbers keep
  // matching the drawing.
  auto rows_of = [](const std::string& out) {
    std::vector<std::string> rows;
    for (size_t at = 0; at < out.size();) {
      const size_t end = out.find('\n', at);
      rows.push_back(out.substr(at, end - at));
      at = end + 1;
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  };
  const ProcessResult column =
      utf8({"--vertical", "\xEC\x84\xB8\xEB\xA1\x9C\xEC\x93\xB0\xEA\xB8\xB0 Test"});
  ASSERT_EQ(column.status, 0) << column.err;
  const std::vector<std::string> rows = rows_of(column.out);
  // 4 syllables of 12 rows and 3 gaps, 5 for the space, 4 letters of 12.
  ASSERT_EQ(rows.size(), 4u * 12 + 3 + 5 + 4 * 12);
  for (const std::string& row : rows) EXPECT_EQ(row.size(), 12u);
  const std::vector<std::string> se = rows_of(utf8({"\xEC\x84\xB8"}).out);
  ASSERT_EQ(se.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 12), se);
  // The syllables and their gaps take 4 * 12 + 3 = 51 rows, 0 to 50, so the space is rows 51 to 55
  // and "T" starts at 56.
  for (size_t r = 51; r < 56; ++r) EXPECT_EQ(rows[r], std::string(12, ' '));
  // "T" turned a quarter right: its row r becomes column 11 - r.
  const std::vector<std::string> t = rows_of(utf8({"T"}).out);
  ASSERT_EQ(t.size(), 12u);
  std::vector<std::string> turned(12, std::string(12, ' '));
  for (size_t r = 0; r < 12; ++r) {
    // The top row of the letter becomes the rightmost column: the dot at row 0, column 3 goes to
    // row 3, column 11.
    for (size_t c = 0; c < 12; ++c) turned[c][11 - r] = t[r][c];
  }
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 56, rows.begin() + 68), turned);
  // Upright, the letters are as across.
  const std::vector<std::string> upright = rows_of(utf8({"--vertical=upright", "T"}).out);
  EXPECT_EQ(upright, t);
  // The image: the same dots.
  const ProcessResult svg =
      utf8({"--vertical", "--format=svg", "\xEC\x84\xB8\xEB\xA1\x9C\xEC\x93\xB0\xEA\xB8\xB0 Test"});
  std::vector<std::string> trimmed = rows;
  // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased. Blanks on the right then cannot make the text and the image differ.
  for (std::string& row : trimmed) row.erase(row.find_last_not_of(' ') + 1);
  while (!trimmed.empty() && trimmed.back().empty()) trimmed.pop_back();
  std::vector<std::string> image = svg_picture(svg.out, '@');
  for (std::string& row : image) row.erase(row.find_last_not_of(' ') + 1);
  while (!image.empty() && image.back().empty()) image.pop_back();
  EXPECT_EQ(image, trimmed);
}

}  // namespace
}  // namespace muntal
