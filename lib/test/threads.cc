// A user's C++ program over the installed libmuntal: eight threads, each with
// its own settings handle and its own form, draw the same text many times;
// every drawing must be the one the handle gives on the main thread alone.
#include <muntal/muntal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// One deleter serves both handle types: overload resolution picks the matching free function, so a
// unique_ptr of either is released on each way out, main's early return included.
struct Free {
  void operator()(MuntalSettings* s) const { muntal_settings_free(s); }
  void operator()(MuntalResult* r) const { muntal_result_free(r); }
};

// The copy goes by the reported size, so a NUL byte would not cut the comparison short, and it
// outlives the result, which is freed on return.
std::string draw(const MuntalSettings* s, const std::string& text) {
  MuntalResult* raw = nullptr;
  muntal_draw(s, text.data(), text.size(), &raw);
  std::unique_ptr<MuntalResult, Free> r(raw);
  return std::string(muntal_result_output(r.get()), muntal_result_output_size(r.get()));
}

}  // namespace

int main() {
  const std::vector<std::vector<std::pair<const char*, const char*>>> choices = {
      {},
      {{"format", "half"}},
      {{"format", "svg"}},
      {{"format", "html"}},
      {{"color", "rainbow"}},
      {{"format", "braille"}},
      {{"format", "quadrant"}, {"width", "30"}},
      {{"ink", "█"}, {"align", "center"}},
  };
  const std::string text = "한글 han-geul\nSeoul 2026\n";
  std::vector<std::unique_ptr<MuntalSettings, Free>> handles;
  // Indexed like choices, handles and wrong: entry i of each belongs to thread i.
  std::vector<std::string> alone;
  for (const auto& options : choices) {
    handles.emplace_back(muntal_settings_new());
    for (const auto& [name, value] : options) {
      if (muntal_set(handles.back().get(), name, value) != MUNTAL_OK) {
        std::fputs(muntal_settings_error(handles.back().get()), stderr);
        return 1;
      }
    }
    alone.push_back(draw(handles.back().get(), text));
  }
  // Sized before any thread starts, so no element moves; each thread writes only its own int,
  // which needs no lock.
  std::vector<int> wrong(choices.size(), 0);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < choices.size(); ++i) {
    // i is copied because the loop goes on changing it; the rest is shared by reference and
    // outlives the threads.
    threads.emplace_back([&, i] {
      for (int round = 0; round < 200; ++round) {
        if (draw(handles[i].get(), text) != alone[i]) ++wrong[i];
      }
    });
  }
  // Joining comes before wrong is read: it makes each thread's last count visible here.
  for (std::thread& t : threads) t.join();
  int status = 0;
  for (size_t i = 0; i < choices.size(); ++i) {
    if (wrong[i] != 0) {
      std::fprintf(stderr, "handle %zu drew otherwise %d times of 200\n", i, wrong[i]);
      status = 1;
    }
  }
  std::printf("8 threads on 8 handles: %s (libmuntal %s)\n", status == 0 ? "same bytes" : "DIFFER",
              muntal_version());
  return status;
}
