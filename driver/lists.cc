// The made lists: each a function of the tables.
#include "driver/lists.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "banner/output_form.h"
#include "base/option_state.h"
#include "driver/input.h"
#include "driver/long_options.h"
#include "driver/option_values.h"

namespace muntal {

namespace {

std::string joined(const std::vector<std::string>& words, const char* between = " ") {
  std::string out;
  for (const std::string& word : words) {
    if (!out.empty()) out += between;
    out += word;
  }
  return out;
}

// Words wrapped into lines of at most `width` columns, each after `indent`.
std::string wrapped(const std::vector<std::string>& words, const std::string& indent,
                    size_t width) {
  std::string out;
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
      out += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) out += indent + line + "\n";
  return out;
}

const OptionValues& values_of(const LongOption& option) {
  static const OptionValues kUnknown = {"", "", ValueKind::free, ""};
  const OptionValues* values = find_option_values(option);
  return values != nullptr ? *values : kUnknown;
}

// ---- bash

std::string bash_long(const std::string&) {
  std::vector<std::string> names;
  for (const LongOption& option : long_options()) {
    names.push_back(std::string("--") + option.name +
                    (option.value == LongOptionValue::required ? "=" : ""));
  }
  std::sort(names.begin(), names.end());
  names.front() = "local long=\"" + names.front();
  std::string body = wrapped(names, "    ", 100);
  body.erase(0, 2);  // the first line is indented as a line of the function
  body.pop_back();
  return body + "\"\n";
}

std::string bash_values(const std::string&) {
  std::string out;
  for (const LongOption& option : long_options()) {
    if (option.value != LongOptionValue::required) continue;
    const OptionValues& values = values_of(option);
    if (values.kind == ValueKind::fonts) {
      out += std::string("      --") + option.name +
             ") _muntal_fonts \"$joined\" \"$value\"; return 0 ;;\n";
      continue;
    }
    const std::vector<std::string> words = completed_values(values);
    if (words.empty()) continue;
    out += std::string("      --") + option.name + ") values=\"" + joined(words) + "\" ;;\n";
  }
  return out;
}

// ---- zsh

// Text in single quotes for zsh and fish: ' as '\''.
std::string single_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Brackets and colons in a zsh _arguments description.
std::string zsh_escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '[' || c == ']') out += '\\';
    out += c;
  }
  return out;
}

std::string zsh_arguments(const std::string&) {
  std::string out;
  for (const LongOption& option : long_options()) {
    const OptionValues& values = values_of(option);
    const std::string summary = zsh_escaped(values.summary);
    const bool takes = option.value == LongOptionValue::required;
    std::string action;
    if (takes) {
      const std::string label = values.kind == ValueKind::forms    ? "form"
                                : values.kind == ValueKind::colors ? "colour"
                                : values.kind == ValueKind::fonts  ? "font"
                                : option.value_name != nullptr     ? option.value_name
                                                                   : "value";
      std::string lower;
      for (char c : label) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (values.kind == ValueKind::fonts) {
        action = ":" + lower + ":_muntal_fonts";
      } else {
        const std::vector<std::string> words = completed_values(values);
        action = ":" + lower + ":";
        if (!words.empty()) {
          action += '(';
          action += joined(words);
          action += ')';
        }
      }
    }
    // --help, --version and --list-fonts stand alone.
    const bool alone = option.name == std::string("help") ||
                       option.name == std::string("version") ||
                       option.name == std::string("list-fonts");
    std::string exclusive = alone ? "(- *)" : "";
    if (option.short_name != 0 && !alone) exclusive = std::string("(-") + option.short_name + ")";
    std::string entry = exclusive;
    entry += "--";
    entry += option.name;
    if (takes) entry += "=";
    entry += "[" + summary + "]";
    entry += action;
    out += "  " + single_quoted(entry) + "\n";
    if (option.short_name != 0) {
      std::string other = alone ? "(- *)" : "(--";
      if (!alone) {
        other += option.name;
        other += ")";
      }
      other += "-";
      other += option.short_name;
      if (takes) other += "+";
      other += "[" + summary + "]";
      other += action;
      out += "  " + single_quoted(other) + "\n";
    }
  }
  return out;
}

// ---- fish

std::string fish_completions(const std::string&) {
  std::string out;
  for (const LongOption& option : long_options()) {
    const OptionValues& values = values_of(option);
    std::string line = "complete -c muntal -l " + std::string(option.name);
    if (option.short_name != 0) line += std::string(" -s ") + option.short_name;
    line += " -d " + single_quoted(values.summary);
    if (option.value == LongOptionValue::required) {
      if (values.kind == ValueKind::fonts) {
        line += " -r -F -a '(__muntal_fonts)'";
      } else {
        const std::vector<std::string> words = completed_values(values);
        line += words.empty() ? " -x" : " -x -a " + single_quoted(joined(words));
      }
    }
    out += line + "\n";
  }
  return out;
}

