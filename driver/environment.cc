// The locale's codeset and the terminal's width, read once by main().
#include "driver/environment.h"

#include <langinfo.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace muntal {

namespace {

// The codeset with A-Z folded and "-" and "_" left out.
std::string folded_codeset(const char* codeset) {
  std::string folded;
  for (const char* p = codeset; *p != '\0'; ++p) {
    char c = *p;
    if (c == '-' || c == '_') continue;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    folded += c;
  }
  return folded;
}

}  // namespace

TextEncoding encoding_of_codeset(const char* codeset) {
  if (codeset == nullptr) return TextEncoding::sjis;
  std::string name = folded_codeset(codeset);
  if (name == "utf8") return TextEncoding::utf8;
  if (name == "euckr" || name == "cp949" || name == "uhc") return TextEncoding::euc_kr;
  return TextEncoding::sjis;
}

TextEncoding encoding_of_locale_name(const char* name) {
  if (name == nullptr) return TextEncoding::sjis;
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) return TextEncoding::sjis;
  std::string codeset(dot + 1, std::strcspn(dot + 1, "@"));
  return encoding_of_codeset(codeset.c_str());
}

TextEncoding locale_text_encoding() {
  TextEncoding encoding;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    encoding = encoding_of_codeset(nl_langinfo(CODESET));
  } else {
    // Not installed: the C library keeps the C locale, but the name still says
    // what the terminal shows, which is what the default is for.
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      name = std::getenv(variable);
      if (name != nullptr && name[0] != '\0') break;
    }
    encoding = encoding_of_locale_name(name);
  }
  std::setlocale(LC_CTYPE, "C");
  return encoding;
}

int terminal_columns(int fd, const char* columns) {
  winsize size = {};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (columns == nullptr || columns[0] == '\0') return 0;
  long value = 0;
  for (const char* p = columns; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
    value = value * 10 + (*p - '0');
    if (value > 1000000) return 0;  // no terminal is this wide
  }
  return static_cast<int>(value);
}

RunEnvironment process_environment() {
  RunEnvironment environment;
  environment.locale_encoding = locale_text_encoding();
  environment.terminal_columns = terminal_columns(STDOUT_FILENO, std::getenv("COLUMNS"));
  environment.font_path = std::getenv("MUNTAL_FONT_PATH");
  environment.figlet_font_dir = std::getenv("FIGLET_FONTDIR");
  environment.input_terminal = ::isatty(STDIN_FILENO) == 1;
  environment.errors_terminal = ::isatty(STDERR_FILENO) == 1;
  environment.output_terminal = ::isatty(STDOUT_FILENO) == 1;
  environment.processors = usable_processors();
  struct stat st;
  bool regular_file = ::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode);
  environment.line_drawers = line_drawers_for(environment.processors, regular_file);
  if (const char* after = std::getenv("MUNTAL_PARALLEL_AFTER")) {
    char* end = nullptr;
    long bytes = std::strtol(after, &end, 10);
    if (end != after && *end == '\0' && bytes >= 0) environment.parallel_after = bytes;
  }
  return environment;
}

int usable_processors() {
  // The mask may name more processors than a cpu_set_t holds: grow the set
  // until the kernel takes it.
  for (int size = CPU_SETSIZE; size <= (1 << 20); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (set == nullptr) break;
    size_t bytes = CPU_ALLOC_SIZE(size);
    int count = 0;
    bool got = ::sched_getaffinity(0, bytes, set) == 0;
    if (got) count = CPU_COUNT_S(bytes, set);
    CPU_FREE(set);
    if (got) return count > 0 ? count : 1;
    if (errno != EINVAL) break;
  }
  unsigned processors = std::thread::hardware_concurrency();
  return processors > 0 ? static_cast<int>(processors) : 1;
}

int line_drawers_for(int processors, bool regular_file) {
  // One processor is left to the reading and writing the calling thread does
  // beside the drawing it takes on when the drawers fall behind. Into a
  // regular file the output's writer thread already overlaps the kernel's
  // copy with the drawing; the drawers gained a quarter there on a quiet
  // machine but lost a sixth beside a busy loop per processor (tmpfs,
  // bench/RESULTS.md): drawn in turn.
  if (processors <= 2 || regular_file) return 1;
  return std::min(processors - 1, kMaxLineDrawers);
}

int terminal_banner_width(const RunEnvironment& environment) {
  int columns = environment.terminal_columns;
  if (columns <= 0) return kDefaultBannerWidth;
  if (columns < kMinBannerWidth) return kMinBannerWidth;
  if (columns > kMaxBannerWidth) return kMaxBannerWidth;
  return columns;
}

}  // namespace muntal
