// End-to-end cases of the program's own documentation: the classic help, the
// long help and the version, the manual page and the completion scripts
// against the option table, and the bash completion run by bash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/long_options.h"
#include "tests/cli_cases.h"
#include "tests/spawn.h"

namespace muntal {
namespace {

TEST(CliDocs, HelpAndVersion) {
  const std::string help = long_help_text();
  run_cases({
      {"--help on standard output", {"--help"}, "han\n", help, "", 0, true},
      {"-h is --help", {"-h"}, "", help, "", 0, true},
      {"--help after free words", {"han", "--help"}, "", help, "", 0, true},
      {"--help ends before a bad option", {"--help", "--foo"}, "", help, "", 0, true},
      {"a bad option before --help",
       {"-xyz", "--help"},
       "",
       "",
       "unknown or illegal option \"xyz\"\n",
       1,
       true},
  });
  EXPECT_NE(help.find("--terminal"), std::string::npos);
  EXPECT_NE(help.find("-banw"), std::string::npos);
  EXPECT_NE(help.find("Examples:"), std::string::npos);

  ProcessResult version = run_muntal({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out.rfind(std::string("muntal ") + kProgramVersion + "\n", 0), 0u);
  EXPECT_NE(version.out.find("Licence: MIT"), std::string::npos) << version.out;
  ProcessResult bad = run_muntal({"--version=2"}, "");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "muntal: option '--version' takes no value\n" + kTryHelp);
}

TEST(CliDocs, EveryLongOptionIsDocumented) {
  const std::string manual = source_file("doc/muntal.1");
  const std::string korean_manual = source_file("doc/muntal.ko.1");
  const std::string bash = source_file("doc/completion/muntal.bash");
  const std::string zsh = source_file("doc/completion/_muntal");
  for (const LongOption& option : long_options()) {
    SCOPED_TRACE(option.name);
    std::string roff;
    for (const char* c = option.name; *c != '\0'; ++c)
      roff += *c == '-' ? "\\-" : std::string(1, *c);
    EXPECT_NE(manual.find("\\-\\-" + roff), std::string::npos) << "manual page";
    EXPECT_NE(korean_manual.find("\\-\\-" + roff), std::string::npos) << "Korean manual page";
    EXPECT_NE(bash.find(std::string("--") + option.name), std::string::npos) << "bash";
    EXPECT_NE(zsh.find(std::string("--") + option.name), std::string::npos) << "zsh";
  }
}

// The bash completion, run by bash on the words bash would hand it, in a
// scratch folder that holds a file named "-q" (which the pattern "-?" would match).
std::string complete(const std::vector<std::string>& words) {
  std::string script =
      "scratch=$(mktemp -d) && cd \"$scratch\" && touch ./-q || exit 1; trap 'rm -r \"$scratch\"' "
      "EXIT; source \"$MUNTAL_SOURCE_DIR/doc/completion/muntal.bash\"; COMP_WORDS=(";
  for (const std::string& w : words) script += "'" + w + "' ";
  script += "); COMP_CWORD=" + std::to_string(words.size() - 1) +
            "; _muntal; printf '%s\\n' \"${COMPREPLY[@]}\"";
  SpawnOptions options;
  const char* dir = std::getenv("MUNTAL_SOURCE_DIR");
  options.environment = {std::string("MUNTAL_SOURCE_DIR=") +
                         (dir != nullptr ? dir : MUNTAL_SOURCE_DIR)};
  ProcessResult r = run_process("/bin/bash", {"-c", script}, "", options);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(CliDocs, BashCompletion) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  EXPECT_EQ(complete({"muntal", "--ali"}), "--align=\n");
  EXPECT_EQ(complete({"muntal", "--al"}), "--align=\n--all-syllables\n");
  EXPECT_EQ(complete({"muntal", "--ter"}), "--terminal\n--termwidth\n");
  // bash splits "--align=ce" at the "=" by default.
  EXPECT_EQ(complete({"muntal", "--align", "=", "ce"}), "center\n");
  EXPECT_EQ(complete({"muntal", "--align=ce"}), "--align=center\n");
  EXPECT_EQ(complete({"muntal", "--encoding", "=", ""}), "utf8\neuckr\nsjis\n");
  EXPECT_EQ(complete({"muntal", "--align", "r"}), "right\n");
  EXPECT_EQ(complete({"muntal", "-ban"}), "-banc=\n-banf\n-banh\n-banw=\n");
  EXPECT_EQ(complete({"muntal", "-?"}), "-?\n");
  // After "--" every word is text.
  EXPECT_EQ(complete({"muntal", "--", "--al"}), "\n");
}

}  // namespace
}  // namespace muntal
