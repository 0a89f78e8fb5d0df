// Text set in an installed font as a text renderer sets it: the test font of
// tools/make_test_font.py (a kerning pair, a mark, a ligature, a glyph taller
// than the em, a right-to-left pair) dot for dot in every form; spacing and
// line gaps; lines broken where UAX #14 allows and never past the width.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "banner/testing/format_decode.h"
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

const std::string kTestFont = "typeface/testdata/shaping_test.ttf";
constexpr const char kNanumGothic[] = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

// Shaping needs HarfBuzz, FriBidi and libunibreak at run time as well.
#define REQUIRE_SHAPING()                                                                  \
  if (!font_libraries_built_in()) GTEST_SKIP() << "built without FreeType and fontconfig"; \
  if (!exists("/usr/lib/x86_64-linux-gnu/libharfbuzz.so.0"))                               \
  GTEST_SKIP() << "HarfBuzz is missing (libharfbuzz0b)"
#define REQUIRE_FILE(path) \
  if (!exists(path)) GTEST_SKIP() << path << " is missing (install its Debian package)"

ProcessResult run_utf8(std::vector<std::string> args, const std::string& input = "") {
  SpawnOptions options;
  options.environment = {"LC_ALL=C.UTF-8"};
  return run_muntal(args, input, options);
}

