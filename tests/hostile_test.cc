// The binary against hostile input, run as a child with a 256 KiB stack: random
// bytes, lines at the length limit of every kind of character, control bytes
// anywhere, every keyword with every kind of broken parameter. Whatever the
// input, it must end with status 0 or 1 and write only its own messages.
//
// The random input is MUNTAL_HOSTILE_MB megabytes (a build setting, smaller
// under the sanitizers; the environment variable of the same name overrides it
// for a full-size run).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/spawn.h"

namespace muntal {
namespace {

constexpr rlim_t kStackLimit = 256 * 1024;

struct Outcome {
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;
  std::string err;
  std::string out;  // only when asked for
};

// A scratch directory for inputs and captured streams, removed at the end.
class Scratch {
 public:
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/muntal-hostile-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) std::abort();
    dir_ = buffer.data();
  }
  ~Scratch() {
    for (const char* name : {"in", "out", "err"}) unlink(path(name).c_str());
    rmdir(dir_.c_str());
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// Runs the binary with `args`, standard input from `input` and a stack limited
// to 256 KiB. Standard output goes to a file that is read back when
// `keep_out`, else to /dev/null.
Outcome run_limited(const Scratch& scratch, const std::vector<std::string>& args,
                    const std::string& input, bool keep_out = false) {
  write_file(scratch.path("in"), input);
  std::vector<std::string> words = {muntal_binary()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The classic reading, whatever the machine's locale.
  std::vector<std::string> environment = child_environment();
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::string in_path = scratch.path("in"), err_path = scratch.path("err");
  std::string out_path = keep_out ? scratch.path("out") : "/dev/null";
  pid_t pid = fork();
  if (pid == 0) {
    rlimit limit;
    getrlimit(RLIMIT_STACK, &limit);
    limit.rlim_cur = limit.rlim_max < kStackLimit ? limit.rlim_max : kStackLimit;
    setrlimit(RLIMIT_STACK, &limit);
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  Outcome o;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "could not run " << muntal_binary();
    return o;
  }
  if (WIFEXITED(status)) o.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
  o.err = read_file(err_path);
  if (keep_out) {
    o.out = read_file(out_path);
  }
  return o;
}

bool starts_with(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}
bool ends_with(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// True when `line` (without its newline) is one of the program's messages.
// Texts taken from the input may stand in the middle of a message.
bool is_own_message(const std::string& line) {
  if (starts_with(line, "line #")) {
    return ends_with(line, " too long") || line.find(", parameter too long: \"//") != line.npos;
  }
  if (starts_with(line, "//banw[=]")) return ends_with(line, " illegal. min 14 .. max 256");
  if (starts_with(line, "-")) return ends_with(line, " opt out of range");
  return starts_with(line, "unknown or illegal option \"") || starts_with(line, "ZOVE/ZERI: ") ||
         line == "command text too long" || starts_with(line, "muntal: write error: ") ||
         starts_with(line, "muntal: read error: ") || line == "muntal: out of memory" ||
         starts_with(line, "debug3: //") || starts_with(line, "total #") ||
         starts_with(line, "muntal: unknown option '") || starts_with(line, "muntal: option '") ||
         starts_with(line, "muntal: invalid value '") || starts_with(line, "muntal: options '") ||
         line == "Try 'muntal --help' for more information.";
}

// Checks what every hostile run must give: a normal exit with 0 or 1, a
// fatal message for status 1, and on standard error nothing but messages.
void expect_survived(const Outcome& o, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(o.signal, 0) << "killed by signal " << o.signal << "\n" << o.err.substr(0, 2000);
  EXPECT_TRUE(o.status == 0 || o.status == 1) << "status " << o.status;
  if (o.status == 1) {
    EXPECT_FALSE(o.err.empty()) << "status 1 without a message";
  }
  std::istringstream lines(o.err);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_TRUE(is_own_message(line)) << "not a message of the program: " << line.substr(0, 200);
  }
}

long hostile_megabytes() {
  if (const char* env = std::getenv("MUNTAL_HOSTILE_MB")) return std::atol(env);
  return MUNTAL_HOSTILE_MB;
}

std::string random_bytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string data(size, '\0');
  for (size_t i = 0; i < size; i += 4) {
    uint32_t word = rng();
    for (size_t k = 0; k < 4 && i + k < size; ++k) data[i + k] = static_cast<char>(word >> (8 * k));
  }
  return data;
}

// A test name for a group of switches: their letters and digits, or
// "defaults".
std::string settings_name(const testing::TestParamInfo<std::vector<std::string>>& info) {
  std::string name;
  for (const std::string& arg : info.param) {
    for (char c : arg) {
      if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    }
    name += '_';
  }
  if (name.empty()) return "defaults";
  name.pop_back();
  return name;
}

// Random bytes without 0x1A, which would end the input within the first few
// hundred bytes; so all of them are read. Once per group of settings.
class RandomInput : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RandomInput, Survives) {
  Scratch scratch;
  const size_t size = static_cast<size_t>(hostile_megabytes()) * 1000 * 1000;
  std::string data = random_bytes(size, 20241220);
  for (char& c : data) {
    if (c == '\x1A') c = 'a';
  }
  expect_survived(run_limited(scratch, GetParam(), data), "random bytes");
}

INSTANTIATE_TEST_SUITE_P(Settings, RandomInput,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"-banw=256", "-capoff"},
                                         std::vector<std::string>{"-banw=14", "-seox", "-notra"},
                                         std::vector<std::string>{"-utf8", "-banh"},
                                         std::vector<std::string>{"-euckr", "-banc=#"}),
                         settings_name);

