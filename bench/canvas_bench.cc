// Cost of the banner canvas and its output, per token and per byte: syllables,
// letters and digits drawn and flushed block by block, and plain text as long
// as the longest line, which runs past the banner width and makes rows grow.
// Output goes to /dev/null through the program's own buffered writer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "banner/canvas.h"
#include "banner/testing/tokens.h"
#include "base/option_state.h"
#include "base/output.h"

namespace muntal {
namespace {

// The banner of a run, with standard output to /dev/null.
struct Bench {
  Bench()
      : null_fd(open("/dev/null", O_WRONLY)),
        out(null_fd),
        err(&trace),
        banner(options, out, err) {}
  ~Bench() {
    out.flush();
    close(null_fd);
  }
  int null_fd;
  OptionState options;
  std::string trace;
  Output out;
  Output err;
  Banner banner;
};

// Tokens of one ordinary line, as the scanner hands them over (looked up
// once): syllables, a letter, blanks, digits, Latin letters and punctuation,
// and the line end.
const std::vector<Token> kLine = {syllable_token("han"), syllable_token("keul"), blank_token(),
                                  syllable_token("sa"),  syllable_token("lang"), blank_token(),
                                  letter_token("k"),     blank_token(),          symbol_token("2"),
                                  symbol_token("0"),     symbol_token("A"),      symbol_token(","),
                                  syllable_token("ssi"), syllable_token("lo"),   line_end_token()};

void BM_OrdinaryLine(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    for (const Token& t : kLine) b.banner.emit(t);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLine.size()));
}
BENCHMARK(BM_OrdinaryLine);

// One syllable after another: a block of six, flushed when the seventh does
// not fit.
void BM_Syllables(benchmark::State& state) {
  Bench b;
  const Token syllable = syllable_token("hwaeng");
  for (auto _ : state) b.banner.emit(syllable);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Syllables);

// The same at the widest banner and with a different ink.
void BM_WideSyllables(benchmark::State& state) {
  Bench b;
  b.options.banner_width = 256;
  b.options.banner_char = '#';
  const Token syllable = syllable_token("hwaeng");
  for (auto _ : state) b.banner.emit(syllable);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_WideSyllables);

// A plain token as long as a line, then the line end: per byte, flat as the
// token grows, since each row grows at its end only.
void BM_PlainLine(benchmark::State& state) {
  Bench b;
  std::string token(static_cast<size_t>(state.range(0)), '%');
  const Token plain = plain_token(token.c_str());
  for (auto _ : state) {
    b.banner.emit(plain);
    b.banner.emit(line_end_token());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PlainLine)->Arg(100)->Arg(500)->Arg(1000)->Arg(4000)->Arg(7997);

// Text passed through: the line goes out unchanged after the pending block.
void BM_PassThrough(benchmark::State& state) {
  Bench b;
  std::string line(static_cast<size_t>(state.range(0)), 'x');
  const Token syllable = syllable_token("han");
  const Token passed = pass_through_token(line.c_str());
  for (auto _ : state) {
    b.banner.emit(syllable);
    b.banner.emit(passed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PassThrough)->Arg(80)->Arg(7997);

}  // namespace
}  // namespace muntal

BENCHMARK_MAIN();