// The lines of the output, "." for a blank, without the rows above the first
// ink and below the last (the box's height is the font's business).
std::vector<std::string> ink_rows(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  for (std::string line : lines) {
    std::replace(line.begin(), line.end(), ' ', '.');
    rows.push_back(line);
  }
  auto inked = [](const std::string& row) { return row.find('@') != std::string::npos; };
  while (!rows.empty() && !inked(rows.back())) rows.pop_back();
  while (!rows.empty() && !inked(rows.front())) rows.erase(rows.begin());
  return rows;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The blocks of a banner: runs of non-empty lines.
std::vector<std::vector<std::string>> blocks_of(const std::string& out) {
  std::vector<std::vector<std::string>> blocks(1);
  for (const std::string& line : lines_of(out)) {
    if (line.empty()) {
      if (!blocks.back().empty()) blocks.emplace_back();
    } else {
      blocks.back().push_back(line);
    }
  }
  if (blocks.back().empty()) blocks.pop_back();
  return blocks;
}

// Display columns of a UTF-8 row of ink and blanks (every character one).
size_t columns(const std::string& row) {
  size_t n = 0;
  for (unsigned char c : row) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(Shaping, TheTestFontIsDrawnAsItsFeaturesSay) {
  REQUIRE_SHAPING();
  const std::string font = "--font=" + source_path(kTestFont);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> rows;
  } cases[] = {
      // A's advance is 5 dots; the kerning pair moves V back 2: its left
      // stem falls on A's right one.
      {"kerning",
       {"AV"},
       {"@@@@..@", "@..@..@", "@..@..@", "@..@..@", "@..@..@", "@..@..@", "@..@@@@"}},
      // The acute's anchor meets e's: two dots one row above e's top.
      {"mark", {"e\xCC\x81"}, {".@@.", "....", "....", "@@@@", "@@@@", "@@@@", "@@@@"}},
      {"ligature",
       {"fi"},
       {"@@@@@@@", ".......", ".......", ".......", ".......", ".......", "@@@@@@@"}},
      // 1.2 em high: 15 rows at 10 dots to the em, none cut; the line begins
      // at its first dot, without T's side bearing.
      {"tall", {"T"}, std::vector<std::string>(15, "@")},
      // Within the line the side bearing stays: e's advance is 5, and T's
      // stem stands one dot past it.
      {"side bearing",
       {"eT"},
       {"......@", "......@", "......@", "......@", "......@", "......@", "......@", "......@",
        "@@@@..@", "@@@@..@", "@@@@..@", "@@@@..@", "......@", "......@", "......@"}},
      // Bet stands left of alef: the pair reads right to left.
      {"right to left",
       {"\xD7\x90\xD7\x91"},
       {"...@@@", "...@@@", "...@@@", "...@@@", "...@@@", "@@.@@@", "@@.@@@"}},
      // Two dots more between the characters: V no longer touches A.
      {"letter spacing",
       {"--letter-spacing=2", "AV"},
       {"@@@@.@..@", "@..@.@..@", "@..@.@..@", "@..@.@..@", "@..@.@..@", "@..@.@..@", "@..@.@@@@"}},
      // As tight as it goes: each character still moves one dot on.
      {"negative letter spacing",
       {"--letter-spacing=-9", "ee"},
       {"@@@@@", "@@@@@", "@@@@@", "@@@@@"}},
      // Cells as wide as the widest ASCII advance (5), i centred in its own.
      {"cells", {"--spacing=cell", "ei"}, {"......@", "@@@@..@", "@@@@..@", "@@@@..@", "@@@@..@"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {font, "--size=10", "--latin", "--width=100"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProcessResult r = run_utf8(args);
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(ink_rows(lines_of(r.out)), c.rows) << c.what << "\n" << r.out;
  }
}

TEST(Shaping, EveryFormDrawsTheSameDots) {
  REQUIRE_SHAPING();
  const std::string font = "--font=" + source_path(kTestFont);
  for (const char* text : {"AVe\xCC\x81 fi", "T \xD7\x90\xD7\x91"}) {
    for (const char* gap : {"--line-gap=1", "--line-gap=0", "--line-gap=3"}) {
      std::vector<std::string> args = {font, "--size=10", "--latin", "--width=100", gap};
      const std::string input = std::string(text) + "\n" + text + "\n";
      ProcessResult plain = run_utf8(args, input);
      ASSERT_EQ(plain.status, 0) << plain.err;
      const std::vector<std::string> picture = text_picture(plain.out);
      auto with = [&](const char* form) {
        std::vector<std::string> a = args;
        a.push_back(form);
        ProcessResult r = run_utf8(a, input);
        EXPECT_EQ(r.status, 0) << form << ": " << r.err;
        return r.out;
      };
      EXPECT_EQ(text_picture(strip_ansi(with("--format=ansi"))), picture) << text << gap;
      EXPECT_EQ(text_picture(html_to_text(with("--format=html"))), picture) << text << gap;
      // The image ends with its last row of dots.
      std::vector<std::string> svg = svg_picture(with("--format=svg"), '@');
      std::vector<std::string> cut = picture;
      while (!svg.empty() && svg.back().empty()) svg.pop_back();
      while (!cut.empty() && cut.back().empty()) cut.pop_back();
      EXPECT_EQ(svg, cut) << text << gap;
      // Half height: each output row shows two dot rows.
      std::vector<std::string> halves;
      for (const std::string& line : lines_of(with("--format=half"))) {
        std::string upper, lower;
        for (size_t i = 0; i < line.size();) {
          if (line[i] == ' ') {
            upper += ' ';
            lower += ' ';
            ++i;
            continue;
          }
          const std::string cell = line.substr(i, 3);
          upper += cell == "\xE2\x96\x80" || cell == "\xE2\x96\x88" ? '@' : ' ';
          lower += cell == "\xE2\x96\x84" || cell == "\xE2\x96\x88" ? '@' : ' ';
          i += 3;
        }
        halves.push_back(upper);
        halves.push_back(lower);
      }
      std::vector<std::string> inked;
      for (const std::string& row : picture) {
        if (row.find('@') != std::string::npos) inked.push_back(row);
      }
      std::vector<std::string> half_inked;
      for (std::string row : halves) {
        while (!row.empty() && row.back() == ' ') row.pop_back();
        if (row.find('@') != std::string::npos) half_inked.push_back(row);
      }
      EXPECT_EQ(half_inked, inked) << text << gap;
    }
  }
}

TEST(Shaping, TheLineGapIsTheRowsBetweenBannerLines) {
  REQUIRE_SHAPING();
  const std::string font = "--font=" + source_path(kTestFont);
  for (int gap : {0, 1, 4}) {
    ProcessResult r =
        run_utf8({font, "--size=10", "--latin", "--line-gap=" + std::to_string(gap), "--width=14"},
                 "AAA AAA\nA\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // Three banner lines (the first input line wraps once), each as tall as
    // the font's box, and the gap between and after them.
    std::vector<std::string> lines = lines_of(r.out);
    const auto blank = [](const std::string& l) { return l.find('@') == std::string::npos; };
    int empty = 0;
    for (const std::string& l : lines) empty += l.empty();
    EXPECT_EQ(empty, 3 * gap) << r.out;
    (void)blank;
  }
}

TEST(Shaping, ALineOfExactlyTheWidthFitsIt) {
  REQUIRE_SHAPING();
  const std::string font = "--font=" + source_path(kTestFont);
  // AAA is 5 + 5 + 4 columns to its last dot.
  ProcessResult exact = run_utf8({font, "--size=10", "--latin", "--width=14", "AAA"});
  ASSERT_EQ(exact.status, 0) << exact.err;
  auto blocks = blocks_of(exact.out);
  ASSERT_EQ(blocks.size(), 1u) << exact.out;
  EXPECT_EQ(columns(blocks[0][0]), 14u);
  // One column less: the word wider than the width breaks between its
  // characters.
  ProcessResult narrow = run_utf8({font, "--size=10", "--latin", "--width=14", "AAAA"});
  EXPECT_EQ(blocks_of(narrow.out).size(), 2u) << narrow.out;
  // Centred: the blank on the left is half of what the ink leaves.
  ProcessResult centred =
      run_utf8({font, "--size=10", "--latin", "--width=20", "--align=center", "AAA"});
  blocks = blocks_of(centred.out);
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(ink_rows(blocks[0])[0].find('@'), 3u) << centred.out;
}

TEST(Shaping, NanumGothicDrawsEveryCharacterItHasAsDots) {
  REQUIRE_SHAPING();
  REQUIRE_FILE(kNanumGothic);
  ProcessResult r = run_utf8({"--font=NanumGothic", "--size=32", "--latin", "--width=256",
                              "caf\xC3\xA9 \xCE\xA9\xD1\x8F \xE6\xBC\xA2\xE5\xAD\x97 "
                              "\xE3\x81\x82 \xE2\x91\xA0 \xE2\x82\xA9"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Nothing but ink and blanks: no character copied as plain text.
  EXPECT_EQ(r.out.find_first_not_of("@ \n"), std::string::npos) << r.out;
  // Letters and combining marks draw what the precomposed letter draws: e
  // and an acute in NanumGothic itself; A with a circumflex and an acute,
  // which NanumGothic lacks, whole in the fallback font that draws Ấ (the
  // marks neither left to a box of NanumGothic's nor cut off above).
  struct Pair {
    const char* combined;
    const char* precomposed;
  } pairs[] = {{"e\xCC\x81", "\xC3\xA9"}, {"A\xCC\x82\xCC\x81", "\xE1\xBA\xA4"}};
  for (const Pair& p : pairs) {
    ProcessResult combined = run_utf8({"--font=NanumGothic", "--size=32", "--latin", p.combined});
    ProcessResult precomposed =
        run_utf8({"--font=NanumGothic", "--size=32", "--latin", p.precomposed});
    EXPECT_EQ(combined.out.find_first_not_of("@ \n"), std::string::npos) << combined.out;
    EXPECT_EQ(ink_rows(lines_of(combined.out)), ink_rows(lines_of(precomposed.out)))
        << combined.out << precomposed.out;
  }
}

// The greedy lines of `words` at `width`: each line as many words as fit when
// drawn alone, measured by drawing them.
std::vector<std::string> expected_lines(const std::vector<std::string>& args,
                                        const std::vector<std::string>& words, size_t width) {
  auto drawn_width = [&](const std::string& line) {
    std::vector<std::string> a = args;
    a.push_back("--width=256");
    a.push_back(line);
    size_t widest = 0;
    const auto blocks = blocks_of(run_utf8(a).out);
    if (blocks.size() != 1) return std::string::npos;  // wider than any banner
    for (const auto& block : blocks) {
      for (const std::string& row : block) {
        std::string trimmed = row;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        widest = std::max(widest, columns(trimmed));
      }
    }
    return widest;
  };
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty() && drawn_width(line + " " + word) <= width) {
      line += " " + word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(Shaping, KoreanBreaksBetweenWordsAndNeverPastTheWidth) {
  REQUIRE_SHAPING();
  REQUIRE_FILE(kNanumGothic);
  const std::vector<std::string> args = {"--font=NanumGothic", "--size=16"};
  const std::vector<std::string> words = {"대한민국은",   "민주공화국이다.", "대한민국의", "주권은",
                                          "국민에게",     "있고,",           "모든",       "권력은",
                                          "국민으로부터", "나온다."};
  std::string paragraph;
  for (const std::string& w : words) paragraph += (paragraph.empty() ? "" : " ") + w;
  for (size_t width : {120u, 160u, 256u}) {
    std::vector<std::string> a = args;
    a.push_back("--width=" + std::to_string(width));
    a.push_back(paragraph);
    ProcessResult r = run_utf8(a);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto blocks = blocks_of(r.out);
    const std::vector<std::string> lines = expected_lines(args, words, width);
    ASSERT_EQ(blocks.size(), lines.size()) << width << "\n" << r.out;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::vector<std::string> one = args;
      one.push_back("--width=256");
      one.push_back(lines[i]);
      const auto alone = blocks_of(run_utf8(one).out);
      ASSERT_EQ(alone.size(), 1u);
      EXPECT_EQ(blocks[i], alone[0]) << width << ": line " << i << " is not " << lines[i];
      for (const std::string& row : blocks[i]) EXPECT_LE(columns(row), width);
    }
  }
}

// Arabic joined and right to left, in the fallback font that has it: سلام
// joined differs from its letters kept apart by zero-width non-joiners and
// is narrower; kept apart, its first letter, as drawn alone, is the last on
// the right.
TEST(Shaping, ArabicJoinsAndReadsRightToLeft) {
  REQUIRE_SHAPING();
  REQUIRE_FILE(kNanumGothic);
  const std::string seen = "\xD8\xB3";  // س
  auto draw = [](const std::string& text) {
    ProcessResult r = run_utf8({"--font=NanumGothic", "--size=24", "--latin", "--width=256", text});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto blocks = blocks_of(r.out);
    return blocks.empty() ? std::vector<std::string>() : blocks[0];
  };
  const std::vector<std::string> alone = draw(seen);
  if (alone.empty() || alone[0].find_first_not_of("@ ") != std::string::npos) {
    GTEST_SKIP() << "no installed font draws Arabic";
  }
  const std::string zwnj = "\xE2\x80\x8C";
  const std::vector<std::string> joined = draw(seen + "\xD9\x84\xD8\xA7\xD9\x85");
  const std::vector<std::string> apart =
      draw(seen + zwnj + "\xD9\x84" + zwnj + "\xD8\xA7" + zwnj + "\xD9\x85");
  ASSERT_FALSE(joined.empty());
  ASSERT_EQ(apart.size(), alone.size());
  EXPECT_NE(joined, apart);
  EXPECT_LT(columns(joined[0]), columns(apart[0]));
  for (size_t r = 0; r < alone.size(); ++r) {
    ASSERT_GE(apart[r].size(), alone[r].size());
    EXPECT_EQ(apart[r].substr(apart[r].size() - alone[r].size()), alone[r]) << "row " << r;
  }
}

TEST(Shaping, AMixedLineOfFourScriptsKeepsToTheWidth) {
  REQUIRE_SHAPING();
  REQUIRE_FILE(kNanumGothic);
  const std::string line =
      "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 English \xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA "
      "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9";
  for (size_t width : {40u, 90u, 256u}) {
    ProcessResult r = run_utf8(
        {"--font=NanumGothic", "--size=16", "--latin", "--width=" + std::to_string(width), line});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find_first_not_of("@ \n"), std::string::npos) << r.out;
    const auto blocks = blocks_of(r.out);
    // Four words: never more lines than words at a width that holds the
    // widest (at 40 the words break between their characters), one line
    // where all fit.
    if (width >= 90) {
      EXPECT_LE(blocks.size(), 4u) << width;
    }
    if (width == 256) {
      EXPECT_EQ(blocks.size(), 1u);
    }
    for (const auto& block : blocks) {
      for (const std::string& row : block) EXPECT_LE(columns(row), width) << width;
    }
  }
}

TEST(Shaping, TheClassicFontBreaksKoreanBetweenWordsUnderUtf8) {
  // 사랑해요 대한민국 만세 at the default width: 대한민국 moves whole to the
  // next line rather than breaking after 대.
  ProcessResult r = run_utf8({"--half",
                              "\xEC\x82\xAC\xEB\x9E\x91\xED\x95\xB4\xEC\x9A\x94 "
                              "\xEB\x8C\x80\xED\x95\x9C\xEB\xAF\xBC\xEA\xB5\xAD "
                              "\xEB\xA7\x8C\xEC\x84\xB8"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto blocks = blocks_of(r.out);
  ASSERT_EQ(blocks.size(), 3u) << r.out;
  // Each word whole, as it is drawn alone.
  const char* words[] = {"\xEC\x82\xAC\xEB\x9E\x91\xED\x95\xB4\xEC\x9A\x94",
                         "\xEB\x8C\x80\xED\x95\x9C\xEB\xAF\xBC\xEA\xB5\xAD",
                         "\xEB\xA7\x8C\xEC\x84\xB8"};
  for (size_t i = 0; i < 3; ++i) {
    const auto alone = blocks_of(run_utf8({"--half", words[i]}).out);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(blocks[i], alone[0]) << i;
  }
}

}  // namespace
}  // namespace muntal
