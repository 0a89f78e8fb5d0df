// Lines drawn by several drawers must give the very bytes of lines drawn in
// turn: the same standard output, the same messages after the same output and
// the same status. Generated inputs mix ordinary lines with option lines,
// stretch markers, NULs, CRs, every encoding's characters, long lines, lines
// too long and the end-of-text mark, under every encoding and output form.
// Also: a pool that cannot start draws in turn, and the drawers follow the
// processors of the CPU mask.
#include <dirent.h>
#include <sched.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "driver/environment.h"
#include "driver/parallel_lines.h"
#include "driver/testing/processors.h"
#include "driver/testing/run_in_process.h"

namespace muntal {
namespace {

const char* const kWords[] = {
    "han",
    "kkul",
    "jjaeng",
    "sswaess",
    "ya",
    "Hangeul",
    "KOREA",
    "SEOUL",
    "ab-c",
    "x.y",
    "*k",
    "*ng",
    "keu-ri",
    "Nn",
    "q",
    "123",
    "!?",
    "<ks:b0a1>",
    "<ks:",
    "\t",
    "   ",
    "\xc7\xd1",
    "\xed\x95\x9c\xea\xb8\x80",
    "\x82\xa0",
    "\x81\x40",
    "\xe1\x84\x92\xe1\x85\xa1",
    "\xa4\xa1",
    "\xff",
    "\r",
    "ppyeoh",
    "kwaek",
    "tta",
};

const char* const kOptionLines[] = {
    "//banc=#",  "//banc=@",  "//notra", "//trans",  "//banh",    "//banf",    "//banw=40",
    "//banw=80", "//inym",    "//outym", "//ymon=<", "//ymoff=>", "//ymon=]",  "//ymoff=[",
    "//capoff",  "//capon",   "//utf8",  "//sjis",   "//euckr",   "//optthru", "//optdft",
    "//optrm",   "//delim=-", "//seox",  "  //norm", "//ymon=",   "//nosuch",  "//modern",
};

// A line of the generated input, without its line end.
std::string make_line(std::mt19937& random, bool rare_events) {
  std::uniform_int_distribution<int> pick(0, 999);
  int kind = pick(random);
  if (kind < 30) {
    return kOptionLines[random() % (sizeof kOptionLines / sizeof *kOptionLines)];
  }
  if (kind < 40 && rare_events) return "//banw=2";              // fatal
  if (kind < 45 && rare_events) return std::string(8100, 'a');  // too long
  std::string line;
  if (kind < 52) {
    line.assign(7000 + random() % 900, 'k');  // long, but within the limit
    return line;
  }
  int words = static_cast<int>(random() % 12);
  for (int w = 0; w < words; ++w) {
    int r = pick(random);
    if (r < 20) {
      line += random() % 2 ? "]" : "[";
    } else if (r < 30) {
      line += '\0';
    } else if (r < 33) {
      line += '\x1a';
    } else {
      line += kWords[random() % (sizeof kWords / sizeof *kWords)];
    }
    line += random() % 3 ? " " : "";
  }
  return line;
}

std::string make_input(unsigned seed, size_t size, bool rare_events) {
  std::mt19937 random(seed);
  std::string input;
  while (input.size() < size) {
    input += make_line(random, rare_events);
    input += random() % 10 == 0 ? "\r\n" : "\n";
  }
  if (seed % 2) input += "no line end";
  return input;
}

RunResult run_with(const std::vector<const char*>& args, const std::string& input, int drawers,
                   long after) {
  RunEnvironment environment;
  environment.line_drawers = drawers;
  environment.parallel_after = after;
  return run_in_process(args, input, environment);
}

void expect_same(const std::vector<const char*>& args, const std::string& input,
                 const std::string& what) {
  RunResult in_turn = run_with(args, input, 1, 0);
  for (int drawers : {2, 5}) {
    for (long after : {0L, 10000L}) {
      RunResult parallel = run_with(args, input, drawers, after);
      SCOPED_TRACE(what + " drawers " + std::to_string(drawers) + " after " +
                   std::to_string(after));
      EXPECT_EQ(parallel.status, in_turn.status);
      EXPECT_TRUE(parallel.out == in_turn.out)
          << "stdout differs: " << parallel.out.size() << " vs " << in_turn.out.size() << " bytes";
      EXPECT_EQ(parallel.err, in_turn.err);
    }
  }
}

const std::vector<std::vector<const char*>> kSettings = {
    {},
    {"-utf8"},
    {"-euckr"},
    {"-banh"},
    {"-banw=40", "-banc=#"},
    {"-notra"},
    {"-capoff", "-seox"},
    {"-utf8", "-banc=\xef\xbc\xa0"},
    {"--format=half"},
    {"--format=ansi", "--color=rainbow"},
    {"--format=html"},
    {"--format=html", "--fragment", "--color=red", "--background=blue"},
    {"--format=svg"},
    {"--align=center", "--all-syllables", "-utf8"},
    {"-debug2"},
    {"--format=svg", "-notra", "--align=right", "-utf8"},
    {"--format=svg", "--color=red:blue", "-banh"},
    // The effects: each drawer's rasters are its own.
    {"-utf8", "--border", "--shadow", "--shadow-ink=."},
    {"-utf8", "--rotate=90", "--crop", "--flop"},
    {"--format=ansi", "--border=rounded", "--shadow", "--shadow-color=#404040"},
};

std::string describe(const std::vector<const char*>& args) {
  std::string text = "settings:";
  for (const char* arg : args) text += std::string(" ") + arg;
  return text;
}

TEST(ParallelDrawing, SameBytesAsDrawingInTurn) {
  for (size_t s = 0; s < kSettings.size(); ++s) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      std::string input = make_input(seed * 31 + static_cast<unsigned>(s), 60000, false);
      expect_same(kSettings[s], input, describe(kSettings[s]) + " seed " + std::to_string(seed));
    }
  }
}

