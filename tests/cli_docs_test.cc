// End-to-end cases of the program's own documentation: the classic help, the
// long help and the version, the manual page and the completion scripts
// against the option table, and the bash completion run by bash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "banner/output_form.h"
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

// The words of `text` between `open` and the first `close` after it.
std::vector<std::string> words_between(const std::string& text, const std::string& open,
                                       const std::string& close) {
  std::vector<std::string> words;
  size_t at = text.find(open);
  if (at == std::string::npos) return words;
  at += open.size();
  const size_t end = text.find(close, at);
  std::string word;
  for (size_t i = at; i < end && i < text.size(); ++i) {
    if (text[i] == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += text[i];
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

TEST(CliDocs, EveryOutputFormIsListedWhereFormsAreListed) {
  std::vector<std::string> names;
  for (const OutputForm& form : output_forms()) names.push_back(form.name);
  EXPECT_EQ(words_between(source_file("doc/completion/_muntal"), ":form:(", ")"), names)
      << "zsh completion";
  EXPECT_EQ(words_between(source_file("doc/completion/muntal.bash"), "--format) values=\"", "\""),
            names)
      << "bash completion";
  // The page's table of forms: one "name:" line each, in the table's order.
  const std::string page = source_file("web/page.js");
  const size_t forms = page.find("const FORMS = {");
  ASSERT_NE(forms, std::string::npos) << "web/page.js";
  std::vector<std::string> listed;
  for (size_t at = page.find('\n', forms) + 1; page.compare(at, 2, "};") != 0;
       at = page.find('\n', at) + 1) {
    const size_t colon = page.find(':', at);
    listed.push_back(page.substr(at + 2, colon - at - 2));
  }
  EXPECT_EQ(listed, names) << "web/page.js";
  // The manual page's entry of --format names each form in bold.
  const std::string manual = source_file("doc/muntal.1");
  const size_t entry = manual.find(".BI \\-\\-format= NAME\n");
  ASSERT_NE(entry, std::string::npos);
  const std::string format_entry = manual.substr(entry, manual.find(".TP", entry) - entry);
  const std::string help = long_help_text();
  for (const OutputForm& form : output_forms()) {
    EXPECT_NE(format_entry.find(std::string("\n.B ") + form.name + "\n"), std::string::npos)
        << "manual page: " << form.name;
    EXPECT_NE(help.find(std::string(form.name) + "  "), std::string::npos) << "--help";
    EXPECT_NE(help.find(form.help), std::string::npos) << "--help";
  }
  // And the Korean one's, a form in bold with its colon or on a line alone.
  const std::string korean = source_file("doc/muntal.ko.1");
  const size_t korean_entry = korean.find(".BI \\-\\-format= 이름\n");
  ASSERT_NE(korean_entry, std::string::npos);
  const std::string korean_format =
      korean.substr(korean_entry, korean.find(".TP", korean_entry) - korean_entry);
  for (const OutputForm& form : output_forms()) {
    EXPECT_TRUE(korean_format.find(std::string("\n.BR ") + form.name + " ") != std::string::npos ||
                korean_format.find(std::string("\n.B ") + form.name + "\n") != std::string::npos)
        << "Korean manual page: " << form.name;
  }
}

// Typed Hangul in the C locale (a container, a cron job) is read the classic
// way and not drawn: the first screen of both READMEs and both manual pages
// say what to set.
TEST(CliDocs, WhatToSetForHangulInTheCLocale) {
  for (const char* readme : {"README.md", "README.ko.md"}) {
    const std::string text = source_file(readme);
    const std::string first_screen = text.substr(0, text.find("\n## "));
    EXPECT_NE(first_screen.find("LANG=C.UTF-8"), std::string::npos) << readme;
  }
  for (const char* manual : {"doc/muntal.1", "doc/muntal.ko.1"}) {
    EXPECT_NE(source_file(manual).find("LANG=C.UTF\\-8"), std::string::npos) << manual;
  }
}

// A tag of the Korean manual page (the line after .TP) is the option alone:
// a particle there ("--list-fonts이") is joined to the option when rendered.
TEST(CliDocs, KoreanManualTagsCarryNoParticle) {
  const std::string manual = source_file("doc/muntal.ko.1");
  for (size_t at = manual.find("\n.TP\n"); at != std::string::npos;
       at = manual.find("\n.TP\n", at + 1)) {
    const size_t start = at + 5;
    const std::string tag = manual.substr(start, manual.find('\n', start) - start);
    for (const char* particle : {" 이", " 가", " 은", " 는", " 을", " 를", " 와", " 과", " 로"}) {
      const std::string ending(particle);
      EXPECT_FALSE(tag.size() >= ending.size() &&
                   tag.compare(tag.size() - ending.size(), ending.size(), ending) == 0)
          << tag;
    }
  }
}

// In the running text of the Korean manual page a particle follows its word
// at once: a line that begins with one after a line of .B or .BI ("--color"
// then "와 같이") renders as "--color 와 같이". (.BR joins them: ".BR --color 와".)
TEST(CliDocs, KoreanManualParticlesJoinTheirWords) {
  const std::string manual = source_file("doc/muntal.ko.1");
  const std::vector<std::string> particles = {"가", "은",   "는",   "을",   "를",   "와", "과",
                                              "로", "의",   "에",   "에서", "처럼", "만", "도",
                                              "나", "이나", "이면", "이고", "이며", "인"};
  std::vector<std::string> lines;
  for (size_t at = 0; at < manual.size();) {
    const size_t end = manual.find('\n', at);
    lines.push_back(manual.substr(at, end - at));
    at = end == std::string::npos ? manual.size() : end + 1;
  }
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& before = lines[i - 1];
    if (before.rfind(".B ", 0) != 0 && before.rfind(".BI ", 0) != 0 &&
        before.rfind(".I ", 0) != 0) {
      continue;
    }
    for (const std::string& particle : particles) {
      const std::string& line = lines[i];
      if (line.rfind(particle, 0) != 0) continue;
      const char next = line.size() > particle.size() ? line[particle.size()] : ' ';
      EXPECT_EQ(std::string(" ,.:;)").find(next), std::string::npos)
          << "line " << i + 1 << ": " << before << " / " << line;
    }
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
