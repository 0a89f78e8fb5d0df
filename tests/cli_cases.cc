// What the end-to-end cases of the command line share.
#include "tests/cli_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "banner/testing/banner_decode.h"
#include "base/output.h"
#include "driver/diagnostics.h"
#include "driver/long_options.h"
#include "tests/spawn.h"

namespace muntal {

// Decodes `out` with `ink` as the dot character, so a wrong ink leaves the dots as plain text and
// the comparison fails. Bytes outside printable ASCII become \xNN, which keeps an unexpected
// control or UTF-8 byte visible in a failure message.
std::string render(const std::string& out, char ink) {
  std::string r;
  for (const Block& block : decode_banner(out, ink)) {
    if (block.is_banner()) {
      r += describe(block) + "\n";
      continue;
    }
    r += "> ";
    for (unsigned char c : block.text) {
      if (c == '\n') {
        r += "\\n";
      } else if (c < 0x20 || c >= 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        r += hex;
      } else {
        r += static_cast<char>(c);
      }
    }
    r += "\n";
  }
  return r;
}

std::string line_of(const std::string& items) {
  return items + "\n> \\n\n";
}

std::string help_text() {
  std::string text;
  for (const char* line : help_lines) text += line;
  return text;
}

// Checks with EXPECT, not ASSERT, so one failing case does not stop those after it; the trace
// names the case that failed. A signal is checked apart from the exit status.
void run_cases(const std::vector<CliCase>& cases) {
  for (const CliCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessResult r = run_muntal(c.args, c.input);
    EXPECT_EQ(r.signal, 0);
    if (c.exact_out) {
      EXPECT_EQ(r.out, c.out);
    } else {
      EXPECT_EQ(render(r.out, c.ink), c.out);
    }
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

std::string long_help_text() {
  std::string text;
  Output out(&text);
  write_long_help(out);
  out.flush();
  return text;
}

// The environment variable wins over the compiled-in folder. A file that cannot be opened fails
// the running test, but an empty string is still returned and the caller goes on.
std::string source_file(const std::string& name) {
  const char* dir = std::getenv("MUNTAL_SOURCE_DIR");
  std::ifstream file(std::string(dir != nullptr ? dir : MUNTAL_SOURCE_DIR) + "/" + name);
  EXPECT_TRUE(file.good()) << name;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace muntal
