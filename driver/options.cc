// Option keywords: one table of keyword and action, tried in order, first
// match wins. The order matters only through that rule (e.g. "q" takes any
// text beginning with q).
#include "driver/options.h"

#include <climits>
#include <cstring>

#include "base/fatal.h"
#include "base/text.h"
#include "driver/diagnostics.h"

namespace muntal {

// Turns option text into changes of the option state and the run state. apply_option() finds the
// first keyword that begins the text and hands what follows to that entry's action;
// process_switch() tries this first and then the switches that only the command line has. Word
// parameters go through read_string_parameter(), the width and the debug level through
// read_number(). reconcile_ks_options() comes after all switches, because it judges the
// combination of flags they left. The two keyword lists only answer whether a text begins with a
// listed keyword and change nothing.
const char* const tool_keyword_list[] = {"delim", "capon", "capoff", "nath", "ymon",
                                         "ymoff", "inym",  "outym",  nullptr};
// The words of both lists also have entries in OptionKeywordTable, but not the other way round:
// "kw" is applied yet not listed. A new keyword has to be added to a list as well if drop_listed
// is to drop its lines.
const char* const common_keyword_list[] = {"vvoice", "nvoice", "norm", "trans", "notra",
                                           "optdft", "dump",   "q",    nullptr};

namespace {

// What a classic message echoes of typed text: its C0 controls and DEL
// escaped, as they always were; at a terminal every control it obeys.
std::string classic_echo(const RunState& run, const char* text) {
  return run.errors_terminal ? escape_terminal_controls(text) : escape_controls(text);
}

// Action of a keyword: `rest` is the option text right after the keyword.
// Returns what apply_option returns.
using OptionAction = int16_t (*)(OptionState& state, RunState& run, const char* rest, Output& err);

// `apply` is a plain function pointer, so a lambda in the table must not capture anything; what it
// needs comes in through its parameters.
struct OptionKeyword {
  const char* keyword;
  OptionAction apply;
};

// The text after an optional "=" that follows blanks, for the word parameters.
// When only blanks are left the text stays where it is.
const char* word_parameter_start(const char* rest) {
  // For " =  ab" the result is "  ab": the blanks after "=" stay, and read_string_parameter()
  // skips them.
  if (const char* p = skip_blanks(rest)) rest = p;
  if (*rest == '=') ++rest;
  return rest;
}

// "delim = ;" sets ';'. When no character is found the delimiter becomes a blank and the option
// still counts as applied, where set_nath() would refuse. Only the first character counts; the
// rest of the text is ignored.
int16_t set_delim(OptionState& s, RunState&, const char* rest, Output&) {
  char c = ' ';
  if (const char* p = skip_blanks(rest)) {
    if (*p == '=') ++p;
    if (const char* q = skip_blanks(p)) c = *q;
  }
  s.delim_char = c;
  s.delim_changed = 1;
  return 1;
}

// Both refusals come before a field is written, so a missing character leaves the state as it was.
// On the command line the 0 makes process_switch() go on to its own switches and end with the
// unknown option error.
int16_t set_nath(OptionState& s, RunState&, const char* rest, Output&) {
  const char* p = skip_blanks(rest);
  if (p == nullptr) return 0;
  if (*p == '=') ++p;
  p = skip_blanks(p);
  if (p == nullptr) return 0;
  s.jamo_mark_char = *p;
  s.jamo_mark_changed = 1;
  return 1;
}

// Hands over all the text after "=", not one character, and leaves the judgement to
// set_banner_ink(). Its refusal becomes 0, the same answer as for a keyword that did not match.
int16_t set_banc(OptionState& s, RunState&, const char* rest, Output&) {
  const char* p = skip_blanks(rest);
  if (p == nullptr) return 0;
  if (*p == '=') ++p;
  // No blank skipping after "=": "banc= " makes the ink a blank.
  return set_banner_ink(s, p) ? 1 : 0;
}

// With nothing after the keyword it returns 0, but a width that set_banner_width() refuses is
// fatal. "banw=80" returns 80 rather than 1; process_switch() only asks whether the result is
// non-zero.
int16_t set_banw(OptionState& s, RunState&, const char* rest, Output&) {
  const char* p = skip_blanks(rest);
  if (p == nullptr) return 0;
  if (*p == '=') ++p;
  int width = read_number(p);
  if (!set_banner_width(s, width)) {
    fatal_error(1, "//banw[=]%d illegal. min %d .. max %d\n", width, kMinBannerWidth,
                kMaxBannerWidth);
  }
  return static_cast<int16_t>(width);
}

// Since a keyword matches any text it begins, an entry is never reached if an earlier keyword
// begins its own: "quiet" placed below "q" would run the action of "q". An action must return
// non-zero once it has applied its option, or the caller takes it for unmatched.
constexpr OptionKeyword OptionKeywordTable[] = {
    {"kw",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       // "jh" is not checked here; both flags may be set until reconcile_ks_options() rejects the
       // pair.
       s.kw = 1;
       s.ks_code_chosen = 1;
       return 1;
     }},
    {"jh",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       s.jh = 1;
       s.ks_code_chosen = 1;
       return 1;
     }},
    {"an",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       s.an = 1;
       s.ks_marker_chosen = 1;
       // "an", "kh", "kson" and "ksoff" write the same two markers, so the later one holds: "an"
       // followed by "kson=<" leaves "<" and ":]".
       std::strcpy(s.ks_on_marker, "[:");
       std::strcpy(s.ks_off_marker, ":]");
       return 1;
     }},
    {"kh",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       s.kh = 1;
       s.ks_marker_chosen = 1;
       std::strcpy(s.ks_on_marker, "{");
       std::strcpy(s.ks_off_marker, "}");
       return 1;
     }},
    {"capon",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       s.capitals = 1;
       s.capitals_changed = 1;
       return 1;
     }},
    {"capoff",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       s.capitals = 0;
       s.capitals_changed = 1;
       return 1;
     }},
    {"jnew", [](OptionState& s, RunState&, const char*, Output&) -> int16_t { return s.jnew = 1; }},
    {"dump", [](OptionState& s, RunState&, const char*, Output&) -> int16_t { return s.dump = 1; }},
    {"q", [](OptionState& s, RunState&, const char*, Output&) -> int16_t { return s.quiet = 1; }},
    {"jold",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       // The assignment and the return are separate because `return s.jnew = 0` would report that
       // nothing was applied. The other actions that clear a flag do the same.
       s.jnew = 0;
       return 1;
     }},
    {"vtrig",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t { return s.vtrig = 1; }},
    {"ntrig",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       s.vtrig = 0;
       return 1;
     }},
    {"vvoice",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t { return s.vvoice = 1; }},
    {"nvoice",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       s.vvoice = 0;
       return 1;
     }},
    {"norm", [](OptionState& s, RunState&, const char*, Output&) -> int16_t { return s.norm = 1; }},
    {"seox",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       s.archaic_letters = 1;
       s.archaic_changed = 1;
       return 1;
     }},
    {"dosv", [](OptionState& s, RunState&, const char*, Output&) -> int16_t { return s.dosv = 1; }},
    {"notra",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       s.transliterate = 0;
       s.trans_copy = 0;
       return 1;
     }},
    {"trans",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       s.transliterate = 1;
       s.trans_copy = 1;
       return 1;
     }},
    {"inym",
     [](OptionState&, RunState& run, const char*, Output&) -> int16_t {
       set_in_romanized(run, true);
       return 1;
     }},
    {"outym",
     [](OptionState&, RunState& run, const char*, Output&) -> int16_t {
       set_in_romanized(run, false);
       return 1;
     }},
    {"optrm",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       // "optrm", "optdft" and "optthru" set this one field, so the last of them given decides.
       s.option_line_mode = OptionLineMode::drop;
       return 1;
     }},
    {"optdft",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       s.option_line_mode = OptionLineMode::drop_listed;
       return 1;
     }},
    {"optthru",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       s.option_line_mode = OptionLineMode::pass_all;
       return 1;
     }},
    {"delim", set_delim},
    {"nath", set_nath},
    {"ymon",
     [](OptionState& s, RunState& run, const char* rest, Output& err) -> int16_t {
       // An empty parameter is allowed: "ymon=" stores an empty marker and still marks it as
       // changed.
       read_string_parameter(s, run, s.ym_on_marker, word_parameter_start(rest), "opt ymon", err);
       s.ym_on_changed = 1;
       return 1;
     }},
    {"ymoff",
     [](OptionState& s, RunState& run, const char* rest, Output& err) -> int16_t {
       read_string_parameter(s, run, s.ym_off_marker, word_parameter_start(rest), "opt ymoff", err);
       s.ym_off_changed = 1;
       return 1;
     }},
    {"kson",
     [](OptionState& s, RunState& run, const char* rest, Output& err) -> int16_t {
       read_string_parameter(s, run, s.ks_on_marker, word_parameter_start(rest), "opt kson", err);
       s.ks_on_changed = 1;
       // Set here as "an" and "kh" set it, which the YM markers above have no need of.
       s.ks_marker_chosen = 1;
       return 1;
     }},
    {"ksoff",
     [](OptionState& s, RunState& run, const char* rest, Output& err) -> int16_t {
       read_string_parameter(s, run, s.ks_off_marker, word_parameter_start(rest), "opt ksoff", err);
       s.ks_off_changed = 1;
       s.ks_marker_chosen = 1;
       return 1;
     }},
    {"banc", set_banc},
    {"banw", set_banw},
    // Beyond the classic set, tried last so that no classic keyword changes
    // meaning: the text encoding, the banner height and the syllables of
    // YM-Roman.
    {"utf8",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       set_text_encoding(s, TextEncoding::utf8);
       return 1;
     }},
    {"euckr",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       set_text_encoding(s, TextEncoding::euc_kr);
       return 1;
     }},
    {"sjis",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       set_text_encoding(s, TextEncoding::sjis);
       return 1;
     }},
    {"banh",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       set_half_height(s, true);
       return 1;
     }},
    {"banf",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       set_half_height(s, false);
       return 1;
     }},
    // Whether romanized syllables may be any modern syllable, or only the
    // 2350 of KS X 1001.
    {"modern",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       set_all_syllables(s, true);
       return 1;
     }},
    {"nomodern",
     [](OptionState& s, RunState&, const char*, Output&) -> int16_t {
       set_all_syllables(s, false);
       return 1;
     }},
};

}  // namespace

