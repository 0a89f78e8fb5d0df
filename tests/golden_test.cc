// The default mode against recorded output: a fixture that exercises the
// classic features (syllables, capitals and acronyms, markers, KS code markers,
// Shift JIS bytes, symbols, tabs, long plain text, inline option lines) and the
// exact bytes an earlier build of muntal wrote for it. Whatever is added to the
// program, its default output must stay byte for byte the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/diagnostics.h"
#include "tests/spawn.h"

namespace muntal {
namespace {

std::string golden_path(const std::string& name) {
  const char* dir = std::getenv("MUNTAL_SOURCE_DIR");
  return std::string(dir != nullptr ? dir : MUNTAL_SOURCE_DIR) + "/tests/golden/" + name;
}

std::string read_golden(const std::string& name) {
  std::ifstream file(golden_path(name), std::ios::binary);
  EXPECT_TRUE(file.good()) << golden_path(name);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct GoldenCase {
  const char* name;
  std::vector<std::string> args;
  const char* input;  // file name, or nullptr for no standard input
  const char* out;
  const char* err;  // file name, or nullptr for an empty standard error
};

TEST(Golden, DefaultModeOutputIsUnchanged) {
  const GoldenCase cases[] = {
      {"classic input", {}, "classic.txt", "classic.out", nullptr},
      {"token trace and line total",
       {"-debug2", "-debug1"},
       "classic.txt",
       "classic.out",
       "classic.debug.err"},
      {"shift jis named", {"-sjis", "-banf"}, "classic.txt", "classic.out", nullptr},
      {"command-line words",
       {"-banw=60", "-banc=+", "han-geul", "ABC", "*k"},
       nullptr,
       "words.out",
       nullptr},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string input = c.input != nullptr ? read_golden(c.input) : "";
    ProcessResult r = run_muntal(c.args, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == read_golden(c.out)) << "standard output differs from " << c.out;
    EXPECT_EQ(r.err, c.err != nullptr ? read_golden(c.err) : "");
  }
}

// The binary answers the usual long switches on standard output, with the
// version the build gives the project.
TEST(Golden, LongHelpAndVersion) {
  std::string help;
  for (const char* line : help_lines) help += line;
  std::string long_help = help;
  for (const char* line : output_form_help_lines) long_help += line;
  ProcessResult r = run_muntal({"--help"}, "han\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, long_help);
  EXPECT_EQ(r.err, "");
  r = run_muntal({"--version"}, "han\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("muntal " MUNTAL_PROJECT_VERSION "\ncredits:\n", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
  // The classic help switch still writes to standard error.
  r = run_muntal({"-?"}, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, help);
}

}  // namespace
}  // namespace muntal
