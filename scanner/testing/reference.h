// Plain reference versions of the syllable parser and the line scanner for the
// tests: straight recursion and naive scans, written from the rules alone, so
// that the memo, the explicit stack and the scanner's shortcuts can be checked
// against them on many inputs. Only for short lines: the recursion is exponential.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "banner/token.h"
#include "base/option_state.h"
#include "base/run_state.h"
#include "base/text.h"
#include "scanner/jamo_tables.h"

namespace muntal::reference {

struct Match {
  const char* canonical = nullptr;
  int length = 0;
};

inline Match match(const char* text, JamoTable table, int capitals) {
  for (const JamoEntry& row : table) {
    const char* spellings[] = {row.canonical, row.alternates[0], row.alternates[1],
                               row.alternates[2]};
    for (const char* spelling : spellings) {
      if (spelling == nullptr) continue;
      int n = match_keyword(spelling, text, capitals);
      if (n > 0) return {row.canonical, n};
    }
  }
  return {};
}

inline int boundary(const OptionState& o, char c, int capitals_rule, int at_continues) {
  unsigned char u = static_cast<unsigned char>(c);
  if (at_continues && u == '@') return 0;
  if (u >= 0x80) return 1;
  if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))) return 1;
  if (c == o.delim_char) return 1;
  if (capitals_rule && u >= 'A' && u <= 'Z') return 1;
  return 0;
}

struct Syllable {
  std::string text;
  int consumed = 0;
  bool operator==(const Syllable&) const = default;
};

// The parser as plain recursion. With `memo` set, answers are kept by offset
// from `base` and need_initial, as the real parser keeps them per line; every
// call, remembered or not, appends its trace to `trace` when debug5 is on.
class Parser {
 public:
  Parser(const OptionState& options, const char* base) : o_(options), base_(base) {}
  bool use_memo = false;
  std::string trace;

  std::optional<Syllable> parse(const char* text, int remaining, int need_initial) {
    if (o_.debug5) trace += "ymsyllable(\"" + std::string(text) + "\")";
    std::pair<long, int> key{text - base_, need_initial};
    if (use_memo) {
      auto found = memo_.find(key);
      if (found != memo_.end()) return found->second;
    }
    std::optional<Syllable> answer = compute(text, remaining, need_initial);
    if (use_memo) memo_[key] = answer;
    return answer;
  }

 private:
  std::optional<Syllable> compute(const char* p, int remaining, int need_initial) {
    const int caps = o_.capitals;
    const bool archaic = o_.archaic_letters;
    Syllable s;
    Match initial;
    if (archaic) initial = match(p, ArchaicInitialTable, caps);
    if (!initial.canonical) initial = match(p, InitialTable, caps);
    if (initial.canonical) {
      s.text += initial.canonical;
      s.consumed += initial.length;
      p += initial.length;
      remaining -= initial.length;
      if (remaining <= 0) return std::nullopt;
      if (boundary(o_, *p, caps, 1)) return std::nullopt;
    } else if (need_initial) {
      return std::nullopt;
    }
    Match vowel;
    if (archaic) vowel = match(p, ArchaicVowelTable, caps);
    if (!vowel.canonical) vowel = match(p, VowelTable, caps);
    if (!vowel.canonical) return std::nullopt;
    s.text += vowel.canonical;
    s.consumed += vowel.length;
    p += vowel.length;
    remaining -= vowel.length;
    if (remaining <= 0 || boundary(o_, *p, caps, 1) || parse(p, remaining, 0)) return s;
    std::vector<JamoTable> tables;
    if (archaic) tables.push_back(ArchaicFinalTable);
    tables.push_back(FinalTable);
    tables.push_back(ClusterFinalTable);
    for (JamoTable table : tables) {
      Match f = match(p, table, caps);
      if (!f.canonical) continue;
      int n = f.length;
      if (remaining - n <= 0 || boundary(o_, p[n], caps, 0) || parse(p + n, remaining - n, 1)) {
        s.text += f.canonical;
        s.consumed += n;
        return s;
      }
    }
    return std::nullopt;
  }

  const OptionState& o_;
  const char* base_;
  std::map<std::pair<long, int>, std::optional<Syllable>> memo_;
};

inline std::optional<Syllable> marked_letter(const OptionState& o, const char* text) {
  if (text[0] == '\0' || text[0] != o.jamo_mark_char) return std::nullopt;
  Match m;
  if (o.archaic_letters) m = match(text + 1, ArchaicLetterTable, o.capitals);
  if (!m.canonical) m = match(text + 1, LetterTable, o.capitals);
  if (!m.canonical) return std::nullopt;
  return Syllable{m.canonical, m.length + 1};
}