// For "banw=80" match_keyword() gives 4 and the action receives "=80". The search ends at the
// first match even when its action returns 0; later entries are not tried.
int16_t apply_option(OptionState& state, RunState& run, const char* text, Output& err) {
  for (const OptionKeyword& option : OptionKeywordTable) {
    int16_t n = match_keyword(option.keyword, text, 0);
    if (n != 0) return option.apply(state, run, text + n, err);
  }
  return 0;
}

// Text after the first word is ignored, so "ab cd" stores "ab". `field` must have room for
// kWordFieldSize bytes, which nothing here can check.
int read_string_parameter(const OptionState& state, const RunState& run, char* field,
                          const char* text, const char* label, Output& err) {
  const char* word = skip_blanks(text);
  if (word == nullptr) {
    field[0] = '\0';
  } else {
    int n = word_length(word);
    // A word of 19 characters and its NUL just fill the 20 bytes. The test stands before the copy,
    // so a word that is too long leaves the field untouched.
    if (n >= kWordFieldSize) {
      fatal_error(1, "line #%05ld, parameter too long: \"//%s %s.. \"\n", run.line_number, label,
                  classic_echo(run, text).c_str());
    }
    std::memcpy(field, word, static_cast<size_t>(n));
    field[n] = '\0';
  }
  // Shows the field as it was stored, not the text as typed.
  if (state.debug3) {
    write_message(err, "debug3: //%s: %s\n", label, classic_echo(run, field).c_str());
  }
  return 1;
}

