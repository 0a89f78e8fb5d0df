// The one place that calls gettext. Without gettext (MUNTAL_NLS unset, as in
// the WebAssembly build) every message stays English.
#include "driver/translation.h"

#include <clocale>
#include <cstdlib>
#include <string>

#if MUNTAL_NLS
#include <langinfo.h>
#include <libintl.h>
#endif

namespace muntal {

const char* translate(const char* message) {
#if MUNTAL_NLS
  return dgettext(kTextDomain, message);
#else
  return message;
#endif
}

void use_locale_language() {
#if MUNTAL_NLS
  if (std::setlocale(LC_MESSAGES, "") == nullptr) return;  // not installed: English
  const char* directory = std::getenv("MUNTAL_LOCALEDIR");
  if (directory == nullptr || directory[0] == '\0') directory = MUNTAL_LOCALEDIR;
  bindtextdomain(kTextDomain, directory);
  // The run keeps LC_CTYPE at "C" (its reading does not follow the C
  // library), so the codeset of the terminal is read from the environment's
  // LC_CTYPE here, and the catalogue's UTF-8 is converted to it.
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  std::string kept = previous != nullptr ? previous : "C";
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    bind_textdomain_codeset(kTextDomain, nl_langinfo(CODESET));
  }
  std::setlocale(LC_CTYPE, kept.c_str());
#endif
}

}  // namespace muntal
