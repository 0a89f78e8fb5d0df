// The locale's codeset and the terminal's width, read once by main().
#include "driver/environment.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

namespace {

// The number of colours in the compiled entry `bytes`, or -1.
int colors_of_entry(const unsigned char* bytes, size_t size) {
  auto short_at = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
  if (size < 12) return -1;
  const int magic = short_at(0);
  // The legacy format's numbers take 16 bits, the extended one's 32.
  const size_t number_bytes = magic == 0432 ? 2 : magic == 01036 ? 4 : 0;
  if (number_bytes == 0) return -1;
  const int names = short_at(2), booleans = short_at(4), numbers = short_at(6);
  constexpr int kColorsIndex = 13;
  if (names < 0 || booleans < 0 || numbers <= kColorsIndex || names > 32767) return -1;
  size_t at = 12 + static_cast<size_t>(names) + static_cast<size_t>(booleans);
  at += at % 2;  // the numbers begin on an even byte
  at += kColorsIndex * number_bytes;
  if (at + number_bytes > size) return -1;
  long value = number_bytes == 2 ? static_cast<int16_t>(short_at(at))
                                 : static_cast<int32_t>(short_at(at) | short_at(at + 2) << 16);
  return value < 0 ? -1 : static_cast<int>(std::min<long>(value, 1 << 24));
}

int colors_in_folder(const std::string& folder, const char* term) {
  if (folder.empty()) return -1;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
    const std::string path = folder + "/" + sub + "/" + term;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    unsigned char bytes[4096];
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    if (got > 0) return colors_of_entry(bytes, static_cast<size_t>(got));
  }
  return -1;
}

}  // namespace

int terminfo_colors(const char* term) {
  // A name that could leave the folders is no terminal's.
  if (term == nullptr || term[0] == '\0' || std::strchr(term, '/') != nullptr ||
      std::strcmp(term, "..") == 0 || std::strlen(term) > 255) {
    return -1;
  }
  std::vector<std::string> folders;
  if (const char* dir = std::getenv("TERMINFO")) folders.emplace_back(dir);
  if (const char* home = std::getenv("HOME")) folders.push_back(std::string(home) + "/.terminfo");
  if (const char* dirs = std::getenv("TERMINFO_DIRS")) {
    std::string list = dirs;
    for (size_t start = 0; start <= list.size();) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      // An empty part stands for the compiled-in folder.
      folders.push_back(end > start ? list.substr(start, end - start) : "/usr/share/terminfo");
      start = end + 1;
    }
  }
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    folders.emplace_back(dir);
  }
  for (const std::string& folder : folders) {
    const int colors = colors_in_folder(folder, term);
    if (colors >= 0) return colors;
  }
  return -1;
}

ColorDepth color_depth_of(bool terminal, const char* force_color, const char* clicolor_force,
                          const char* colorterm, const char* term, int terminfo_colors) {
  const char* force = force_color != nullptr ? force_color : clicolor_force;
  if (force != nullptr) {
    if (std::strcmp(force, "1") == 0 || std::strcmp(force, "true") == 0) {
      return ColorDepth::colors16;
    }
    if (std::strcmp(force, "2") == 0) return ColorDepth::colors256;
    if (std::strcmp(force, "3") == 0) return ColorDepth::truecolor;
  }
  if (!terminal) return ColorDepth::automatic;
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return ColorDepth::truecolor;
  }
  constexpr std::string_view k256 = "-256color";
  const std::string_view name = term != nullptr ? term : "";
  if (name.size() >= k256.size() && name.substr(name.size() - k256.size()) == k256) {
    return ColorDepth::colors256;
  }
  if (terminfo_colors >= 256) return ColorDepth::colors256;
  return ColorDepth::colors16;
}

RunEnvironment process_environment() {
  RunEnvironment environment;
  environment.locale_encoding = locale_text_encoding();
  environment.terminal_columns = terminal_columns(STDOUT_FILENO, std::getenv("COLUMNS"));
  environment.font_path = std::getenv("MUNTAL_FONT_PATH");
  environment.figlet_font_dir = std::getenv("FIGLET_FONTDIR");
  // As the XDG base directories say: an absolute $XDG_CACHE_HOME, else
  // $HOME/.cache.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  if (cache != nullptr && cache[0] == '/') {
    environment.cache_home = cache;
  } else if (home != nullptr && home[0] == '/') {
    environment.cache_home = std::string(home) + "/.cache";
  }
  environment.input_terminal = ::isatty(STDIN_FILENO) == 1;
  environment.errors_terminal = ::isatty(STDERR_FILENO) == 1;
  environment.output_terminal = ::isatty(STDOUT_FILENO) == 1;
  {
    const char* force = std::getenv("FORCE_COLOR");
    const char* clicolor_force = std::getenv("CLICOLOR_FORCE");
    const char* colorterm = std::getenv("COLORTERM");
    const char* term = std::getenv("TERM");
    environment.color_depth =
        color_depth_of(environment.output_terminal, force, clicolor_force, colorterm, term, -1);
    // terminfo is read only where its answer counts: a terminal that neither
    // FORCE_COLOR, COLORTERM nor its name gives more than 16 colours.
    if (environment.output_terminal && environment.color_depth == ColorDepth::colors16 &&
        force == nullptr && clicolor_force == nullptr) {
      environment.color_depth =
          color_depth_of(true, nullptr, nullptr, colorterm, term, terminfo_colors(term));
    }
  }
  environment.processors = usable_processors();
  environment.catch_stop_signals = true;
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