// There is no sign of failure: "abc" gives 0 just as "0" does, and "80x" gives 80, so callers
// check the range themselves. Only one sign is taken, which makes "--5" 0.
int read_number(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  // Accumulate as a negative number so that INT_MIN itself is reachable, and
  // stop growing once past the range: the rest of the digits only clamp.
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // For 2147483648 the value is -214748364 after nine digits and -2147483648 after the tenth,
    // where it stops growing. With a minus sign that is INT_MIN; without one it is negated and
    // clamped to INT_MAX below. The last step can reach about ten times the int range, which long
    // long holds.
    if (value > -static_cast<long long>(INT_MAX) - 1) value = value * 10 - (*text - '0');
  }
  if (!negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Keywords are tried before "silent" and "debug", so a new keyword that begins either word would
// hide it. An empty text changes nothing and counts as applied, and "?" needs to be only the first
// character.
SwitchOutcome process_switch(OptionState& state, RunState& run, const char* text, Output& err) {
  if (text[0] == '\0') return SwitchOutcome::kApplied;
  if (text[0] == '?') {
    print_help(err);
    return SwitchOutcome::kHelpShown;
  }
  if (apply_option(state, run, text, err) != 0) return SwitchOutcome::kApplied;
  // Compared whole and in lower case, while "debug" below is matched as a prefix because its
  // number follows.
  if (std::strcmp(text, "silent") == 0) {
    state.output_enabled = 0;
    return SwitchOutcome::kApplied;
  }
  if (std::strncmp(text, "debug", 5) == 0) {
    uint8_t* flags[] = {&state.debug1, &state.debug2, &state.debug3, &state.debug4, &state.debug5};
    int level = read_number(text + 5);
    // Must come before the array is indexed. A bare "debug" reads as level 0 and is refused here
    // too; "debug3" sets only debug3, not the levels below it.
    if (level < 1 || level > 5) {
      fatal_error(1, "-%s opt out of range\n", classic_echo(run, text).c_str());
    }
    *flags[level - 1] = 1;
    return SwitchOutcome::kApplied;
  }
  // fatal_error() throws, so no path falls off the end without an outcome.
  fatal_error(1, "unknown or illegal option \"%s\"\n", classic_echo(run, text).c_str());
}

// A marker style implies a code only when neither code was given: "an" alone brings in "kw", while
// "an" with "jh" stays with "jh". Given both "an" and "kh" but no code, the "an" branch is tested
// first and "kw" is set. Only the note depends on "q"; the flags are set either way.
void reconcile_ks_options(OptionState& state, Output& err) {
  if (state.kw && state.jh) fatal_error(1, "ZOVE/ZERI: cannot accept both //kw AND //jh\n");
  if (state.an && !state.kw && !state.jh) {
    state.kw = 1;
    state.ks_code_chosen = 1;
    if (!state.quiet) write_message(err, "ZOVE/ZERI: //kw is auto-set for //an\n");
    return;
  }
  if (state.kh && !state.kw && !state.jh) {
    state.jh = 1;
    state.ks_code_chosen = 1;
    if (!state.quiet) write_message(err, "ZOVE/ZERI: //jh is auto-set for //kh \n");
  }
}

bool keyword_list_matches(const char* text, const char* const* list) {
  for (; *list != nullptr; ++list) {
    if (match_keyword(*list, text, 0) != 0) return true;
  }
  return false;
}

// Tells only how the text begins, not whether the option would apply: "nath" without a character
// is listed, though apply_option() returns 0 for it.
bool is_listed_option(const char* text) {
  return keyword_list_matches(text, tool_keyword_list) ||
         keyword_list_matches(text, common_keyword_list);
}

}  // namespace muntal