TEST(Hostile, RandomBytesWithEndOfText) {
  Scratch scratch;
  expect_survived(run_limited(scratch, {}, random_bytes(1 << 20, 7)), "random bytes with 0x1A");
}

// Lines of one kind of character, from 7996 to 8000 bytes, with and without
// their newline: accepted up to the limit, refused with "line #1 too long"
// past it, and never anything else. Once for each text encoding and height.
class LongLines : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(LongLines, AtTheLengthLimit) {
  struct Kind {
    const char* name;
    std::string unit;
  };
  const std::vector<Kind> kinds = {
      {"vowels", "a"},
      {"vowel pairs", "eo"},
      {"consonants", "k"},
      {"final consonant runs", "akk"},
      {"capitals", "A"},
      {"mixed case", "HaN"},
      {"digits", "7"},
      {"lead bytes", "\x81"},
      {"lead byte, ASCII",
       "\x82"
       "a"},
      {"UTF-8 syllables", "\xED\x95\x9C"},
      {"0xFF", "\xFF"},
      {"KS prefixes", "<ks:"},
      {"KS codes", "<ks:b0a1>"},
      {"markers", "]["},
      {"open markers", "]"},
      {"jamo marks", "*"},
      {"marked letters", "*k"},
      {"delimiters", "-"},
      {"tabs", "\t"},
      {"blanks", " "},
      {"punctuation", "!@#$%^&()"},
      {"option line", "//q"},
      {"NUL", std::string(1, '\0')},
  };
  Scratch scratch;
  for (const Kind& kind : kinds) {
    for (int length = 7996; length <= 8000; ++length) {
      std::string line;
      while (line.size() < static_cast<size_t>(length)) line += kind.unit;
      line.resize(static_cast<size_t>(length));
      for (bool newline : {true, false}) {
        std::string what = std::string(kind.name) + " x" + std::to_string(length) +
                           (newline ? " and a newline" : " at the end of input");
        Outcome o = run_limited(scratch, GetParam(), newline ? line + "\n" : line);
        expect_survived(o, what);
        // The limit counts bytes read, newline included, whatever they are.
        bool fits = length + (newline ? 1 : 0) <= 7998;
        EXPECT_EQ(o.status, fits ? 0 : 1) << what;
        EXPECT_EQ(o.err, fits ? "" : "line #1 too long\n") << what;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, LongLines,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"-utf8", "-banc=\xE2\x96\xA0"},
                                         std::vector<std::string>{"-euckr"},
                                         std::vector<std::string>{"-banh", "-banw=256"},
                                         std::vector<std::string>{"-capoff", "-seox", "-banw=14"}),
                         settings_name);

// NUL, CR, 0x1A and 0xFF at the start, in the middle and at the end of
// ordinary lines, option lines and marked stretches.
TEST(Hostile, ControlBytesAnywhere) {
  const std::vector<std::string> bytes = {
      std::string(1, '\0'), "\r", "\x1A", "\xFF", "\x81", "\r\r\n"};
  const std::vector<std::string> lines = {"han-geul",  "//banw=40", "//ymon=<<", "]ym[lit",
                                          "<ks:b0a1>", "*ng",       "HANGEUL",   "a\tb"};
  Scratch scratch;
  for (const std::string& b : bytes) {
    for (const std::string& line : lines) {
      for (size_t at : {size_t{0}, line.size() / 2, line.size()}) {
        std::string hostile = line.substr(0, at) + b + line.substr(at);
        std::string input = hostile + "\n" + hostile + hostile + "\nhan\n" + hostile;
        Outcome o = run_limited(scratch, {}, input);
        expect_survived(o, "byte " + std::to_string(static_cast<unsigned char>(b[0])) + " at " +
                               std::to_string(at) + " of " + line);
        EXPECT_EQ(o.status, 0) << line;
      }
    }
  }
}

// The input is read in chunks of 64 KiB: a CR LF split between two chunks is
// still one newline, and a CR at the end of a chunk without a LF after it is
// still an ordinary character.
TEST(Hostile, LineEndsAcrossReadChunks) {
  constexpr size_t kChunk = 1 << 16;
  Scratch scratch;
  for (size_t offset : {kChunk - 2, kChunk - 1, kChunk, 2 * kChunk - 1}) {
    // Lines of "han" up to the CR, then more lines after it.
    std::string head;
    while (head.size() + 4 <= offset) head += "han\n";
    head += std::string(offset - head.size(), 'a');
    const std::string tail = "geul\nhan\n";
    Outcome crlf = run_limited(scratch, {}, head + "\r\n" + tail, true);
    Outcome lf = run_limited(scratch, {}, head + "\n" + tail, true);
    EXPECT_EQ(crlf.status, 0) << offset;
    EXPECT_TRUE(crlf.out == lf.out) << "CR LF at " << offset << " is not one newline";
    Outcome cr = run_limited(scratch, {"-notra"}, head + "\r" + "x\n", true);
    EXPECT_EQ(cr.out, head + "\rx\n") << "lone CR at " << offset;
    Outcome eof = run_limited(scratch, {"-notra"}, head + "\x1A" + tail, true);
    EXPECT_EQ(eof.out, head.back() == '\n' ? head : head + "\n") << "0x1A at " << offset;
  }
}

// Every keyword, on the command line and on an option line, with parameters
// that are missing, empty, blank, over-long, out of range, signed, of high
// bytes or of nothing but an "=". One case per keyword, so that they run in
// parallel.
class BrokenParameters : public testing::TestWithParam<const char*> {};

TEST_P(BrokenParameters, Survive) {
  const std::string keyword = GetParam();
  const std::vector<std::string> parameters = {"",
                                               "=",
                                               "==",
                                               " ",
                                               "\t=\t",
                                               "= ",
                                               "=x",
                                               "x",
                                               "0",
                                               "=-1",
                                               "=+",
                                               "=13",
                                               "=257",
                                               "=99999999999999999999",
                                               "=-99999999999999999999",
                                               std::string(19, 'w'),
                                               "=" + std::string(20, 'w'),
                                               " " + std::string(7000, 'w'),
                                               "=\xFF",
                                               "=\x81",
                                               "=\xED\x95",
                                               "=\xED\x95\x9C"};
  Scratch scratch;
  std::string option_lines;
  for (size_t i = 0; i < parameters.size(); ++i) {
    const std::string& p = parameters[i];
    // The command line: one run per parameter, since most errors end it; the
    // two prefixes take turns.
    std::string arg = (i % 2 == 0 ? "-" : "//") + keyword + p;
    expect_survived(run_limited(scratch, {arg, "han-geul"}, ""), "switch " + arg);
    std::string line = "//" + keyword + p + "\nhan-geul A <ks:b0a1>\n";
    expect_survived(run_limited(scratch, {}, line), "option line //" + keyword + p);
    option_lines += "  //" + keyword + p + "\nhan A\n";
  }
  // All of them in one input, dropped and passed through.
  expect_survived(run_limited(scratch, {}, option_lines), "all option lines");
  expect_survived(run_limited(scratch, {}, "//optthru\n" + option_lines), "all, passed through");
  expect_survived(run_limited(scratch, {}, "//optdft\n" + option_lines), "all, listed dropped");
}

INSTANTIATE_TEST_SUITE_P(Keywords, BrokenParameters,
                         testing::Values("kw", "jh", "an", "kh", "capon", "capoff", "jnew", "dump",
                                         "q", "jold", "vtrig", "ntrig", "vvoice", "nvoice", "norm",
                                         "seox", "dosv", "notra", "trans", "inym", "outym", "optrm",
                                         "optdft", "optthru", "delim", "nath", "ymon", "ymoff",
                                         "kson", "ksoff", "banc", "banw", "utf8", "euckr", "sjis",
                                         "banh", "banf", "silent", "debug", "-help", "-version",
                                         "Silent", "DEBUG1", "-width", "-align", "-ink",
                                         "-encoding", "-terminal", "w", "h"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* c = info.param; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// Switches are taken in order: an error before the help ends the run, the
// help before an error ends it with status 0 and nothing on standard output.
TEST(Hostile, HelpAmongGarbageSwitches) {
  Scratch scratch;
  Outcome o = run_limited(scratch, {"\xFF\x81", "-banw=9", "-?"}, "", true);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "//banw[=]9 illegal. min 14 .. max 256\n");
  Outcome help = run_limited(scratch, {"\xFF\x81", "-?", "-banw=9"}, "", true);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, "");
}

}  // namespace
}  // namespace muntal
