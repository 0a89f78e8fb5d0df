// libFuzzer target: the flat parser against the syllable parser. The first
// two bytes choose the settings (capitals rule, delimiter, jamo mark, archaic
// letters, markers, where the line ends); the rest, up to its first NUL, is
// one line. Every call at every position, with either need_initial, must give
// the same answer from both parsers, and the line scanner must give the same
// tokens with the flat parser as with the syllable parser answering every call
// (as it does with the parser trace on). A difference aborts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "banner/syllable_table.h"
#include "banner/token_sink.h"
#include "base/option_state.h"
#include "base/output.h"
#include "base/run_state.h"
#include "scanner/flat_parser.h"
#include "scanner/line_scanner.h"
#include "scanner/syllable_parser.h"

namespace {

using muntal::FlatParser;
using muntal::JamoSyllable;
using muntal::OptionState;

[[noreturn]] void fail(const char* what, const std::string& line, int at) {
  std::fprintf(stderr, "parser fuzz: %s at %d in \"%s\"\n", what, at, line.c_str());
  std::abort();
}

class RecordingSink : public muntal::TokenSink {
 public:
  // Each token's kind, index and text.
  void emit(const muntal::Token& token) override {
    tokens += static_cast<char>('0' + static_cast<int>(token.kind));
    tokens += std::to_string(token.index);
    tokens += ':';
    if (token.text != nullptr) tokens.append(token.text, token.length);
    tokens += '\x01';
  }
  std::string tokens;
};

// Lines longer than this are checked call by call only: the scanner with the
// trace on writes the rest of the line for every call.
constexpr size_t kLongestTracedLine = 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t a = data[0];
  const uint8_t b = data[1];
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string line(rest.substr(0, rest.find('\0')));
  if (line.size() > 9000) line.resize(9000);

  OptionState options;
  options.capitals = a & 1;
  const char delimiters[] = {'-', 'n', 'g', 'a', '@', ' ', 'E', static_cast<char>(b)};
  options.delim_char = delimiters[a >> 1 & 7];
  const char marks[] = {'*', 'k', '#', static_cast<char>(b ^ 0x55)};
  options.jamo_mark_char = marks[a >> 4 & 3];
  const int size_line = static_cast<int>(line.size());
  // The line end the calls see: the text's NUL, or a few characters before.
  const int end = std::max(0, size_line - (b & 3));

  // Call by call, within one declared line, in both orders.
  std::string trace;
  muntal::Output err(&trace);
  muntal::SyllableParser oracle(options, err);
  FlatParser flat;
  const char* text = line.c_str();
  oracle.begin_line(text);
  for (int backward = 0; backward <= 1; ++backward) {
    flat.begin_line(options, text, end);
    for (int i = 0; i <= size_line; ++i) {
      const int at = backward != 0 ? size_line - i : i;
      for (int need_initial = 0; need_initial <= 1; ++need_initial) {
        int consumed = 0;
        int whole = 0;
        const char* expected =
            oracle.parse_syllable(text + at, end - at, need_initial, consumed, whole);
        JamoSyllable s;
        const bool parsed = flat.parse(at, need_initial, s);
        if (parsed != (expected != nullptr)) fail("parsed or not", line, at);
        if (!parsed) continue;
        char spelling[muntal::kSyllableBufferSize];
        muntal::spell_syllable(s, spelling);
        if (std::strcmp(spelling, expected) != 0) fail("spelling", line, at);
        if (s.consumed != consumed) fail("consumed", line, at);
        if (muntal::syllable_index(s) != muntal::lookup_syllable(expected)) fail("index", line, at);
      }
    }
  }
  oracle.end_line();

  // Through the line scanner, the flat parser against the syllable parser.
  if (line.size() > kLongestTracedLine) return 0;
  options.archaic_letters = (a >> 6 & 3) == 3;
  const char* markers[][2] = {{"[", "]"}, {"", "]"}, {"[", ""}, {"k", "a"}};
  std::strcpy(options.ym_off_marker, markers[b >> 2 & 3][0]);
  std::strcpy(options.ym_on_marker, markers[b >> 2 & 3][1]);
  muntal::RunState flat_run;
  flat_run.in_romanized = (b >> 4 & 1) != 0 ? 0 : 1;
  muntal::RunState oracle_run = flat_run;
  OptionState traced = options;
  traced.debug5 = 1;
  RecordingSink flat_tokens;
  RecordingSink oracle_tokens;
  muntal::LineScanner flat_scanner(options, flat_run, flat_tokens, err);
  muntal::LineScanner oracle_scanner(traced, oracle_run, oracle_tokens, err);
  const int length = (b >> 5 & 1) != 0 ? end : size_line;
  flat_scanner.scan_line(text, length, 1);
  oracle_scanner.scan_line(text, length, 1);
  if (flat_tokens.tokens != oracle_tokens.tokens) fail("scanner tokens", line, 0);
  if (flat_run.in_romanized != oracle_run.in_romanized) fail("stretch left open", line, 0);
  return 0;
}