TEST(ParallelDrawing, FatalErrorsFollowTheSameOutput) {
  for (size_t s = 0; s < kSettings.size(); s += 3) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
      std::string input = make_input(seed * 7 + static_cast<unsigned>(s), 60000, true);
      expect_same(kSettings[s], input, describe(kSettings[s]) + " seed " + std::to_string(seed));
    }
  }
}

TEST(ParallelDrawing, EdgesOfTheInput) {
  const std::vector<std::string> inputs = {
      "",
      "\n",
      "han\n",
      std::string(20000, '\n'),
      std::string(50000, 'x') + "\n",  // too long
      std::string(7998, 'a') + "\nhan\n",
      std::string(7997, 'a') + "\nhan\n",
      "han\n" + std::string(30000, '\0') + "\n",
      std::string(3000, '\r') + "\n" + std::string(40000, 'h') + "\n",
      "han\nkkul\n\x1a"
      "after the end\n",
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    expect_same({}, inputs[i], "input " + std::to_string(i));
  }
}

// A pool that cannot be started, for want of memory or of a thread, leaves
// every line to be drawn in turn: the same bytes, no message.
TEST(ParallelDrawing, PoolThatCannotStartDrawsInTurn) {
  struct Case {
    const char* what;
    PoolStartHook hook;
  } cases[] = {
      {"no memory for the third drawer",
       [](PoolStep step, int i) {
         if (step == PoolStep::drawer && i == 2) throw std::bad_alloc();
       }},
      {"no memory for the first drawer",
       [](PoolStep step, int i) {
         if (step == PoolStep::drawer && i == 0) throw std::bad_alloc();
       }},
      {"no first thread",
       [](PoolStep step, int i) {
         if (step == PoolStep::thread && i == 1) {
           throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
         }
       }},
      {"no memory for the last thread",
       [](PoolStep step, int i) {
         if (step == PoolStep::thread && i == 3) throw std::bad_alloc();
       }},
  };
  const std::string input = make_input(9, 200000, false);
  RunResult in_turn = run_with({}, input, 1, 0);
  ASSERT_EQ(in_turn.status, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_pool_start_hook_for_testing(c.hook);
    RunResult r = run_with({}, input, 4, 0);
    set_pool_start_hook_for_testing(nullptr);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == in_turn.out) << r.out.size() << " vs " << in_turn.out.size() << " bytes";
  }
}

