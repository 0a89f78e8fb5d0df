// The one place that calls gettext. Without gettext (MUNTAL_NLS unset, as in
// the WebAssembly build) every message stays English.
#include "driver/translation.h"

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fatal.h"

#if MUNTAL_NLS
#include <langinfo.h>
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace muntal {

#if MUNTAL_NLS
namespace {

// Set once by the program's main(), never by the library: a process that
// loads libmuntal may have set its own locale and bound catalogues, and the
// library's messages stay the same in every such process.
std::atomic<bool> translating{false};

}  // namespace
#endif

const char* translate(const char* message) {
#if MUNTAL_NLS
  if (!translating.load(std::memory_order_relaxed)) return message;
  return dgettext(kTextDomain, message);
#else
  return message;
#endif
}

#if MUNTAL_NLS
namespace {

// The environment's LC_MESSAGES and LC_CTYPE as a locale object, apart from
// the process's own locale, for the system's error texts; null until
// use_locale_language() and where it is not installed.
locale_t messages_locale = nullptr;

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// $MUNTAL_LOCALEDIR; else, for a binary of a build tree, the build's own
// catalogues beside it (locale/, taken only where the build's mark is in
// it, so that no folder of that name beside an installed binary is read);
// else the catalogues installed beside the running binary (LOCALEDIR
// relative to BINDIR), so that a package installed under any prefix finds
// its own; else the LOCALEDIR of the build's prefix.
std::string catalogue_directory() {
  const char* directory = std::getenv("MUNTAL_LOCALEDIR");
  if (directory != nullptr && directory[0] != '\0') return directory;
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    std::string binary(path, static_cast<size_t>(n));
    std::string folder = binary.substr(0, binary.rfind('/') + 1);
    std::string built = folder + kBuildCatalogues;
    struct stat st;
    if (::stat((built + "/" + kBuildTreeMark).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      return built;
    }
    std::string beside = folder + MUNTAL_LOCALEDIR_FROM_BINDIR;
    if (is_directory(beside)) return beside;
  }
  return MUNTAL_LOCALEDIR;
}

}  // namespace
#endif

void use_locale_language() {
#if MUNTAL_NLS
  if (std::setlocale(LC_MESSAGES, "") == nullptr) return;  // not installed: English
  bindtextdomain(kTextDomain, catalogue_directory().c_str());
  // The run keeps LC_CTYPE at "C" (its reading does not follow the C
  // library), so the codeset of the terminal is read from the environment's
  // LC_CTYPE here, and the catalogue's UTF-8 is converted to it.
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  std::string kept = previous != nullptr ? previous : "C";
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    bind_textdomain_codeset(kTextDomain, nl_langinfo(CODESET));
  }
  std::setlocale(LC_CTYPE, kept.c_str());
  // strerror_l translates under this object alone (uselocale is per thread),
  // so neither the run's LC_CTYPE nor another thread sees it.
  messages_locale = newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, "", nullptr);
  if (messages_locale == nullptr) {
    messages_locale = newlocale(LC_MESSAGES_MASK, "", nullptr);
  }
  translating.store(true, std::memory_order_relaxed);
#endif
}

const char* system_error_text(int error) {
#if MUNTAL_NLS
  if (messages_locale != nullptr) return strerror_l(error, messages_locale);
#endif
  return english_error_text(error);
}

}  // namespace muntal
