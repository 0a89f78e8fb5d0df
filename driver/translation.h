// Messages of the modern options in the language of the user's locale, through
// GNU gettext: English is the source text, the other languages are the
// catalogues of po/. Only the driver translates; the classic keywords' messages
// and the classic help never go through here and read the same everywhere.
#pragma once

namespace muntal {

// The catalogue's name: LOCALEDIR/LANGUAGE/LC_MESSAGES/muntal.mo.
inline constexpr char kTextDomain[] = "muntal";

// A build tree's catalogues: the folder beside the built binary, and the file
// the build writes into it so that the binary knows it for its own.
inline constexpr char kBuildCatalogues[] = "locale";
inline constexpr char kBuildTreeMark[] = "muntal-build-tree";

// The translation of `message` in the language chosen, or `message` itself
// (always so before use_locale_language(), and in a build without gettext).
const char* translate(const char* message) __attribute__((format_arg(1)));

// Chooses the language that the environment's locale names for messages
// (LC_ALL, else LC_MESSAGES, else LANG) and writes translations in the
// codeset of its LC_CTYPE, so that a ko_KR.EUC-KR terminal gets EUC-KR. The
// catalogues are read from $MUNTAL_LOCALEDIR when it is set, else from the
// build tree's locale/ beside a binary just built, else from share/locale
// beside the binary's bin/, else from the share/locale of the prefix it was
// built for. Leaves
// LC_CTYPE as it found it. For main(), once, before the run.
void use_locale_language();

// The C library's text for the error number `error` in the language and
// codeset of the environment's locale, as translate() gives the rest of a
// message: the run's own LC_CTYPE stays "C", which would turn every letter of
// a Korean text into "?". English before use_locale_language(), in a build
// without gettext, and where the environment's locale is not installed. The
// text lasts until the next call on the same thread.
const char* system_error_text(int error);

}  // namespace muntal

// The gettext spellings: _() translates where it stands; N_() only marks a
// text of a table for the catalogue, translated where the table is read.
#define _(message) ::muntal::translate(message)
#define N_(message) message