// A drawer that fails (memory) mid-run leaves its batch to be drawn in turn
// in its place, and a new drawer, or none, draws on: the same bytes, no
// message.
std::atomic<int> batches_begun{0};

TEST(ParallelDrawing, BatchesThatFailAreDrawnInTurnInTheirPlace) {
  struct Case {
    const char* what;
    PoolStartHook hook;
  } cases[] = {
      {"every batch of the second drawer",
       [](PoolStep step, int i) {
         // Counted on every drawer: on a busy machine the second may get none.
         if (step == PoolStep::batch) ++batches_begun;
         if (step == PoolStep::batch && i == 1) throw std::bad_alloc();
       }},
      {"every third batch, on any drawer",
       [](PoolStep step, int) {
         if (step == PoolStep::batch && ++batches_begun % 3 == 0) throw std::bad_alloc();
       }},
      {"every batch, and no memory for new drawers",
       [](PoolStep step, int) {
         if (step == PoolStep::batch) {
           ++batches_begun;
           throw std::bad_alloc();
         }
         if (step == PoolStep::drawer && batches_begun > 0) throw std::bad_alloc();
       }},
  };
  // Ordinary lines only, so that they go to the drawers, and now and then one
  // that draws far more than a batch's room.
  std::string input;
  for (int i = 0; i < 12000; ++i) {
    input += i % 1000 == 999 ? std::string(7000, 'k') : "kkul jjaeng Hangeul " + std::to_string(i);
    input += '\n';
  }
  for (const std::vector<const char*>& args : {std::vector<const char*>{},
                                               {"--format=ansi", "--color=rainbow"},
                                               {"--format=html"},
                                               {"--format=svg"}}) {
    RunResult in_turn = run_with(args, input, 1, 0);
    ASSERT_EQ(in_turn.status, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(describe(args) + ": " + c.what);
      // On a busy machine the drawers' threads may not run before the caller
      // comes to each batch and draws it in turn itself: tried again then.
      RunResult r;
      for (int attempt = 0; attempt < 20; ++attempt) {
        batches_begun = 0;
        set_pool_start_hook_for_testing(c.hook);
        r = run_with(args, input, 4, 0);
        set_pool_start_hook_for_testing(nullptr);
        if (batches_begun > 0) break;
      }
      EXPECT_GT(batches_begun, 0) << "no batch was drawn apart";
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(r.out == in_turn.out) << r.out.size() << " vs " << in_turn.out.size() << " bytes";
    }
  }
}

// Takes `room` bytes, then fails every write with `error`, as a full disk
// (ENOSPC) or a reader gone (EPIPE, with SIGPIPE ignored) does.
class FailingWriter : public RawWriter {
 public:
  FailingWriter(size_t room, int error) : room_(room), error_(error) {}
  long write_some(const char* data, size_t size) override {
    if (bytes.size() >= room_) {
      errno = error_;
      return -1;
    }
    size_t n = std::min(size, room_ - bytes.size());
    bytes.append(data, n);
    return static_cast<long>(n);
  }
  std::string bytes;

 private:
  size_t room_;
  int error_;
};

RunResult run_into(FailingWriter& writer, const std::string& input, int drawers,
                   const std::vector<const char*>& args = {}) {
  RunEnvironment environment;
  environment.line_drawers = drawers;
  environment.parallel_after = 0;
  std::vector<const char*> argv = {"muntal"};
  argv.insert(argv.end(), args.begin(), args.end());
  Input in(input);
  RunResult r;
  {
    Output out(&writer);
    Output err(&r.err);
    r.status = run_program(static_cast<int>(argv.size()), argv.data(), in, out, err, environment);
  }
  r.out = writer.bytes;
  return r;
}