// ---- the fuzz dictionary

std::string dictionary(const std::string&) {
  std::string out;
  for (const LongOption& option : long_options()) {
    const std::string name = std::string("--") + option.name;
    if (option.value != LongOptionValue::required) {
      out += "\"" + name + "\"\n";
      continue;
    }
    out += "\"" + name + "=\"\n";
    for (const std::string& word : completed_values(values_of(option))) {
      out += "\"" + name + "=" + word + "\"\n";
    }
  }
  return out;
}

// ---- the page's tables

std::string js_string(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  return out + "\"";
}

std::string web_tables(const std::string&) {
  std::string out =
      "// Made by muntal-lists from the program's tables (driver/lists.cc): do not\n"
      "// edit; cmake --build build --target lists writes it again.\n"
      "\n"
      "// The output forms, in the order of the program's table: name, help line,\n"
      "// whether --color colours it, whether it is an image (its body held to the\n"
      "// end), whether its lines are drawn apart.\n"
      "export const kFormTable = [\n";
  for (const OutputForm& form : output_forms()) {
    out += std::string("  { name: ") + js_string(form.name) + ", help: " + js_string(form.help) +
           ", colour: " + (form.takes_colour ? "true" : "false") +
           ", image: " + (form.holds_body ? "true" : "false") +
           ", linesApart: " + (form.lines_apart ? "true" : "false") + " },\n";
  }
  out += "];\n\n// The colour names of --color=NAME (and bright-NAME), black to white.\n";
  out += "export const kColorNames = [";
  bool first = true;
  for (const char* name : color_names()) {
    out += std::string(first ? "" : ", ") + js_string(name);
    first = false;
  }
  out += "];\n\n// Their palette (the xterm one): the 8, then their bright forms.\n";
  out += "export const kPalette = [\n";
  for (const Rgb& rgb : palette()) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "  [%d, %d, %d],\n", rgb.red, rgb.green, rgb.blue);
    out += entry;
  }
  char tail[512];
  std::snprintf(tail, sizeof tail,
                "];\n\n"
                "// The rainbow: hues from 0 (red) to this many degrees over the banner's width.\n"
                "export const kRainbowLastHue = %d;\n\n"
                "// The longest line the program reads: its line buffer of %d bytes holds\n"
                "// the line, its line feed and a NUL, and a line that fills it is an error.\n"
                "export const kLineLimit = %d;\n",
                kRainbowLastHue, kLineCapacity, kLineCapacity - 3);
  return out + tail;
}

// ---- the manual pages

// The translations of a catalogue (a .po file): msgid to msgstr, the fuzzy
// and empty ones left out.
std::map<std::string, std::string> catalogue(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::map<std::string, std::string> messages;
  std::string line, msgid, msgstr, *into = nullptr;
  bool fuzzy = false;
  auto flush = [&] {
    if (!fuzzy && !msgid.empty() && !msgstr.empty()) messages[msgid] = msgstr;
    msgid.clear();
    msgstr.clear();
    into = nullptr;
    fuzzy = false;
  };
  auto string_of = [](const std::string& text) {
    std::string out;
    const size_t open = text.find('"');
    for (size_t i = open + 1; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) {
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
      } else {
        out += text[i];
      }
    }
    return out;
  };
  while (std::getline(in, line)) {
    if (line.empty()) {
      flush();
    } else if (line.rfind("#,", 0) == 0) {
      fuzzy = fuzzy || line.find("fuzzy") != std::string::npos;
    } else if (line.rfind("msgid ", 0) == 0) {
      into = &msgid;
      msgid = string_of(line);
    } else if (line.rfind("msgstr ", 0) == 0) {
      into = &msgstr;
      msgstr = string_of(line);
    } else if (line[0] == '"' && into != nullptr) {
      *into += string_of(line);
    }
  }
  flush();
  return messages;
}

