// The whole program in-process, per input byte and per line: run_program on
// an in-memory input of many lines, standard output to /dev/null. Ordinary
// sentences of at most 80 characters, and hostile lines of growing length,
// whose cost per byte should stay flat.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "base/output.h"
#include "driver/input.h"
#include "driver/program.h"

namespace muntal {
namespace {

// Lines of `line` repeated to about 1 MB, so that the run's own start-up
// counts for little.
std::string input_of(const std::string& line) {
  std::string input;
  while (input.size() < 1000000) input += line + "\n";
  return input;
}

std::string repeat(const std::string& unit, size_t length, const std::string& tail = "") {
  std::string s;
  while (s.size() + tail.size() < length) s += unit;
  s.resize(length - tail.size());
  return s + tail;
}

void run_input(benchmark::State& state, const std::string& input, int lines,
               const char* option = nullptr) {
  int null_fd = open("/dev/null", O_WRONLY);
  const char* argv[] = {"muntal", option, nullptr};
  int argc = option != nullptr ? 2 : 1;
  for (auto _ : state) {
    Input in(input);
    Output out(null_fd);
    std::string trace;
    Output err(&trace);
    if (run_program(argc, argv, in, out, err) != 0) state.SkipWithError("run failed");
  }
  close(null_fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(input.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * lines);
}

void BM_Sentences(benchmark::State& state) {
  const std::string line =
      "han-geul keul-ssi-ro phyo-si-doen-da, Hangeul-eun sarang 2024 [USA] *k.";
  std::string input = input_of(line);
  run_input(state, input, static_cast<int>(input.size() / (line.size() + 1)));
}
BENCHMARK(BM_Sentences)->Unit(benchmark::kMillisecond);

// The same kind of sentence typed as Hangul: UTF-8 of KS X 1001 syllables
// only, UTF-8 with syllables outside it, the same as conjoining jamo, and as
// CP949; and YM-Roman under "modern".
void BM_HangulSentences(benchmark::State& state) {
  struct Form {
    const char* option;
    std::string line;
  };
  const std::string jamo =
      "\xE1\x84\x84\xE1\x85\xA9\xE1\x86\xB7\xE1\x84\x87\xE1\x85\xA1\xE1\x86\xBC";  // 똠방
  const Form forms[] = {
      {"-utf8", "한글 글씨로 표시된다, 한글은 사랑 2024 ㄱ."},
      {"-utf8", "똠방각하 뷁 햏 쌰 샾 됬 믜 뙇 먄 킄 2024 ㄱ."},
      {"-utf8", jamo + jamo + " " + jamo + jamo + " " + jamo + " 2024."},
      {"-euckr", "\x8C\x63\xB9\xE6\xB0\xA2\xC7\xCF \x94\xEE \xC1\x64 2024."},  // 똠방각하 뷁 햏
      {"-modern", "ttom-bang-gak-ha bwelk haeh ssya syaph 2024 *k."},
  };
  const Form& form = forms[state.range(0)];
  std::string input = input_of(form.line);
  run_input(state, input, static_cast<int>(input.size() / (form.line.size() + 1)), form.option);
}
BENCHMARK(BM_HangulSentences)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void hostile(benchmark::State& state, const std::string& unit, const std::string& tail = "") {
  std::string line = repeat(unit, static_cast<size_t>(state.range(0)), tail);
  std::string input = input_of(line);
  run_input(state, input, static_cast<int>(input.size() / (line.size() + 1)));
}

void BM_HostileVowels(benchmark::State& state) {
  hostile(state, "a");
}
void BM_HostileFailsAtTheEnd(benchmark::State& state) {
  hostile(state, "akk", "x");
}
void BM_HostileCapitals(benchmark::State& state) {
  hostile(state, "A");
}
void BM_HostileKsPrefixes(benchmark::State& state) {
  hostile(state, "<ks:");
}
void BM_HostileLeadBytes(benchmark::State& state) {
  hostile(state, "\x81");
}
void BM_HostilePlain(benchmark::State& state) {
  hostile(state, "%");
}
// Lone CRs: every one is a character of its own for the reader.
void BM_HostileLoneCrs(benchmark::State& state) {
  hostile(state, "\r");
}
void BM_HostileNuls(benchmark::State& state) {
  hostile(state, std::string(1, '\0'));
}

#define LINE_LENGTHS \
  Arg(100)->Arg(500)->Arg(1000)->Arg(4000)->Arg(7997)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_HostileVowels)->LINE_LENGTHS;
BENCHMARK(BM_HostileFailsAtTheEnd)->LINE_LENGTHS;
BENCHMARK(BM_HostileCapitals)->LINE_LENGTHS;
BENCHMARK(BM_HostileKsPrefixes)->LINE_LENGTHS;
BENCHMARK(BM_HostileLeadBytes)->LINE_LENGTHS;
BENCHMARK(BM_HostilePlain)->LINE_LENGTHS;
BENCHMARK(BM_HostileLoneCrs)->LINE_LENGTHS;
BENCHMARK(BM_HostileNuls)->LINE_LENGTHS;

}  // namespace
}  // namespace muntal

BENCHMARK_MAIN();