// A write that fails while batches are in flight ends the run as it does
// drawing in turn: what was written is the output's beginning, nothing after
// the failure is written, and the one message is the write error.
TEST(ParallelDrawing, WriteErrorAmidTheBatchesInFlight) {
  std::string input;
  for (int i = 0; i < 40000; ++i) input += "han-geul kkul jjaeng " + std::to_string(i) + "\n";
  const RunResult whole = run_with({}, input, 1, 0);
  ASSERT_GT(whole.out.size(), size_t{8} << 20);
  struct Case {
    size_t room;
    int error;
  } cases[] = {
      {0, ENOSPC},
      {1000, ENOSPC},
      {300000, ENOSPC},
      {3 << 20, EPIPE},
      {whole.out.size() - 5, ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("room " + std::to_string(c.room) + ", " + std::strerror(c.error));
    FailingWriter serial_writer(c.room, c.error);
    const RunResult in_turn = run_into(serial_writer, input, 1);
    FailingWriter parallel_writer(c.room, c.error);
    const RunResult parallel = run_into(parallel_writer, input, 4);
    EXPECT_EQ(in_turn.status, 1);
    EXPECT_EQ(in_turn.err, std::string("muntal: write error: ") + std::strerror(c.error) + "\n");
    EXPECT_EQ(parallel.status, in_turn.status);
    EXPECT_EQ(parallel.err, in_turn.err);
    EXPECT_EQ(parallel.out.size(), c.room);
    EXPECT_TRUE(parallel.out == whole.out.substr(0, c.room)) << "lost or reordered";
  }
}

// A write that fails while the caller draws a batch in turn that no drawer
// took (every drawer lost for want of memory) ends the run with the write
// error, as drawing in turn does: the batch the caller held is not waited
// for as if a drawer drew it.
TEST(ParallelDrawing, WriteErrorWhileTheCallerDrawsABatchInTurn) {
  std::string input;
  for (int i = 0; i < 40000; ++i) input += "han-geul kkul jjaeng " + std::to_string(i) + "\n";
  // Where the first batches go to the drawers depends on how quickly they
  // draw; of these rooms, the later ones fail well after that.
  bool drawn_apart = false;
  for (size_t room : {size_t{1} << 20, size_t{3} << 20, size_t{6} << 20}) {
    SCOPED_TRACE("room " + std::to_string(room));
    batches_begun = 0;
    set_pool_start_hook_for_testing([](PoolStep step, int) {
      if (step == PoolStep::batch) {
        ++batches_begun;
        throw std::bad_alloc();
      }
      if (step == PoolStep::drawer && batches_begun > 0) throw std::bad_alloc();
    });
    FailingWriter writer(room, EPIPE);
    const RunResult r = run_into(writer, input, 4);
    set_pool_start_hook_for_testing(nullptr);
    drawn_apart = drawn_apart || batches_begun > 0;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("muntal: write error: ") + std::strerror(EPIPE) + "\n");
    EXPECT_EQ(r.out.size(), room);
  }
  EXPECT_TRUE(drawn_apart) << "no batch was drawn apart";
}

// A write that fails at any point while the drawers hold batches, the caller
// drawing some of them itself because the drawers are slow: the run ends with
// the write error, never waits for ever. A watchdog aborts the test program
// when a run hangs, so that the fault shows as a failure, not as a stalled
// test.
TEST(ParallelDrawing, WriteErrorAtAnyPointWhileTheDrawersHoldBatches) {
  std::string input;
  for (int i = 0; i < 6000; ++i) input += "han-geul kkul jjaeng " + std::to_string(i) + "\n";
  const RunResult whole = run_with({}, input, 1, 0);
  ASSERT_EQ(whole.status, 0);
  // Each run takes a fraction of a second; one that has not ended after 30
  // seconds never will.
  std::mutex mutex;
  std::condition_variable progress;
  int runs = 0;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    while (!finished) {
      const int seen = runs;
      if (!progress.wait_for(lock, std::chrono::seconds(30),
                             [&] { return finished || runs != seen; })) {
        std::fprintf(stderr, "a run after a failed write did not end: deadlock\n");
        std::abort();
      }
    }
  });
  // The drawers on threads of their own take their time over every batch, so
  // the caller finds the oldest batch still waiting and draws it in turn.
  set_pool_start_hook_for_testing([](PoolStep step, int i) {
    if (step == PoolStep::batch && i > 0)
      std::this_thread::sleep_for(std::chrono::microseconds(300));
  });
  const size_t step = whole.out.size() / 97;
  for (size_t room = 0; room < whole.out.size(); room += room < 4096 ? 512 : step) {
    for (int error : {EPIPE, ENOSPC}) {
      SCOPED_TRACE("room " + std::to_string(room) + ", " + std::strerror(error));
      FailingWriter writer(room, error);
      const RunResult r = run_into(writer, input, 4);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, std::string("muntal: write error: ") + std::strerror(error) + "\n");
      EXPECT_TRUE(r.out == whole.out.substr(0, room)) << "lost or reordered";
      std::lock_guard<std::mutex> lock(mutex);
      ++runs;
      progress.notify_one();
    }
  }
  set_pool_start_hook_for_testing(nullptr);
  {
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
  }
  progress.notify_one();
  watchdog.join();
}

