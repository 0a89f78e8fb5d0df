// Cost of scanning one line with the syllable parser's look-ahead on lines built
// to be hard for it: single vowels, a run that fails only at its end, a repeated
// word, an all-capitals acronym, and KS marker prefixes. Bytes per second should
// stay flat as the line grows from 100 to 7997 characters. Also ordinary
// syllables as the benchmark corpus has them, through the scanner and straight
// from the flat parser and the syllable parser, called where the scanner calls.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "banner/syllable_table.h"
#include "banner/token_sink.h"
#include "base/option_state.h"
#include "base/output.h"
#include "scanner/flat_parser.h"
#include "scanner/line_scanner.h"
#include "scanner/syllable_parser.h"

namespace muntal {
namespace {

class NullSink : public TokenSink {
 public:
  void emit(const Token& token) override { benchmark::DoNotOptimize(token.text); }
};

std::string repeat(const std::string& unit, size_t length, const std::string& tail = "") {
  std::string s;
  while (s.size() + tail.size() < length) s += unit;
  s.resize(length - tail.size());
  return s + tail;
}

void scan_lines(benchmark::State& state, const std::string& line) {
  OptionState options;
  NullSink sink;
  std::string trace;
  Output err(&trace);
  RunState run;
  LineScanner scanner(options, run, sink, err);
  for (auto _ : state) {
    scanner.scan_line(line.c_str(), static_cast<int>(line.size()), 1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(line.size()));
}

void BM_SingleVowels(benchmark::State& state) {
  scan_lines(state, repeat("a", static_cast<size_t>(state.range(0))));
}
void BM_FailsAtTheEnd(benchmark::State& state) {
  scan_lines(state, repeat("akk", static_cast<size_t>(state.range(0)), "x"));
}
void BM_RepeatedWord(benchmark::State& state) {
  scan_lines(state, repeat("hangeul", static_cast<size_t>(state.range(0))));
}
void BM_Capitals(benchmark::State& state) {
  scan_lines(state, repeat("A", static_cast<size_t>(state.range(0))));
}
void BM_KsPrefixes(benchmark::State& state) {
  scan_lines(state, repeat("<ks:", static_cast<size_t>(state.range(0))));
}
void BM_OrdinaryText(benchmark::State& state) {
  scan_lines(state,
             repeat("Hangeul-eun [USA] sarang *k 2024, ", static_cast<size_t>(state.range(0))));
}

// Syllables of the table, joined directly, by "-" or by a blank, as the
// benchmark corpus joins them.
std::string syllable_text(size_t length) {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> syllable(0, 2349);
  std::uniform_int_distribution<int> joint(0, 3);
  std::string s;
  while (s.size() < length) {
    s += SyllableTable[syllable(random)];
    int j = joint(random);
    if (j == 1) s += '-';
    if (j == 2) s += ' ';
  }
  s.resize(length);
  return s;
}

void BM_SyllableText(benchmark::State& state) {
  scan_lines(state, syllable_text(static_cast<size_t>(state.range(0))));
}

// The parsers alone on the same text: a call at the start of every unit, and
// one character on where none parses.
void BM_FlatParserCalls(benchmark::State& state) {
  std::string line = syllable_text(static_cast<size_t>(state.range(0)));
  const int size = static_cast<int>(line.size());
  OptionState options;
  FlatParser flat;
  for (auto _ : state) {
    flat.begin_line(options, line.c_str(), size);
    for (int at = 0; at < size;) {
      JamoSyllable s;
      at += flat.parse(at, 0, s) ? s.consumed : 1;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

void BM_SyllableParserCalls(benchmark::State& state) {
  std::string line = syllable_text(static_cast<size_t>(state.range(0)));
  const int size = static_cast<int>(line.size());
  OptionState options;
  std::string trace;
  Output err(&trace);
  SyllableParser parser(options, err);
  for (auto _ : state) {
    parser.begin_line(line.c_str());
    for (int at = 0; at < size;) {
      int consumed = 0;
      int whole = 0;
      at += parser.parse_syllable(line.c_str() + at, size - at, 0, consumed, whole) != nullptr
                ? consumed
                : 1;
    }
    parser.end_line();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

#define LINE_LENGTHS Arg(100)->Arg(500)->Arg(1000)->Arg(4000)->Arg(7997)
BENCHMARK(BM_SingleVowels)->LINE_LENGTHS;
BENCHMARK(BM_FailsAtTheEnd)->LINE_LENGTHS;
BENCHMARK(BM_RepeatedWord)->LINE_LENGTHS;
BENCHMARK(BM_Capitals)->LINE_LENGTHS;
BENCHMARK(BM_KsPrefixes)->LINE_LENGTHS;
BENCHMARK(BM_OrdinaryText)->LINE_LENGTHS;
BENCHMARK(BM_SyllableText)->Arg(60)->LINE_LENGTHS;
BENCHMARK(BM_FlatParserCalls)->Arg(60)->Arg(7997);
BENCHMARK(BM_SyllableParserCalls)->Arg(60)->Arg(7997);

}  // namespace
}  // namespace muntal

BENCHMARK_MAIN();
