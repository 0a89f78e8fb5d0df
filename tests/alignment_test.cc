// --align in the image form: a centred or right-aligned banner is the picture
// the text form shows in a terminal of the banner's width, the image as wide
// as that width.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "banner/testing/format_decode.h"
#include "tests/spawn.h"

namespace muntal {
namespace {

// The width of the image's viewBox ("0 0 W H").
long view_width(const std::string& svg) {
  size_t at = svg.find("viewBox=\"0 0 ");
  if (at == std::string::npos) return -1;
  return std::strtol(svg.c_str() + at + 13, nullptr, 10);
}

// A picture without its empty rows at the bottom: the image ends with its
// last row of dots or text, the text form with the empty line after a block.
std::vector<std::string> trimmed(std::vector<std::string> picture) {
  while (!picture.empty() && picture.back().empty()) picture.pop_back();
  return picture;
}

TEST(Alignment, ImageIsTheTextFormsPicture) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    long width;  // the banner width
  };
  const std::vector<Case> cases = {
      {"one syllable", {"han"}, "", 80},
      {"an odd blank to share", {"-w", "41", "han-geul"}, "", 41},
      {"blocks that wrap", {"-w", "30", "han geul han geul"}, "", 30},
      {"lines of several widths", {"--width=60"}, "a\nhan-geul han\n\nseoul\n", 60},
      {"plain text in the block", {"--latin", "-w", "50"}, "ab <&> 12\n", 50},
      {"a block as wide as the width", {"-w", "14", "han"}, "", 14},
  };
  for (const char* align : {"--align=center", "--align=right"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(align) + ": " + c.name);
      std::vector<std::string> args = c.args;
      args.insert(args.begin(), align);
      ProcessResult text = run_muntal(args, c.input);
      args.insert(args.begin(), "--format=svg");
      ProcessResult svg = run_muntal(args, c.input);
      ASSERT_EQ(text.status, 0) << text.err;
      ASSERT_EQ(svg.status, 0) << svg.err;
      EXPECT_EQ(trimmed(svg_picture(svg.out, '@')), trimmed(text_picture(text.out)));
      EXPECT_EQ(view_width(svg.out), c.width);
    }
  }
}

TEST(Alignment, LeftKeepsTheImageTight) {
  // The classic layout: the image is as wide as its widest row.
  ProcessResult svg = run_muntal({"--format=svg", "-w", "100", "han"}, "");
  EXPECT_EQ(view_width(svg.out), 12);
  ProcessResult text = run_muntal({"-w", "100", "han"}, "");
  EXPECT_EQ(trimmed(svg_picture(svg.out, '@')), trimmed(text_picture(text.out)));
}

}  // namespace
}  // namespace muntal