// An image kept whole until the end is drawn then by threads of its own,
// into the same bytes as on the caller's thread alone; a write that fails
// while they draw is reported, after the bytes before it, and the threads
// end with the run.
TEST(ParallelDrawing, AnImageKeptWholeIsDrawnAtTheEndByThreads) {
  std::string input;
  for (int i = 0; i < 4000; ++i) {
    input += "han-geul kkul jjaeng " + std::to_string(i) + (i % 7 ? "\n" : " <x>\n");
  }
  const std::vector<const char*> svg = {"--format=svg"};
  const RunResult whole = run_with(svg, input, 1, 0);
  ASSERT_EQ(whole.status, 0);
  for (int drawers : {2, 5}) {
    const RunResult r = run_with(svg, input, drawers, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == whole.out)
        << drawers << " drawers: " << r.out.size() << " vs " << whole.out.size() << " bytes";
  }
  const size_t step = whole.out.size() / 13;
  for (size_t room = 4096; room < whole.out.size(); room += step) {
    SCOPED_TRACE("room " + std::to_string(room));
    FailingWriter writer(room, EPIPE);
    const RunResult r = run_into(writer, input, 4, svg);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("muntal: write error: ") + std::strerror(EPIPE) + "\n");
    EXPECT_TRUE(r.out == whole.out.substr(0, room)) << "lost or reordered";
  }
}

// Threads of this process now.
int threads_now() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.';
    ::closedir(dir);
  }
  return count;
}

// Keeps the output and the most threads the process had at any write.
class ThreadCountingWriter : public RawWriter {
 public:
  long write_some(const char* data, size_t size) override {
    most = std::max(most, threads_now());
    bytes.append(data, size);
    return static_cast<long>(size);
  }
  int most = 0;
  std::string bytes;
};

// A run on a thread pinned to the first processors of the mask, as taskset
// pins a process, with the environment main() would take there (into a
// pipe): on one processor no thread is started, on four at most three beside
// the run's own (two drawers and the writer of the output).
TEST(ParallelDrawing, ThreadsFollowTheProcessorsOfTheMask) {
  // Ordinary lines only, so that the drawers draw all of it.
  std::string input;
  for (int i = 0; i < 20000; ++i) input += "han-geul kkul jjaeng " + std::to_string(i) + "\n";
  RunResult in_turn = run_with({}, input, 1, 0);
  for (int count : {1, 4}) {
    SCOPED_TRACE(std::to_string(count) + " processors");
    cpu_set_t mask = first_processors(count);
    int status = -1;
    int started = -1;
    std::string out;
    std::thread pinned([&] {
      ASSERT_EQ(::sched_setaffinity(0, sizeof mask, &mask), 0);
      RunEnvironment environment;
      environment.processors = usable_processors();
      environment.line_drawers = line_drawers_for(environment.processors, false);
      environment.parallel_after = 0;
      const int before = threads_now();
      const char* argv[] = {"muntal"};
      Input in(input);
      ThreadCountingWriter writer;
      std::string err_text;
      {
        Output to_writer(&writer);
        Output err(&err_text);
        status = run_program(1, argv, in, to_writer, err, environment);
      }
      started = writer.most - before;
      out = writer.bytes;
    });
    pinned.join();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(out == in_turn.out);
    if (CPU_COUNT(&mask) == 1) {
      EXPECT_EQ(started, 0);
    } else {
      EXPECT_LE(started, 3);
      EXPECT_LE(started, CPU_COUNT(&mask) - 1);
      if (CPU_COUNT(&mask) > 2) {
        EXPECT_GE(started, 1);  // the count sees the drawers
      }
    }
  }
}

}  // namespace
}  // namespace muntal