// Text for roff: hyphens as \-, a backslash doubled, a line that would begin
// with a dot or a quote after \&.
std::string roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '-') {
      out += "\\-";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// A form's entry (OutputForm::about) in `language` ("" for the English of the
// table), from the catalogue of root/po.
std::vector<std::string> form_entries(const std::string& root, const char* language) {
  std::map<std::string, std::string> translated;
  if (*language != '\0') translated = catalogue(root + "/po/" + language + ".po");
  std::vector<std::string> entries;
  for (const OutputForm& form : output_forms()) {
    const auto found = translated.find(form.about);
    entries.push_back(found != translated.end() ? found->second : form.about);
  }
  return entries;
}

// An entry for roff: the words in backquotes bold, the lines cut at blanks
// before 80 columns.
std::string roff_entry(const std::string& entry) {
  std::vector<std::string> words;
  std::string word;
  bool bold = false;
  for (char c : entry + " ") {
    if (c == '`') {
      word += bold ? "\\fR" : "\\fB";
      bold = !bold;
    } else if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else if (c == '-' || c == '\\') {
      word += '\\';
      word += c;
    } else {
      word += c;
    }
  }
  std::string out;
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty() && line.size() + 1 + w.size() > 79) {
      out += (line[0] == '.' || line[0] == '\'' ? "\\&" : "") + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + w;
  }
  if (!line.empty()) out += (line[0] == '.' || line[0] == '\'' ? "\\&" : "") + line + "\n";
  return out;
}

// The forms of the manual page, one tagged paragraph each.
std::string manual_forms(const std::string& root, const char* language) {
  const std::vector<std::string> entries = form_entries(root, language);
  std::string out = ".RS\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    out += ".TP 10\n.B " + roff(output_forms()[i].name) + "\n" + roff_entry(entries[i]);
  }
  return out + ".RE\n";
}

std::string english_forms(const std::string& root) {
  return manual_forms(root, "");
}

std::string korean_forms(const std::string& root) {
  return manual_forms(root, "ko");
}

// The forms of a README, one item each, the name in code.
std::string readme_forms(const std::string& root, const char* language) {
  const std::vector<std::string> entries = form_entries(root, language);
  std::string out;
  for (size_t i = 0; i < entries.size(); ++i) {
    out += std::string("- `") + output_forms()[i].name + "`: " + entries[i] + "\n";
  }
  return out;
}

std::string english_readme_forms(const std::string& root) {
  return readme_forms(root, "");
}

std::string korean_readme_forms(const std::string& root) {
  return readme_forms(root, "ko");
}

// The npm package's type of the format option, its comment naming the forms.
std::string typescript_forms(const std::string&) {
  std::string names;
  for (const OutputForm& form : output_forms()) {
    names += std::string(names.empty() ? "" : ", ") + "\"" + form.name + "\"";
  }
  return "  /** The output form, one of " + names + "; \"text\" is the default. */\n" +
         "  format?: string;\n";
}

constexpr MadeList MadeListTable[] = {
    {"doc/muntal.1", "forms", english_forms},
    {"doc/muntal.ko.1", "forms", korean_forms},
    {"README.md", "forms", english_readme_forms},
    {"README.ko.md", "forms", korean_readme_forms},
    {"doc/completion/muntal.bash", "long options", bash_long},
    {"doc/completion/muntal.bash", "option values", bash_values},
    {"doc/completion/_muntal", "long options", zsh_arguments},
    {"doc/completion/muntal.fish", "long options", fish_completions},
    {"fuzz/muntal.dict", "long options", dictionary},
    {"web/tables.js", nullptr, web_tables},
    {"web/npm/muntal.d.ts", "forms", typescript_forms},
};

}  // namespace

std::span<const MadeList> made_lists() {
  return MadeListTable;
}

namespace {

// Where the marker line "WHAT made by muntal-lists: NAME" is in `text` from
// `from` (the name ends the line, or a blank follows it: "-->" of a comment).
size_t marker(const std::string& text, const std::string& mark, size_t from) {
  for (size_t at = text.find(mark, from); at != std::string::npos; at = text.find(mark, at + 1)) {
    const size_t after = at + mark.size();
    if (after < text.size() && (text[after] == '\n' || text[after] == ' ')) return at;
  }
  return std::string::npos;
}

}  // namespace

std::optional<std::string> with_block(const std::string& text, const char* name,
                                      const std::string& content) {
  const size_t b = marker(text, std::string("BEGIN made by muntal-lists: ") + name, 0);
  if (b == std::string::npos) return std::nullopt;
  const size_t begin_end = text.find('\n', b);
  if (begin_end == std::string::npos) return std::nullopt;
  const size_t from = begin_end + 1;
  const size_t e = marker(text, std::string("END made by muntal-lists: ") + name, from);
  if (e == std::string::npos) return std::nullopt;
  // The end marker's line begins with its comment mark.
  const size_t to = text.rfind('\n', e);
  if (to == std::string::npos || to < from - 1) return std::nullopt;
  return text.substr(0, from) + content + text.substr(to + 1);
}

}  // namespace muntal