// One token as the tests write it down: "s:han" a syllable, "l:k" a stand-alone
// letter, "p:x" plain text, "t:x" a pass-through line, "end" the end of input;
// any other combination of flags spells them out.
inline std::string describe(const char* text, int romanized, int whole, int mode) {
  if (text == nullptr) return romanized || whole || mode ? "?null" : "end";
  if (romanized && whole && mode == 1) return std::string("s:") + text;
  if (romanized && !whole && mode == 1) return std::string("l:") + text;
  if (!romanized && !whole && mode == 1) return std::string("p:") + text;
  if (!romanized && !whole && mode == 0) return std::string("t:") + text;
  char flags[32];
  std::snprintf(flags, sizeof flags, "?%d%d%d:", romanized, whole, mode);
  return flags + std::string(text);
}

// A typed token of the line scanner as describe() writes it down: the kinds
// fold into the flags the rules give tokens (a symbol, a blank, a tab and a
// line end are plain text there).
inline std::string describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::end_of_input:
      return describe(nullptr, 0, 0, 0);
    case TokenKind::pass_through:
      return describe(token.text, 0, 0, 0);
    case TokenKind::syllable:
      return describe(token.text, 1, 1, 1);
    case TokenKind::letter:
      return describe(token.text, 1, 0, 1);
    default:
      return describe(token.text, 0, 0, 1);
  }
}

// The line scanner walked exactly by the rules: sscanf on the line itself,
// every run measured afresh, every acronym check walked in full. An empty marker
// never matches when both are empty, and the line ends at its count or its NUL.
inline std::vector<std::string> scan(const OptionState& o, RunState& run, const char* text,
                                     int length, std::string* trace) {
  std::vector<std::string> tokens;
  // A count short of the NUL ends the line there.
  std::string counted(text, std::min<size_t>(std::strlen(text), std::max(length, 0)));
  text = counted.c_str();
  Parser parser(o, text);
  parser.use_memo = true;
  auto run_length = [&](const char* p) {
    int n = 0;
    while (!boundary(o, p[n], 0, 0)) ++n;
    return n;
  };
  auto marker = [&](const char* p, const char* m) {
    if (m[0] == '\0' && o.ym_on_marker[0] == '\0' && o.ym_off_marker[0] == '\0') return false;
    return std::strncmp(p, m, std::strlen(m)) == 0;
  };
  const int nul = static_cast<int>(std::strlen(text));
  int at = 0;
  int remaining = length;
  while (remaining > 0 && at < nul) {
    const char* p = text + at;
    int advance = 1;
    unsigned int a, b;
    if (is_lead_byte(static_cast<unsigned char>(*p))) {
      tokens.push_back("p:" + std::string(p, remaining >= 2 && p[1] ? 2 : 1));
      advance = 2;
    } else if (std::strncmp(p, "<ks:", 4) == 0 && std::sscanf(p, "<ks:%02x%02x>", &a, &b) == 2) {
      tokens.push_back("p:" + std::string(p, std::min({9, remaining, nul - at})));
      advance = 9;
    } else if (run.in_romanized) {
      std::optional<Syllable> unit;
      bool whole = false;
      bool latin = false;
      if (marker(p, o.ym_off_marker)) {
        advance = static_cast<int>(std::strlen(o.ym_off_marker));
        run.in_romanized = 0;
        at += advance;
        remaining -= advance;
        continue;
      }
      int capitals = 0;
      while (p[capitals] >= 'A' && p[capitals] <= 'Z') ++capitals;
      if (o.capitals && capitals >= 2) {
        int r = run_length(p);
        const char* q = p;
        while (r > 0) {
          std::optional<Syllable> s = parser.parse(q, remaining, 0);
          if (!s) break;
          q += s->consumed;
          r -= s->consumed;
        }
        latin = r != 0;
      }
      if (!latin) {
        unit = marked_letter(o, p);
        if (!unit) {
          unit = parser.parse(p, remaining, 0);
          whole = unit.has_value();
        }
      }
      if (unit) {
        tokens.push_back((whole ? "s:" : "l:") + unit->text);
        advance = unit->consumed;
        if (p[advance] != '\0' && p[advance] == o.delim_char) ++advance;
      } else {
        int n = run_length(p);
        advance = n > 0 ? n : 1;
        tokens.push_back("p:" + std::string(p, advance));
      }
    } else if (marker(p, o.ym_on_marker)) {
      advance = static_cast<int>(std::strlen(o.ym_on_marker));
      run.in_romanized = 1;
    } else {
      tokens.push_back("p:" + std::string(p, 1));
    }
    at += advance;
    remaining -= advance;
  }
  tokens.push_back("p:\n");
  if (trace != nullptr) *trace = parser.trace;
  return tokens;
}

}  // namespace muntal::reference
