// Loads FreeType and fontconfig by their sonames and resolves every function
// the typeface layer uses, once per run.
#include "typeface/font_libraries.h"

#ifdef MUNTAL_HAVE_FONT_LIBRARIES
#include <dlfcn.h>
#endif

// Under LeakSanitizer: fontconfig keeps allocations of its configuration and
// font list for the life of the process (even after FcFini); they are not
// muntal's leaks. Every binary with this layer, tests and fuzz targets too,
// reads this list; they are exported, whatever the visibility the build
// gives the rest, so that the sanitizers' runtime finds them.
#if defined(__SANITIZE_ADDRESS__)
#define MUNTAL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MUNTAL_LEAK_CHECKED 1
#endif
#endif
#ifdef MUNTAL_LEAK_CHECKED
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
// Without the report of the suppressions used, which would follow every
// message on standard error.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

namespace muntal {

bool font_libraries_built_in() {
#ifdef MUNTAL_HAVE_FONT_LIBRARIES
  return true;
#else
  return false;
#endif
}

#ifdef MUNTAL_HAVE_FONT_LIBRARIES

namespace {

// The sonames of Debian's libfreetype6 and libfontconfig1, whose headers the
// build used.
constexpr const char kFreeTypeLibrary[] = "libfreetype.so.6";
constexpr const char kFontconfigLibrary[] = "libfontconfig.so.1";

bool load(FontLibraries& libraries, std::string& error) {
  void* freetype = dlopen(kFreeTypeLibrary, RTLD_NOW | RTLD_LOCAL);
  if (freetype == nullptr) {
    error = dlerror();
    return false;
  }
  void* fontconfig = dlopen(kFontconfigLibrary, RTLD_NOW | RTLD_LOCAL);
  if (fontconfig == nullptr) {
    error = dlerror();
    return false;
  }
  bool all = true;
#define MUNTAL_RESOLVE(handle, name)                                          \
  libraries.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (libraries.name == nullptr && all) {                                     \
    error = std::string(#name) + " is missing from " +                        \
            (handle == freetype ? kFreeTypeLibrary : kFontconfigLibrary);     \
    all = false;                                                              \
  }
#define MUNTAL_RESOLVE_FREETYPE(name) MUNTAL_RESOLVE(freetype, name)
#define MUNTAL_RESOLVE_FONTCONFIG(name) MUNTAL_RESOLVE(fontconfig, name)
  MUNTAL_FREETYPE_FUNCTIONS(MUNTAL_RESOLVE_FREETYPE)
  MUNTAL_FONTCONFIG_FUNCTIONS(MUNTAL_RESOLVE_FONTCONFIG)
#undef MUNTAL_RESOLVE_FONTCONFIG
#undef MUNTAL_RESOLVE_FREETYPE
#undef MUNTAL_RESOLVE
  if (!all) return false;
  if (libraries.FT_Init_FreeType(&libraries.freetype) != 0) {
    error = "FreeType could not be initialised";
    return false;
  }
  // The current configuration, as fc-match uses it: the calls that take no
  // configuration (FcNameParse, FcDefaultSubstitute) then find it loaded
  // rather than load another.
  libraries.fontconfig = libraries.FcInit() == FcTrue ? libraries.FcConfigGetCurrent() : nullptr;
  if (libraries.fontconfig == nullptr) {
    error = "fontconfig could not read its configuration";
    return false;
  }
  return true;
}

}  // namespace

const FontLibraries* font_libraries(std::string& error) {
  // The libraries stay loaded until the program ends; a failure is kept too,
  // so that it is reported the same way every time.
  static FontLibraries libraries;
  static std::string failure;
  static const bool loaded = load(libraries, failure);
  if (!loaded) {
    error = failure;
    return nullptr;
  }
  return &libraries;
}

const GzipLibrary* gzip_library() {
  static GzipLibrary gzip;
  static const bool loaded = [] {
    void* zlib = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    if (zlib == nullptr) return false;
    gzip.gzdopen = reinterpret_cast<decltype(gzip.gzdopen)>(dlsym(zlib, "gzdopen"));
    gzip.gzbuffer = reinterpret_cast<decltype(gzip.gzbuffer)>(dlsym(zlib, "gzbuffer"));
    gzip.gzread = reinterpret_cast<decltype(gzip.gzread)>(dlsym(zlib, "gzread"));
    gzip.gzclose = reinterpret_cast<decltype(gzip.gzclose)>(dlsym(zlib, "gzclose"));
    return gzip.gzdopen != nullptr && gzip.gzbuffer != nullptr && gzip.gzread != nullptr &&
           gzip.gzclose != nullptr;
  }();
  return loaded ? &gzip : nullptr;
}

#endif

#ifdef MUNTAL_HAVE_SHAPING_LIBRARIES

namespace {

// The sonames of Debian's libharfbuzz0b, libfribidi0 and libunibreak1.
constexpr const char kHarfBuzzLibrary[] = "libharfbuzz.so.0";
constexpr const char kFriBidiLibrary[] = "libfribidi.so.0";
constexpr const char kUnibreakLibrary[] = "libunibreak.so.1";

bool load_shaping(ShapingLibraries& libraries, std::string& error) {
  void* handles[3] = {};
  const char* names[3] = {kHarfBuzzLibrary, kFriBidiLibrary, kUnibreakLibrary};
  for (int i = 0; i < 3; ++i) {
    handles[i] = dlopen(names[i], RTLD_NOW | RTLD_LOCAL);
    if (handles[i] == nullptr) {
      error = dlerror();
      return false;
    }
  }
  bool all = true;
#define MUNTAL_RESOLVE_IN(i, name)                                                \
  libraries.name = reinterpret_cast<decltype(&::name)>(dlsym(handles[i], #name)); \
  if (libraries.name == nullptr && all) {                                         \
    error = std::string(#name) + " is missing from " + names[i];                  \
    all = false;                                                                  \
  }
#define MUNTAL_RESOLVE_HARFBUZZ(name) MUNTAL_RESOLVE_IN(0, name)
#define MUNTAL_RESOLVE_FRIBIDI(name) MUNTAL_RESOLVE_IN(1, name)
#define MUNTAL_RESOLVE_UNIBREAK(name) MUNTAL_RESOLVE_IN(2, name)
  MUNTAL_HARFBUZZ_FUNCTIONS(MUNTAL_RESOLVE_HARFBUZZ)
  MUNTAL_FRIBIDI_FUNCTIONS(MUNTAL_RESOLVE_FRIBIDI)
  MUNTAL_UNIBREAK_FUNCTIONS(MUNTAL_RESOLVE_UNIBREAK)
#undef MUNTAL_RESOLVE_UNIBREAK
#undef MUNTAL_RESOLVE_FRIBIDI
#undef MUNTAL_RESOLVE_HARFBUZZ
#undef MUNTAL_RESOLVE_IN
  if (!all) return false;
  libraries.init_linebreak();
  return true;
}

}  // namespace

const ShapingLibraries* shaping_libraries(std::string& error) {
  static ShapingLibraries libraries;
  static std::string failure;
  static const bool loaded = load_shaping(libraries, failure);
  if (!loaded) {
    error = failure;
    return nullptr;
  }
  return &libraries;
}

#endif

}  // namespace muntal
