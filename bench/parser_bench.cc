// Cost of scanning one line with the syllable parser's look-ahead on lines built
// to be hard for it: single vowels, a run that fails only at its end, a repeated
// word, an all-capitals acronym, and KS marker prefixes. Bytes per second should
// stay flat as the line grows from 100 to 7997 characters.
#include <benchmark/benchmark.h>

#include <string>

#include "banner/token_sink.h"
#include "base/option_state.h"
#include "base/output.h"
#include "scanner/line_scanner.h"

namespace muntal {
namespace {

class NullSink : public TokenSink {
 public:
  void emit_token(const char* text, int, int, int) override { benchmark::DoNotOptimize(text); }
  void emit_nul(int) override {}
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
  LineScanner scanner(options, sink, err);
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

#define LINE_LENGTHS Arg(100)->Arg(500)->Arg(1000)->Arg(4000)->Arg(7997)
BENCHMARK(BM_SingleVowels)->LINE_LENGTHS;
BENCHMARK(BM_FailsAtTheEnd)->LINE_LENGTHS;
BENCHMARK(BM_RepeatedWord)->LINE_LENGTHS;
BENCHMARK(BM_Capitals)->LINE_LENGTHS;
BENCHMARK(BM_KsPrefixes)->LINE_LENGTHS;
BENCHMARK(BM_OrdinaryText)->LINE_LENGTHS;

}  // namespace
}  // namespace muntal

BENCHMARK_MAIN();
