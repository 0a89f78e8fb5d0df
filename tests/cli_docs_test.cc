// End-to-end cases of the program's own documentation: the classic help, the
// long help and the version, the manual page and the completion scripts
// against the option table, and the bash completion run by bash.
#include <gtest/gtest.h>

#include <algorithm>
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

// The long help goes to standard output, unlike the classic "-?", which goes to standard error. As
// there, the first switch that ends the run decides: "--help" before "--foo" succeeds, and "-xyz"
// before "--help" fails.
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
  // The cases above compare the program with the same function that writes the help, so they would
  // pass on a help text that had lost a section. These searches check the content itself.
  EXPECT_NE(help.find("--terminal"), std::string::npos);
  EXPECT_NE(help.find("-banw"), std::string::npos);
  EXPECT_NE(help.find("Examples:"), std::string::npos);

  ProcessResult version = run_muntal({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  // Searching backwards from position 0 can only match at the very start, so the version line must
  // come first.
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
  const std::string fish = source_file("doc/completion/muntal.fish");
  for (const LongOption& option : long_options()) {
    SCOPED_TRACE(option.name);
    std::string roff;
    for (const char* c = option.name; *c != '\0'; ++c)
      roff += *c == '-' ? "\\-" : std::string(1, *c);
    EXPECT_NE(manual.find("\\-\\-" + roff), std::string::npos) << "manual page";
    EXPECT_NE(korean_manual.find("\\-\\-" + roff), std::string::npos) << "Korean manual page";
    EXPECT_NE(bash.find(std::string("--") + option.name), std::string::npos) << "bash";
    EXPECT_NE(fish.find(std::string("-l ") + option.name + " "), std::string::npos) << "fish";
    EXPECT_NE(zsh.find(std::string("--") + option.name), std::string::npos) << "zsh";
  }
  // And every long option the manual pages name is one (--name=value stands
  // for any).
  for (const std::string* page : {&manual, &korean_manual}) {
    for (size_t at = page->find("\\-\\-"); at != std::string::npos;
         at = page->find("\\-\\-", at + 1)) {
      std::string name;
      for (size_t i = at + 4; i < page->size(); ++i) {
        const char c = (*page)[i];
        if (c >= 'a' && c <= 'z') {
          name += c;
        } else if (page->compare(i, 2, "\\-") == 0 && i + 2 < page->size() &&
                   (*page)[i + 2] >= 'a' && (*page)[i + 2] <= 'z') {
          name += '-';
          ++i;
        } else {
          break;
        }
      }
      if (name.empty() || name == "name") continue;
      EXPECT_NE(find_long_option(name.c_str(), name.size()), nullptr)
          << (page == &manual ? "manual page" : "Korean manual page") << ": --" << name;
    }
  }
}

// The words of `text` between `open` and the first `close` after it.
std::vector<std::string> words_between(const std::string& text, const std::string& open,
                                       const std::string& close) {
  // The result is empty when `open` is not found. Without a `close` the words run to the end of
  // the text, and repeated blanks give no empty words.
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
  // The page's table of forms (web/tables.js, made from the program's): one
  // "{ name: ..." line each, in the table's order.
  const std::string tables = source_file("web/tables.js");
  std::vector<std::string> listed;
  for (size_t at = tables.find("  { name: \""); at != std::string::npos;
       at = tables.find("  { name: \"", at + 1)) {
    const size_t from = at + 11;
    listed.push_back(tables.substr(from, tables.find('"', from) - from));
  }
  EXPECT_EQ(listed, names) << "web/tables.js";
  // The forms the page offers are forms of the table, whose order it takes.
  const std::string page = source_file("web/page.js");
  const size_t offered = page.find("const kOffered = {");
  ASSERT_NE(offered, std::string::npos) << "web/page.js";
  for (size_t at = page.find('\n', offered) + 1; page.compare(at, 2, "};") != 0;
       at = page.find('\n', at) + 1) {
    const std::string name = page.substr(at + 2, page.find(':', at) - at - 2);
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << "web/page.js: " << name;
  }
  // The manual page's entry of --format names each form in bold, in its list
  // of forms.
  const std::string end_of_forms = ".\\\" END made by muntal-lists: forms\n";
  const std::string manual = source_file("doc/muntal.1");
  const size_t entry = manual.find(".BI \\-\\-format= NAME\n");
  ASSERT_NE(entry, std::string::npos);
  const std::string format_entry = manual.substr(entry, manual.find(end_of_forms, entry) - entry);
  const std::string korean_manual = source_file("doc/muntal.ko.1");
  const size_t korean_entry = korean_manual.find(".BI \\-\\-format= ");
  ASSERT_NE(korean_entry, std::string::npos);
  const std::string korean_format_entry = korean_manual.substr(
      korean_entry, korean_manual.find(end_of_forms, korean_entry) - korean_entry);
  const std::string fish = source_file("doc/completion/muntal.fish");
  const std::string readme = source_file("README.md");
  const std::string korean_readme = source_file("README.ko.md");
  const std::string help = long_help_text();
  for (const OutputForm& form : output_forms()) {
    const std::string quoted = std::string("`") + form.name + "`";
    EXPECT_NE(readme.find(quoted), std::string::npos) << "README.md: " << form.name;
    EXPECT_NE(korean_readme.find(quoted), std::string::npos) << "README.ko.md: " << form.name;
    EXPECT_NE(format_entry.find(std::string("\n.B ") + form.name + "\n"), std::string::npos)
        << "manual page: " << form.name;
    EXPECT_NE(korean_format_entry.find(std::string("\n.B ") + form.name + "\n"), std::string::npos)
        << "Korean manual page: " << form.name;
    EXPECT_NE(fish.find(std::string(" ") + form.name), std::string::npos) << "fish: " << form.name;
    EXPECT_NE(help.find(std::string(form.name) + "  "), std::string::npos) << "--help";
    EXPECT_NE(help.find(form.help), std::string::npos) << "--help";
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

TEST(CliDocs, ColourNamesAndTheFormsWithoutColourAsTheTablesHaveThem) {
  // The forms without colour, as the manual pages and the READMEs name them
  // ("every form but text"; in Korean "text를 뺀").
  std::string plain, plain_code;
  for (const OutputForm& form : output_forms()) {
    if (form.takes_colour || form.format == OutputFormat::half)
      continue;  // half: as --half --color
    plain += std::string(plain.empty() ? "" : ", ") + form.name;
    plain_code += std::string(plain_code.empty() ? "" : ", ") + "`" + form.name + "`";
  }
  const std::string without = "\xeb\xa5\xbc \xeb\xba\x80";  // "를 뺀"
  const struct {
    const char* path;
    bool manual;        // a manual page: the entry runs to the next .TP, not to the line end
    const char* entry;  // where the --color entry begins
    std::string but;    // how it names the forms without colour
  } docs[] = {
      {"doc/muntal.1", true, ".BI \\-\\-color= NAME\n", "every form but " + plain + ":"},
      {"doc/muntal.ko.1", true, ".BI \\-\\-color= ", plain + without},
      {"README.md", false, "| `--color=NAME`", "every form but " + plain_code + ";"},
      {"README.ko.md", false, "| `--color=NAME`", plain_code + without},
  };
  for (const auto& doc : docs) {
    SCOPED_TRACE(doc.path);
    const std::string text = source_file(doc.path);
    const size_t at = text.find(doc.entry);
    ASSERT_NE(at, std::string::npos);
    const std::string entry = text.substr(at, text.find(doc.manual ? "\n.TP" : "\n", at + 1) - at);
    EXPECT_NE(entry.find(doc.but), std::string::npos) << entry;
    if (!doc.manual) continue;
    // The manual pages name each colour in bold.
    for (const char* name : color_names()) {
      EXPECT_NE(entry.find(std::string("\n.BR ") + name + " ,\n"), std::string::npos) << name;
    }
  }
}

// The bash completion, run by bash on the words bash would hand it, in a
// scratch folder that holds a file named "-q" (which the pattern "-?" would match).
std::string complete(const std::vector<std::string>& words) {
  std::string script =
      "scratch=$(mktemp -d) && cd \"$scratch\" && touch ./-q || exit 1; trap 'rm -r \"$scratch\"' "
      "EXIT; source \"$MUNTAL_SOURCE_DIR/doc/completion/muntal.bash\"; COMP_WORDS=(";
  // Single quotes keep bash from expanding "-?" while it builds the array, so a word given here
  // must not contain a single quote itself.
  for (const std::string& w : words) script += "'" + w + "' ";
  // COMP_CWORD counts from 0, so the last word is the one being completed. With no replies printf
  // still writes its format once, which is why an empty completion reads as a single line feed.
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

// A scratch folder with a stand-in muntal on PATH whose --list-fonts lists
// `fonts` as muntal does (a header, the names in a column of their own), for
// the completions of --font; shell code that makes it and removes it after.
std::string fake_font_list(const std::vector<std::string>& fonts) {
  std::string listing = "FONT                    KIND     SYLLABLES  FILE\n";
  for (const std::string& font : fonts) {
    std::string name = font;
    name.resize(std::max<size_t>(name.size() + 2, 24), ' ');
    listing += name + "outline          0  /fonts/x.ttf\n";
  }
  return "scratch=$(mktemp -d) || exit 1; trap 'rm -r \"$scratch\"' EXIT; mkdir \"$scratch/bin\"; "
         "cat > \"$scratch/bin/muntal\" <<'END_OF_STUB'\n#!/bin/sh\ncat <<'END_OF_LIST'\n" +
         listing +
         "END_OF_LIST\nEND_OF_STUB\n"
         "chmod +x \"$scratch/bin/muntal\"; PATH=\"$scratch/bin:$PATH\"; ";
}

const std::vector<std::string> kFakeFonts = {"Noto Sans CJK KR", "Noto Sans CJK KR:style=Bold",
                                             "Noto Serif", "NanumGothic", "나눔명조"};

std::string source_dir() {
  const char* dir = std::getenv("MUNTAL_SOURCE_DIR");
  return dir != nullptr ? dir : MUNTAL_SOURCE_DIR;
}

// The bash completion of --font, with the fonts of fake_font_list.
std::string complete_font(const std::vector<std::string>& words) {
  std::string script = fake_font_list(kFakeFonts) + "source '" + source_dir() +
                       "/doc/completion/muntal.bash'; COMP_WORDS=(";
  for (const std::string& w : words) {
    script += "'";
    for (char c : w) script += c == '\'' ? std::string("'\\''") : std::string(1, c);
    script += "' ";
  }
  script += "); COMP_CWORD=" + std::to_string(words.size() - 1) +
            "; _muntal; printf '%s\\n' \"${COMPREPLY[@]}\"";
  ProcessResult r = run_process("/bin/bash", {"-c", script}, "", SpawnOptions{});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(CliDocs, CompletionsOfFontNamesAreQuoted) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  // One candidate per family, quoted where it holds a blank; styles left out.
  EXPECT_EQ(complete_font({"muntal", "--font", "=", "Noto"}), "'Noto Sans CJK KR'\n'Noto Serif'\n");
  EXPECT_EQ(complete_font({"muntal", "--font=Noto S"}),
            "--font='Noto Sans CJK KR'\n--font='Noto Serif'\n");
  EXPECT_EQ(complete_font({"muntal", "--font", "'Noto Sans"}), "'Noto Sans CJK KR'\n");
  EXPECT_EQ(complete_font({"muntal", "--font", "Nanum"}), "NanumGothic\n");
  EXPECT_EQ(complete_font({"muntal", "--font", "나눔"}), "'나눔명조'\n");
  EXPECT_EQ(complete_font({"muntal", "--font", "cl"}), "classic\n");
}

TEST(CliDocs, FishCompletion) {
  if (access("/usr/bin/fish", X_OK) != 0) GTEST_SKIP() << "no fish (/usr/bin/fish)";
  auto complete_fish = [](const std::string& line) {
    const std::string script = fake_font_list(kFakeFonts) + "exec /usr/bin/fish --no-config -c " +
                               "\"source '" + source_dir() +
                               "/doc/completion/muntal.fish'; complete -C '" + line + "'\"";
    ProcessResult r = run_process("/bin/sh", {"-c", script}, "", SpawnOptions{});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  EXPECT_EQ(complete_fish("muntal --ali"), "--align\twhere each block stands\n");
  // Every form, in fish's order.
  std::vector<std::string> forms, offered;
  for (const OutputForm& form : output_forms())
    forms.push_back(std::string("--format=") + form.name);
  const std::string out = complete_fish("muntal --format=");
  for (size_t at = 0; at < out.size();) {
    const size_t eol = out.find('\n', at);
    offered.push_back(out.substr(at, out.find('\t', at) - at));
    at = eol + 1;
  }
  std::sort(forms.begin(), forms.end());
  EXPECT_EQ(offered, forms);
  const std::string fonts = complete_fish("muntal --font=Noto");
  EXPECT_NE(fonts.find("--font=Noto Sans CJK KR\t"), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find("style"), std::string::npos) << fonts;
}

TEST(CliDocs, ZshCompletionParses) {
  if (access("/usr/bin/zsh", X_OK) != 0) GTEST_SKIP() << "no zsh (/usr/bin/zsh)";
  ProcessResult r = run_process("/usr/bin/zsh", {"-n", source_dir() + "/doc/completion/_muntal"},
                                "", SpawnOptions{});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(CliDocs, BashCompletion) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  EXPECT_EQ(complete({"muntal", "--ali"}), "--align=\n");
  EXPECT_EQ(complete({"muntal", "--al"}), "--align=\n--all-syllables\n");
  EXPECT_EQ(complete({"muntal", "--ter"}), "--terminal\n--termwidth\n");
  // bash splits "--align=ce" at the "=" by default.
  EXPECT_EQ(complete({"muntal", "--align", "=", "ce"}), "center\n");
  // When the word arrives unsplit, the reply has to repeat "--align=", since it replaces the whole
  // word; after a split at "=" only "center" is replaced.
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
