// FreeType and fontconfig, loaded with dlopen(3) the first time a font other
// than the classic one is asked for: linked into the program they would cost
// every classic run their start-up (a third more than the whole classic run),
// though only a run with --font uses them. The build compiles against their
// headers (MUNTAL_HAVE_FONT_LIBRARIES); without them this layer reports that
// installed fonts are unavailable.
#pragma once

#include <mutex>
#include <string>

#ifdef MUNTAL_HAVE_FONT_LIBRARIES
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#endif
#ifdef MUNTAL_HAVE_SHAPING_LIBRARIES
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>
#include <linebreak.h>
#endif

namespace muntal {

// Whether this build can read installed fonts at all.
bool font_libraries_built_in();

#ifdef MUNTAL_HAVE_FONT_LIBRARIES

// The functions of both libraries that the typeface layer calls, by name.
#define MUNTAL_FREETYPE_FUNCTIONS(X) \
  X(FT_Init_FreeType)                \
  X(FT_New_Face)                     \
  X(FT_New_Memory_Face)              \
  X(FT_Open_Face)                    \
  X(FT_Done_Face)                    \
  X(FT_Set_Pixel_Sizes)              \
  X(FT_Select_Size)                  \
  X(FT_Select_Charmap)               \
  X(FT_Set_Charmap)                  \
  X(FT_Get_Char_Index)               \
  X(FT_Load_Glyph)                   \
  X(FT_Render_Glyph)                 \
  X(FT_Get_BDF_Charset_ID)

#define MUNTAL_FONTCONFIG_FUNCTIONS(X) \
  X(FcInit)                            \
  X(FcConfigGetCurrent)                \
  X(FcConfigSubstitute)                \
  X(FcDefaultSubstitute)               \
  X(FcNameParse)                       \
  X(FcFontMatch)                       \
  X(FcFontSort)                        \
  X(FcFontList)                        \
  X(FcFontSetDestroy)                  \
  X(FcObjectSetBuild)                  \
  X(FcObjectSetDestroy)                \
  X(FcPatternCreate)                   \
  X(FcPatternDestroy)                  \
  X(FcPatternAddDouble)                \
  X(FcPatternAddString)                \
  X(FcPatternAddBool)                  \
  X(FcPatternDel)                      \
  X(FcPatternGetString)                \
  X(FcPatternGetInteger)               \
  X(FcPatternGetBool)                  \
  X(FcPatternGetCharSet)               \
  X(FcCharSetHasChar)                  \
  X(FcCharSetCreate)                   \
  X(FcCharSetAddChar)                  \
  X(FcCharSetIntersectCount)           \
  X(FcCharSetDestroy)

struct FontLibraries {
#define MUNTAL_FONT_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
  MUNTAL_FREETYPE_FUNCTIONS(MUNTAL_FONT_FUNCTION_POINTER)
  MUNTAL_FONTCONFIG_FUNCTIONS(MUNTAL_FONT_FUNCTION_POINTER)
#undef MUNTAL_FONT_FUNCTION_POINTER
  FT_Library freetype = nullptr;
  FcConfig* fontconfig = nullptr;  // the configuration with the font list loaded
  // FreeType lets faces of one library be used on several threads, but not
  // made or freed at once: FT_New_Face and FT_Done_Face hold this (runs of
  // libmuntal on separate threads open their fonts at the same time).
  mutable std::mutex faces;
};

// The libraries, loaded and initialised on the first call (once, whichever
// thread calls first); null when either cannot be loaded, with the reason in
// `error`.
const FontLibraries* font_libraries(std::string& error);

// zlib's reader of gzip files, loaded the first time a gzipped font is
// opened (zlib is FreeType's own dependency, so it is on the machine and
// usually in memory already); null when it cannot be. The handle is zlib's
// gzFile.
struct GzipLibrary {
  void* (*gzdopen)(int fd, const char* mode) = nullptr;
  int (*gzbuffer)(void* file, unsigned size) = nullptr;
  int (*gzread)(void* file, void* buffer, unsigned length) = nullptr;
  int (*gzclose)(void* file) = nullptr;
};
const GzipLibrary* gzip_library();

#endif

#ifdef MUNTAL_HAVE_SHAPING_LIBRARIES

// HarfBuzz (with its FreeType glue), FriBidi and libunibreak: what sets text
// in an installed font. Loaded with the font libraries, never for the classic
// font.
#define MUNTAL_HARFBUZZ_FUNCTIONS(X)    \
  X(hb_ft_font_create_referenced)       \
  X(hb_ft_font_set_load_flags)          \
  X(hb_font_destroy)                    \
  X(hb_blob_create_from_file_or_fail)   \
  X(hb_blob_destroy)                    \
  X(hb_face_create)                     \
  X(hb_face_destroy)                    \
  X(hb_face_get_glyph_count)            \
  X(hb_font_create)                     \
  X(hb_font_set_scale)                  \
  X(hb_font_set_ppem)                   \
  X(hb_buffer_create)                   \
  X(hb_buffer_destroy)                  \
  X(hb_buffer_clear_contents)           \
  X(hb_buffer_add_utf32)                \
  X(hb_buffer_set_direction)            \
  X(hb_buffer_set_script)               \
  X(hb_buffer_set_cluster_level)        \
  X(hb_buffer_guess_segment_properties) \
  X(hb_buffer_get_glyph_infos)          \
  X(hb_buffer_get_glyph_positions)      \
  X(hb_shape)                           \
  X(hb_unicode_funcs_get_default)       \
  X(hb_unicode_script)                  \
  X(hb_unicode_general_category)        \
  X(hb_unicode_compose)

#define MUNTAL_FRIBIDI_FUNCTIONS(X) \
  X(fribidi_get_bidi_types)         \
  X(fribidi_get_bracket_types)      \
  X(fribidi_get_par_embedding_levels_ex)

#define MUNTAL_UNIBREAK_FUNCTIONS(X) \
  X(init_linebreak)                  \
  X(set_linebreaks_utf32)

struct ShapingLibraries {
#define MUNTAL_SHAPING_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
  MUNTAL_HARFBUZZ_FUNCTIONS(MUNTAL_SHAPING_FUNCTION_POINTER)
  MUNTAL_FRIBIDI_FUNCTIONS(MUNTAL_SHAPING_FUNCTION_POINTER)
  MUNTAL_UNIBREAK_FUNCTIONS(MUNTAL_SHAPING_FUNCTION_POINTER)
#undef MUNTAL_SHAPING_FUNCTION_POINTER
};

// The three libraries, loaded on the first call (thread-safe); null when one
// cannot be loaded, with the reason in `error`.
const ShapingLibraries* shaping_libraries(std::string& error);

#endif

}  // namespace muntal
