// Opening an installed font (typeface/font_finder.h finds it), rasterising its
// glyphs with FreeType into the font's box, the fallback fonts of fontconfig,
// and the listing of every font --font takes.
#include "typeface/installed_font.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#ifdef MUNTAL_HAVE_FONT_LIBRARIES
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/fatal.h"
#include "typeface/font_file.h"
#include "typeface/font_finder.h"
#include "typeface/font_libraries.h"
#include "typeface/inflated_cache.h"

namespace muntal {

namespace {

// Syllables whose shapes are the widest in most fonts: double initials,
// compound vowels and double finals.
constexpr char32_t kWideSyllables[] = {0xAC00, 0xB611, 0xBDC1, 0xD7A3, 0xC060, 0xD55C, 0xAD75};

}  // namespace

#ifdef MUNTAL_HAVE_FONT_LIBRARIES

namespace {

constexpr char32_t kFirstSyllable = 0xAC00;
constexpr int kSyllables = 11172;
constexpr size_t kPageSize = 256;
constexpr char32_t kLastCharacter = 0x10FFFF;
// The widest bitmap read, in dots: twice the widest glyph kept, beyond what
// any font draws at the sizes asked (at most 256 dots to the em).
constexpr unsigned kWidestBitmap = 1024;

// The inflated bytes of a gzipped font.
struct InflatedFont {
  std::unique_ptr<unsigned char[]> data;
  size_t size = 0;
};

// One face: the chosen font or a fallback, opened when first needed.
struct Face {
  std::string path;
  // path's bytes, which FreeType reads for as long as the face lives, and
  // FreeType's stream of them: each in a block of its own, since FreeType
  // keeps their addresses and faces move.
  std::unique_ptr<FontFile> file;
  std::unique_ptr<FT_StreamRec> stream;
  int index = 0;
  // A gzipped font's bytes, inflated once: FreeType's own reader of gzip
  // would inflate the file again from its start for every glyph it loads.
  InflatedFont inflated;
  CachedFont cached;                   // or the same bytes from the cache of inflated fonts
  const FcCharSet* charset = nullptr;  // a fallback's, from fontconfig; null for the chosen font
  FT_Face face = nullptr;
  bool opened = false;
  bool ks = false;      // encoded in KS X 1001: looked up by KS code
  bool jis = false;     // encoded in JIS X 0208: looked up by JIS code
  bool failed = false;  // could not be opened: skipped
};

bool is_jis_registry(const char* registry) {
  return registry != nullptr && (same_family_name(registry, "JISX0208.1983") ||
                                 same_family_name(registry, "JISX0208.1990") ||
                                 same_family_name(registry, "JISX0208.1978"));
}

bool is_ks_registry(const char* registry) {
  return registry != nullptr &&
         (same_family_name(registry, "KSC5601.1987") ||
          same_family_name(registry, "KSC5601.1992") || same_family_name(registry, "KSX1001"));
}

// The most a gzipped font is inflated to in memory; a larger one (or one
// zlib cannot read) is left to FreeType's own reader.
constexpr size_t kMostInflated = size_t{64} << 20;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The bytes of the gzipped file `path` inflated: mapped from the cache in
// `cache_folder` (none when empty) into `cached` when it holds them for this
// very file, else inflated into `bytes` and kept in the cache for the next
// run. False when the file is not gzipped or cannot be inflated whole.
bool inflate_file(const std::string& path, const std::string& cache_folder, InflatedFont& bytes,
                  CachedFont& cached) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  unsigned char magic[2];
  unsigned char trailer[4];
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 18 ||
      pread(fd, magic, 2, 0) != 2 || magic[0] != 0x1F || magic[1] != 0x8B ||
      pread(fd, trailer, 4, st.st_size - 4) != 4) {
    ::close(fd);
    return false;
  }
  if (!cache_folder.empty() && read_inflated_cache(cache_folder, path, st, cached)) {
    ::close(fd);
    return true;
  }
  const GzipLibrary* gzip = gzip_library();
  void* file = gzip != nullptr ? gzip->gzdopen(fd, "rb") : nullptr;
  if (file == nullptr) {
    ::close(fd);
    return false;
  }
  gzip->gzbuffer(file, 1u << 17);
  // The length gzip keeps (modulo 2^32) in its last four bytes, checked by
  // reading one byte more: the bytes are read once into a buffer of that
  // size, neither cleared first nor copied after.
  const size_t expected = static_cast<size_t>(trailer[0]) | static_cast<size_t>(trailer[1]) << 8 |
                          static_cast<size_t>(trailer[2]) << 16 |
                          static_cast<size_t>(trailer[3]) << 24;
  bool whole = expected > 0 && expected <= kMostInflated;
  if (whole) {
    bytes.data.reset(new unsigned char[expected + 1]);
    size_t at = 0;
    while (at <= expected) {
      const int n =
          gzip->gzread(file, bytes.data.get() + at,
                       static_cast<unsigned>(std::min<size_t>(expected + 1 - at, 1u << 30)));
      if (n <= 0) {
        whole = n == 0;
        break;
      }
      at += static_cast<size_t>(n);
    }
    whole = whole && at == expected;
    bytes.size = at;
  }
  // Kept only when the file did not change while it was read.
  struct stat after;
  const bool unchanged = whole && fstat(fd, &after) == 0 && same_file(st, after);
  gzip->gzclose(file);  // closes fd
  if (!whole) {
    bytes = InflatedFont{};
    return false;
  }
  if (unchanged && !cache_folder.empty())
    write_inflated_cache(cache_folder, path, st, bytes.data.get(), bytes.size);
  return true;
}

void done_face(const FontLibraries& lib, FT_Face face) {
  std::lock_guard<std::mutex> lock(lib.faces);
  lib.FT_Done_Face(face);
}

// After the face is opened: the encoding, for a bitmap font of KS X 1001.
void read_encoding(const FontLibraries& lib, Face& face) {
  const char* registry = nullptr;
  const char* encoding = nullptr;
  if (lib.FT_Get_BDF_Charset_ID(face.face, &encoding, &registry) == 0) {
    face.ks = is_ks_registry(registry);
    face.jis = is_jis_registry(registry);
  }
  if (!face.ks && !face.jis) {
    lib.FT_Select_Charmap(face.face, FT_ENCODING_UNICODE);
  } else if (face.face->charmap == nullptr && face.face->num_charmaps > 0) {
    // FreeType selects no charmap for a registry it does not know; the
    // font's own numbering is its only one.
    lib.FT_Set_Charmap(face.face, face.face->charmaps[0]);
  }
}

// FreeType's reading of a font file: the bytes at `offset`; a count of 0
// asks only whether the offset is within the file.
unsigned long read_font_file(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                             unsigned long count) {
  const FontFile& file = *static_cast<const FontFile*>(stream->descriptor.pointer);
  if (count == 0) return offset > file.size() ? 1 : 0;
  return file.read_at(offset, buffer, count);
}

// Opens face `face.index` of the open file face.file for FreeType, which
// reads its bytes through face.stream as it needs them.
FT_Error open_stream_face(const FontLibraries& lib, Face& face) {
  face.stream = std::make_unique<FT_StreamRec>();
  std::memset(face.stream.get(), 0, sizeof(FT_StreamRec));
  face.stream->size = static_cast<unsigned long>(face.file->size());
  face.stream->descriptor.pointer = face.file.get();
  face.stream->read = read_font_file;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = face.stream.get();
  return lib.FT_Open_Face(lib.freetype, &args, face.index, &face.face);
}

// Opens face `face.index` of `face.path` from its bytes: FreeType
// never opens the path itself (font_file.h says why). A gzipped file's bytes
// are inflated once into face.inflated (or mapped from the cache of inflated
// fonts in `cache_folder`, none when empty), any other file is read as
// FreeType needs its bytes (font_file.h says why it is not mapped). FreeType
// makes and frees faces of one library one at a time in the process. False,
// with `problem` filled in, when the font cannot be opened.
bool new_face(const FontLibraries& lib, Face& face, const std::string& cache_folder,
              FontProblem& problem) {
  FontFileFault fault;
  int error;
  face.file = std::make_unique<FontFile>();
  if (!face.file->open(face.path, fault, error)) {
    problem.kind = fault == FontFileFault::directory       ? FontProblemKind::directory
                   : fault == FontFileFault::not_regular   ? FontProblemKind::special_file
                   : fault == FontFileFault::out_of_memory ? FontProblemKind::no_memory
                                                           : FontProblemKind::unreadable;
    if (fault == FontFileFault::system) {
      problem.error = error;
      problem.detail = english_error_text(error);
    }
    return false;
  }
  const unsigned char* bytes = nullptr;
  size_t size = 0;
  if (inflate_file(face.path, cache_folder, face.inflated, face.cached)) {
    face.file.reset();
    bytes = face.cached.empty() ? face.inflated.data.get() : face.cached.data();
    size = face.cached.empty() ? face.inflated.size : face.cached.size();
  }
  FT_Error status;
  {
    std::lock_guard<std::mutex> lock(lib.faces);
    status = bytes != nullptr
                 ? lib.FT_New_Memory_Face(lib.freetype, bytes, static_cast<FT_Long>(size),
                                          face.index, &face.face)
                 : open_stream_face(lib, face);
  }
  if (status != 0) {
    face.face = nullptr;
    if (status == FT_Err_Out_Of_Memory) {
      problem.kind = FontProblemKind::no_memory;
    } else {
      problem.kind = FontProblemKind::unreadable;
      problem.detail = "not a font file that FreeType reads";
    }
    return false;
  }
  return true;
}

// The rows an outline font at `size` dots to the em draws above and below
// its baseline: its ascender and descender as FreeType scales them, widened
// to its bounding box, whose every side may move by a dot more as hinting
// sets the outlines on the grid. The box is at most two ems above and one
// below, whatever a damaged font claims.
void outline_extent(FT_Face f, int size, long& above, long& below) {
  const FT_Size_Metrics& m = f->size->metrics;
  auto scaled = [&](long units) {
    // Font units to 26.6 dots, as FT_MulFix would.
    return static_cast<long>((static_cast<long long>(units) * m.y_scale + 0x8000) >> 16);
  };
  const long ascender = (m.ascender + 63) >> 6;
  const long descender = (-m.descender + 63) >> 6;
  const long top = ((scaled(f->bbox.yMax) + 63) >> 6) + 1;
  const long bottom = ((-scaled(f->bbox.yMin) + 63) >> 6) + 1;
  above = std::max(ascender, std::min(top, 2L * size));
  below = std::max(descender, std::min(bottom, 1L * size));
}

// Widens `above` and `below` to every glyph of a bitmap font's strike, from
// the glyphs' metrics (without loading their bitmaps).
void glyph_extent(const FontLibraries& lib, FT_Face f, long& above, long& below) {
  for (FT_Long g = 0; g < f->num_glyphs; ++g) {
    if (lib.FT_Load_Glyph(f, static_cast<FT_UInt>(g), FT_LOAD_BITMAP_METRICS_ONLY) != 0) continue;
    const FT_Glyph_Metrics& m = f->glyph->metrics;
    if (m.height <= 0) continue;
    above = std::max(above, static_cast<long>((m.horiBearingY + 63) >> 6));
    below = std::max(below, static_cast<long>((m.height - m.horiBearingY + 63) >> 6));
  }
}

}  // namespace

struct InstalledFont::Impl {
  const FontLibraries* lib = nullptr;
  KsCodeOf ks_code_of = nullptr;
  JisCodeOf jis_code_of = nullptr;
  int size = 0;              // the pixel size of outline faces
  std::string cache_folder;  // of inflated fonts; empty for none
  std::vector<Face> faces;   // faces[0] is the chosen font
  FcFontSet* fallbacks = nullptr;
  std::string fallback_family;
  bool fallbacks_sorted = false;
  int height = 0;    // rows of the box
  int baseline = 0;  // rows of the box above the baseline
  int em = 0;        // the size: --size, or a bitmap font's own height

  // The box from the rows it reaches above and below the baseline.
  void set_box(long above, long below) {
    above = std::clamp(above, 0L, 4L * kMaxFontSize);
    below = std::clamp(below, 0L, 4L * kMaxFontSize);
    if (above + below <= 0) above = em > 0 ? em : 1;
    height = static_cast<int>(above + below);
    baseline = static_cast<int>(above);
  }

  ~Impl() {
    for (Face& face : faces) {
      if (face.face != nullptr) done_face(*lib, face.face);
    }
    if (fallbacks != nullptr) lib->FcFontSetDestroy(fallbacks);
  }

  // Sets the face to the font's size; false when it cannot be.
  bool size_face(FT_Face face) {
    if (FT_IS_SCALABLE(face))
      return lib->FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0;
    // A bitmap fallback: only its own strike of this height will do.
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
      if (face->available_sizes[i].height == height) return lib->FT_Select_Size(face, i) == 0;
    }
    return false;
  }

  bool open_face(Face& face) {
    if (face.opened) return !face.failed;
    face.opened = true;
    FontProblem ignored;
    if (!new_face(*lib, face, cache_folder, ignored)) {
      face.failed = true;
      return false;
    }
    read_encoding(*lib, face);
    if (!size_face(face.face)) face.failed = true;
    return !face.failed;
  }

  FT_UInt index_in(const Face& face, char32_t c) const {
    if (face.jis) {
      uint16_t code = jis_code_of != nullptr ? jis_code_of(c) : 0;
      return code == 0 ? 0 : lib->FT_Get_Char_Index(face.face, code & 0x7F7F);
    }
    if (face.ks) {
      uint16_t code = ks_code_of != nullptr ? ks_code_of(c) : 0;
      // The bitmap fonts number KS X 1001 as the code's 7-bit form.
      return code == 0 ? 0 : lib->FT_Get_Char_Index(face.face, code & 0x7F7F);
    }
    return lib->FT_Get_Char_Index(face.face, c);
  }

  void sort_fallbacks() {
    fallbacks_sorted = true;
    FcPattern* pattern = lib->FcPatternCreate();
    if (!fallback_family.empty()) {
      lib->FcPatternAddString(pattern, FC_FAMILY,
                              reinterpret_cast<const FcChar8*>(fallback_family.c_str()));
    }
    lib->FcPatternAddDouble(pattern, FC_PIXEL_SIZE, size);
    lib->FcConfigSubstitute(lib->fontconfig, pattern, FcMatchPattern);
    lib->FcDefaultSubstitute(pattern);
    FcResult result;
    fallbacks = lib->FcFontSort(lib->fontconfig, pattern, FcTrue, nullptr, &result);
    lib->FcPatternDestroy(pattern);
    if (fallbacks == nullptr) return;
    for (int i = 0; i < fallbacks->nfont; ++i) {
      FcPattern* font = fallbacks->fonts[i];
      FcChar8* file = nullptr;
      FcCharSet* charset = nullptr;
      int index = 0;
      if (lib->FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
      if (lib->FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) continue;
      // Colour fonts (Noto Color Emoji) have no dots to draw: what only they
      // have is left to the plain-text rule, which a terminal shows in colour.
      FcBool colour = FcFalse;
      if (lib->FcPatternGetBool(font, FC_COLOR, 0, &colour) == FcResultMatch && colour) continue;
      lib->FcPatternGetInteger(font, FC_INDEX, 0, &index);
      Face face;
      face.path = reinterpret_cast<const char*>(file);
      face.index = index;
      face.charset = charset;
      if (face.path == faces[0].path && face.index == faces[0].index) continue;
      faces.push_back(std::move(face));
    }
  }

  // The face that draws `c` and its glyph index there; false when none does.
  bool find(char32_t c, Face*& found, FT_UInt& glyph_index) {
    for (size_t i = 0;; ++i) {
      if (i == faces.size()) {
        if (fallbacks_sorted) return false;
        sort_fallbacks();
        if (i == faces.size()) return false;
      }
      Face& face = faces[i];
      if (face.charset != nullptr && !lib->FcCharSetHasChar(face.charset, c)) continue;
      if (!open_face(face)) continue;
      FT_UInt index = index_in(face, c);
      if (index == 0) continue;
      found = &face;
      glyph_index = index;
      return true;
    }
  }

  // Rasterises glyph `index` of `face` into the font's box.
  bool rasterise(Face& face, FT_UInt index, InstalledGlyph& glyph) {
    FT_Face f = face.face;
    if (lib->FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return false;
    FT_GlyphSlot slot = f->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        lib->FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
      return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // A bitmap that FreeType left without dots, or whose rows are too short
    // for its width (a damaged font), has no ink.
    const unsigned row_bytes =
        static_cast<unsigned>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
    const unsigned needed =
        bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (bitmap.width + 7) / 8 : bitmap.width;
    // A bitmap far wider than any glyph drawn is kept (a damaged font that
    // claims one) has no ink either: reading it would cost time without end.
    if (bitmap.buffer == nullptr || row_bytes < needed || bitmap.width > kWidestBitmap ||
        (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)) {
      glyph.width = 0;
      glyph.bearing = 0;
      return true;
    }
    auto dot = [&](unsigned row, unsigned column) {
      const unsigned char* line =
          bitmap.buffer + static_cast<long>(row) * bitmap.pitch -
          (bitmap.pitch < 0 ? (static_cast<long>(bitmap.rows) - 1) * bitmap.pitch : 0);
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        return (line[column / 8] >> (7 - column % 8)) & 1;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) return line[column] >= 128 ? 1 : 0;
      return 0;
    };
    // The bitmap's rows within the box, and the columns that hold ink. Only
    // the rows that fall in the box are read, however many the bitmap has.
    long top = static_cast<long>(baseline) - slot->bitmap_top;
    // The box holds every glyph of the chosen font; a glyph that still
    // reaches past it (a fallback font's, taller than the chosen one) is
    // moved up or down into it, so that no dot is lost, and cut only when
    // it is taller than the box.
    const long rows = static_cast<long>(bitmap.rows);
    if (rows <= height) {
      top = std::clamp(top, 0L, static_cast<long>(height) - rows);
    } else {
      top = -(rows - height) / 2;
    }
    const unsigned row_begin =
        static_cast<unsigned>(std::clamp(-top, 0L, static_cast<long>(bitmap.rows)));
    const unsigned row_end = static_cast<unsigned>(std::clamp(static_cast<long>(height) - top,
                                                              static_cast<long>(row_begin),
                                                              static_cast<long>(bitmap.rows)));
    int first = -1, last = -1;
    for (unsigned r = row_begin; r < row_end; ++r) {
      for (unsigned c = 0; c < bitmap.width; ++c) {
        if (!dot(r, c)) continue;
        if (first < 0 || static_cast<int>(c) < first) first = static_cast<int>(c);
        last = std::max(last, static_cast<int>(c));
      }
    }
    if (first < 0) {
      glyph.width = 0;
      glyph.bearing = 0;
      return true;
    }
    glyph.width = last - first + 1;
    glyph.bearing = slot->bitmap_left + first;
    glyph.dots.assign(static_cast<size_t>(glyph.width) * static_cast<size_t>(height), 0);
    for (unsigned r = row_begin; r < row_end; ++r) {
      const long row = top + static_cast<long>(r);
      for (int c = first; c <= last; ++c) {
        if (dot(r, static_cast<unsigned>(c))) {
          glyph.dots[static_cast<size_t>(row) * static_cast<size_t>(glyph.width) +
                     static_cast<size_t>(c - first)] = 1;
        }
      }
    }
    return true;
  }
};

namespace {

// The pattern --font gave, matched by fontconfig; its file when the family
// matched is the family asked for.
bool match_family(const FontLibraries& lib, const std::string& name, int size, Face& face,
                  std::string& family) {
  FcPattern* pattern = lib.FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (pattern == nullptr) return false;
  FcChar8* asked = nullptr;
  if (lib.FcPatternGetString(pattern, FC_FAMILY, 0, &asked) != FcResultMatch) {
    lib.FcPatternDestroy(pattern);
    return false;
  }
  std::string asked_family = reinterpret_cast<const char*>(asked);
  lib.FcPatternAddDouble(pattern, FC_PIXEL_SIZE, size);
  lib.FcConfigSubstitute(lib.fontconfig, pattern, FcMatchPattern);
  lib.FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = lib.FcFontMatch(lib.fontconfig, pattern, &result);
  lib.FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  // fontconfig always offers some font: only one of the family asked for is
  // taken, under any of its names.
  bool same = false;
  FcChar8* value = nullptr;
  for (int n = 0; lib.FcPatternGetString(match, FC_FAMILY, n, &value) == FcResultMatch; ++n) {
    if (same_family_name(reinterpret_cast<const char*>(value), asked_family)) same = true;
  }
  FcChar8* file = nullptr;
  if (same && lib.FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    face.path = reinterpret_cast<const char*>(file);
    lib.FcPatternGetInteger(match, FC_INDEX, 0, &face.index);
    family = asked_family;
  } else {
    same = false;
  }
  lib.FcPatternDestroy(match);
  return same;
}

// The other sizes of a bitmap font of the folders: the stems that differ from
// `stem` only in its number ("gulim16" -> "gulim10", "gulim12", ...).
std::vector<std::string> sibling_sizes(const std::string& stem,
                                       const std::vector<FolderFont>& fonts) {
  size_t digits = stem.find_first_of("0123456789");
  if (digits == std::string::npos) return {};
  size_t after = stem.find_first_not_of("0123456789", digits);
  std::string prefix = stem.substr(0, digits);
  std::string suffix = after == std::string::npos ? "" : stem.substr(after);
  std::vector<std::pair<int, std::string>> found;
  for (const FolderFont& font : fonts) {
    if (font.stem.size() <= prefix.size() + suffix.size()) continue;
    if (font.stem.compare(0, prefix.size(), prefix) != 0) continue;
    if (font.stem.compare(font.stem.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    std::string number =
        font.stem.substr(prefix.size(), font.stem.size() - prefix.size() - suffix.size());
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
    found.emplace_back(std::stoi(number), font.stem);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [size, name] : found) names.push_back(name);
  return names;
}

}  // namespace

std::unique_ptr<InstalledFont> InstalledFont::open(const FontRequest& request,
                                                   FontProblem& problem) {
  problem = FontProblem{};
  std::string error;
  const FontLibraries* lib = font_libraries(error);
  if (lib == nullptr) {
    problem.kind = FontProblemKind::no_libraries;
    problem.detail = error;
    return nullptr;
  }
  if (request.size != 0 && (request.size < kMinFontSize || request.size > kMaxFontSize)) {
    problem.kind = FontProblemKind::bad_size;
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->lib = lib;
  impl->ks_code_of = request.ks_code_of;
  impl->jis_code_of = request.jis_code_of;
  impl->size = request.size != 0 ? request.size : kDefaultFontSize;
  impl->cache_folder = request.cache_folder;
  Face face;
  std::string stem;  // of a font of the folders
  std::vector<FolderFont> folder;
  if (names_a_file(request.name)) {
    face.path = request.name;
  } else {
    folder = folder_fonts(request.folders);
    for (const FolderFont& font : folder) {
      if (same_family_name(font.stem, request.name)) {
        face.path = font.path;
        stem = font.stem;
        break;
      }
    }
    if (face.path.empty() &&
        !match_family(*lib, request.name, impl->size, face, impl->fallback_family)) {
      problem.kind = FontProblemKind::unknown_name;
      std::vector<std::string> names = fontconfig_families(*lib);
      for (const FolderFont& font : folder) names.push_back(font.stem);
      problem.choices = closest_names(request.name, names, 3);
      return nullptr;
    }
  }
  if (!new_face(*lib, face, impl->cache_folder, problem)) return nullptr;
  face.opened = true;
  FT_Face f = face.face;
  read_encoding(*lib, face);
  const bool bitmap = !FT_IS_SCALABLE(f);
  if (bitmap) {
    // A bitmap font draws at its own size; the first strike unless --size
    // names another it has.
    int strike = f->num_fixed_sizes > 0 ? 0 : -1;
    if (request.size != 0) {
      strike = -1;
      for (int i = 0; i < f->num_fixed_sizes; ++i) {
        if (f->available_sizes[i].height == request.size) strike = i;
      }
    }
    if (strike < 0 || lib->FT_Select_Size(f, strike) != 0) {
      problem.kind = FontProblemKind::bad_size;
      for (int i = 0; i < f->num_fixed_sizes; ++i) {
        problem.choices.push_back(std::to_string(f->available_sizes[i].height));
      }
      if (!stem.empty()) {
        for (std::string& sibling : sibling_sizes(stem, folder)) {
          if (sibling != stem) problem.choices.push_back(std::move(sibling));
        }
      }
      done_face(*lib, f);
      return nullptr;
    }
    // The font's own height, as it names its size; the box holds every
    // glyph's bitmap, which in many fonts reach past the ascent and descent.
    impl->em = static_cast<int>((f->size->metrics.ascender - f->size->metrics.descender + 32) >> 6);
    long above = (f->size->metrics.ascender + 32) >> 6;
    long below = (-f->size->metrics.descender + 32) >> 6;
    if (impl->em <= 0 || impl->em > 4 * kMaxFontSize) {
      impl->em = f->available_sizes[strike].height;
      above = impl->em;
      below = 0;
    }
    if (request.measure_box) glyph_extent(*lib, f, above, below);
    impl->size = impl->em;
    impl->set_box(above, below);
  } else {
    FT_Error status = lib->FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(impl->size));
    if (status != 0) {
      problem.kind =
          status == FT_Err_Out_Of_Memory ? FontProblemKind::no_memory : FontProblemKind::unreadable;
      problem.detail = "FreeType cannot scale it";
      done_face(*lib, f);
      return nullptr;
    }
    impl->em = impl->size;
    long above = 0, below = 0;
    outline_extent(f, impl->size, above, below);
    impl->set_box(above, below);
  }
  if (impl->fallback_family.empty() && f->family_name != nullptr) {
    impl->fallback_family = f->family_name;
  }
  impl->faces.push_back(std::move(face));
  std::unique_ptr<InstalledFont> font(new InstalledFont(std::move(impl)));
  font->bitmap_ = bitmap;
  font->file_ = font->impl_->faces[0].path;
  font->family_ = f->family_name != nullptr ? f->family_name : "";
  return font;
}

InstalledFont::InstalledFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  height_ = impl_->height;
  baseline_ = impl_->baseline;
  em_ = impl_->em;
}

InstalledFont::~InstalledFont() = default;

bool InstalledFont::draw(char32_t character, InstalledGlyph& glyph) {
  if (character > kLastCharacter) return false;
  Face* face = nullptr;
  FT_UInt index = 0;
  glyph = InstalledGlyph{};
  return impl_->find(character, face, index) && impl_->rasterise(*face, index, glyph);
}

const InstalledGlyph* InstalledFont::glyph(char32_t character) {
  if (character > kLastCharacter) return nullptr;
  const size_t page = character / kPageSize;
  if (pages_.size() <= page) pages_.resize(page + 1);
  if (!pages_[page]) {
    pages_[page] = std::make_unique<int32_t[]>(kPageSize);
    std::fill(pages_[page].get(), pages_[page].get() + kPageSize, 0);
  }
  int32_t& entry = pages_[page][character % kPageSize];
  if (entry == 0) {
    entry = -1;
    Face* face = nullptr;
    FT_UInt index = 0;
    auto glyph = std::make_unique<InstalledGlyph>();
    // A glyph the font has but FreeType cannot draw is looked for further on.
    if (impl_->find(character, face, index) && impl_->rasterise(*face, index, *glyph)) {
      glyphs_.push_back(std::move(glyph));
      entry = static_cast<int32_t>(glyphs_.size());
    }
  }
  return entry > 0 ? glyphs_[static_cast<size_t>(entry - 1)].get() : nullptr;
}

int InstalledFont::syllables_covered() {
  if (!impl_->open_face(impl_->faces[0])) return 0;
  // JIS X 0208 has no Hangul syllables.
  if (impl_->faces[0].jis) return 0;
  int count = 0;
  for (int i = 0; i < kSyllables; ++i) {
    if (impl_->index_in(impl_->faces[0], kFirstSyllable + static_cast<char32_t>(i)) != 0) ++count;
  }
  return count;
}

namespace {

// The folder fonts learnt before, by file: "size mtime bitmap em syllables
// path" a line.
struct KnownFont {
  long long size = 0;
  long long mtime = 0;
  bool bitmap = false;
  int em = 0;
  int syllables = 0;
};
constexpr char kCacheHeader[] = "muntal folder fonts 1\n";

std::map<std::string, KnownFont> read_known_fonts(const std::string& cache) {
  std::map<std::string, KnownFont> known;
  if (cache.empty()) return known;
  FILE* file = std::fopen(cache.c_str(), "re");
  if (file == nullptr) return known;
  char line[4352];
  if (std::fgets(line, sizeof line, file) == nullptr || std::strcmp(line, kCacheHeader) != 0) {
    std::fclose(file);
    return known;
  }
  while (std::fgets(line, sizeof line, file) != nullptr) {
    KnownFont font;
    int bitmap = 0, consumed = 0;
    if (std::sscanf(line, "%lld %lld %d %d %d %n", &font.size, &font.mtime, &bitmap, &font.em,
                    &font.syllables, &consumed) != 5) {
      continue;
    }
    std::string path = line + consumed;
    if (!path.empty() && path.back() == '\n') path.pop_back();
    font.bitmap = bitmap != 0;
    if (!path.empty()) known[path] = font;
  }
  std::fclose(file);
  return known;
}

// Writes `known` to `cache` whole (a new file renamed over the old), making
// its folder; nothing when that cannot be done.
void write_known_fonts(const std::string& cache, const std::map<std::string, KnownFont>& known) {
  const size_t slash = cache.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    // The folder and its parents, private to the user.
    for (size_t at = cache.find('/', 1); at != std::string::npos && at <= slash;
         at = cache.find('/', at + 1)) {
      mkdir(cache.substr(0, at).c_str(), 0700);
    }
  }
  std::string temporary = cache + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return;
  FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    ::close(fd);
    unlink(temporary.c_str());
    return;
  }
  bool ok = std::fputs(kCacheHeader, file) >= 0;
  for (const auto& [path, font] : known) {
    if (path.find('\n') != std::string::npos) continue;
    ok = ok && std::fprintf(file, "%lld %lld %d %d %d %s\n", font.size, font.mtime,
                            font.bitmap ? 1 : 0, font.em, font.syllables, path.c_str()) > 0;
  }
  ok = std::fclose(file) == 0 && ok;
  if (!ok || rename(temporary.c_str(), cache.c_str()) != 0) unlink(temporary.c_str());
}

// The file --font=name opens among a face's files.
std::string matched_file(const FontLibraries& lib, const std::string& name) {
  FcPattern* pattern = lib.FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (pattern == nullptr) return "";
  lib.FcPatternAddDouble(pattern, FC_PIXEL_SIZE, kDefaultFontSize);
  lib.FcConfigSubstitute(lib.fontconfig, pattern, FcMatchPattern);
  lib.FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = lib.FcFontMatch(lib.fontconfig, pattern, &result);
  lib.FcPatternDestroy(pattern);
  if (match == nullptr) return "";
  std::string path;
  FcChar8* file = nullptr;
  if (lib.FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    path = reinterpret_cast<const char*>(file);
  }
  lib.FcPatternDestroy(match);
  return path;
}

}  // namespace

bool list_installed_fonts(const std::vector<std::string>& folders, KsCodeOf ks_code_of,
                          JisCodeOf jis_code_of, std::vector<FontListing>& fonts,
                          FontProblem& problem, const std::string& cache) {
  std::string error;
  const FontLibraries* lib = font_libraries(error);
  if (lib == nullptr) {
    problem.kind = FontProblemKind::no_libraries;
    problem.detail = error;
    return false;
  }
  // fontconfig's fonts: one line per family and style, named as --font takes
  // it; the same face in several files (a family shipped as .otf, .pfb and
  // .t1) is one line, its other files under it.
  FcPattern* pattern = lib->FcPatternCreate();
  lib->FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcObjectSet* objects =
      lib->FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_CHARSET, nullptr);
  FcFontSet* set = lib->FcFontList(lib->fontconfig, pattern, objects);
  FcCharSet* syllables = lib->FcCharSetCreate();
  for (int s = 0; s < kSyllables; ++s) {
    lib->FcCharSetAddChar(syllables, kFirstSyllable + static_cast<FcChar32>(s));
  }
  std::map<std::string, std::vector<FontListing>> faces;
  if (set != nullptr) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      FcChar8* family = nullptr;
      FcChar8* style = nullptr;
      FcChar8* file = nullptr;
      FcCharSet* charset = nullptr;
      if (lib->FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) continue;
      FontListing listing;
      listing.name = reinterpret_cast<const char*>(family);
      if (lib->FcPatternGetString(font, FC_STYLE, 0, &style) == FcResultMatch) {
        std::string s = reinterpret_cast<const char*>(style);
        if (s != "Regular" && s != "Book" && s != "Normal") listing.name += ":style=" + s;
      }
      if (lib->FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
        listing.file = reinterpret_cast<const char*>(file);
      }
      if (lib->FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch) {
        listing.syllables = static_cast<int>(lib->FcCharSetIntersectCount(charset, syllables));
      }
      faces[listing.name].push_back(std::move(listing));
    }
    lib->FcFontSetDestroy(set);
  }
  lib->FcCharSetDestroy(syllables);
  lib->FcObjectSetDestroy(objects);
  lib->FcPatternDestroy(pattern);
  for (auto& [name, files] : faces) {
    std::sort(files.begin(), files.end(),
              [](const FontListing& a, const FontListing& b) { return a.file < b.file; });
    size_t chosen = 0;
    if (files.size() > 1) {
      const std::string matched = matched_file(*lib, name);
      for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].file == matched) chosen = i;
      }
    }
    FontListing listing = files[chosen];
    for (size_t i = 0; i < files.size(); ++i) {
      if (i != chosen && files[i].file != listing.file) {
        listing.alternatives.push_back(files[i].file);
      }
    }
    fonts.push_back(std::move(listing));
  }
  // The fonts of the folders, by stem; those FreeType cannot read are left
  // out. What was learnt of each before is taken while its file is the same.
  std::map<std::string, KnownFont> known = read_known_fonts(cache);
  std::map<std::string, KnownFont> learnt;
  bool changed = false;
  for (const FolderFont& font : folder_fonts(folders)) {
    struct stat st;
    if (stat(font.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    KnownFont now;
    now.size = static_cast<long long>(st.st_size);
    now.mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    auto found = known.find(font.path);
    if (found != known.end() && found->second.size == now.size &&
        found->second.mtime == now.mtime) {
      now = found->second;
    } else {
      changed = true;
      FontRequest request;
      request.name = font.path;
      request.ks_code_of = ks_code_of;
      request.jis_code_of = jis_code_of;
      request.measure_box = false;
      FontProblem ignored;
      std::unique_ptr<InstalledFont> opened = InstalledFont::open(request, ignored);
      if (opened) {
        now.bitmap = opened->bitmap();
        now.em = opened->em();
        now.syllables = opened->syllables_covered();
      } else {
        now.em = -1;  // not a font FreeType reads
      }
    }
    learnt[font.path] = now;
    if (now.em < 0) continue;
    FontListing listing;
    listing.name = font.stem;
    listing.bitmap = now.bitmap;
    listing.size = now.bitmap ? now.em : 0;
    listing.syllables = now.syllables;
    listing.file = font.path;
    fonts.push_back(std::move(listing));
  }
  if (!cache.empty() && (changed || learnt.size() != known.size())) {
    write_known_fonts(cache, learnt);
  }
  return true;
}

int InstalledFont::face_number(char32_t character) {
  if (character > kLastCharacter) return -1;
  Face* face = nullptr;
  FT_UInt index = 0;
  if (!impl_->find(character, face, index)) return -1;
  return static_cast<int>(face - impl_->faces.data());
}

void* InstalledFont::face_handle(int face) {
  if (face < 0 || static_cast<size_t>(face) >= impl_->faces.size()) return nullptr;
  Face& f = impl_->faces[static_cast<size_t>(face)];
  return impl_->open_face(f) ? f.face : nullptr;
}

bool InstalledFont::face_draws(int face, char32_t character) {
  if (face < 0 || static_cast<size_t>(face) >= impl_->faces.size()) return false;
  Face& f = impl_->faces[static_cast<size_t>(face)];
  if (f.charset != nullptr && !impl_->lib->FcCharSetHasChar(f.charset, character)) return false;
  return impl_->open_face(f) && impl_->index_in(f, character) != 0;
}

unsigned InstalledFont::face_glyph_index(int face, char32_t character) {
  if (face_handle(face) == nullptr) return 0;
  return impl_->index_in(impl_->faces[static_cast<size_t>(face)], character);
}

bool InstalledFont::face_file(int face, std::string& path, int& index) const {
  if (face < 0 || static_cast<size_t>(face) >= impl_->faces.size()) return false;
  path = impl_->faces[static_cast<size_t>(face)].path;
  index = impl_->faces[static_cast<size_t>(face)].index;
  return true;
}

bool InstalledFont::face_in_unicode(int face) {
  if (face_handle(face) == nullptr) return false;
  const Face& f = impl_->faces[static_cast<size_t>(face)];
  return !f.ks && !f.jis;
}

#else  // no FreeType and fontconfig in this build

struct InstalledFont::Impl {};

std::unique_ptr<InstalledFont> InstalledFont::open(const FontRequest&, FontProblem& problem) {
  problem = FontProblem{};
  problem.kind = FontProblemKind::not_built;
  return nullptr;
}

InstalledFont::InstalledFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
InstalledFont::~InstalledFont() = default;
bool InstalledFont::draw(char32_t, InstalledGlyph&) {
  return false;
}
const InstalledGlyph* InstalledFont::glyph(char32_t) {
  return nullptr;
}
int InstalledFont::syllables_covered() {
  return 0;
}
int InstalledFont::face_number(char32_t) {
  return -1;
}
void* InstalledFont::face_handle(int) {
  return nullptr;
}
bool InstalledFont::face_draws(int, char32_t) {
  return false;
}
unsigned InstalledFont::face_glyph_index(int, char32_t) {
  return 0;
}
bool InstalledFont::face_in_unicode(int) {
  return false;
}
bool InstalledFont::face_file(int, std::string&, int&) const {
  return false;
}

bool list_installed_fonts(const std::vector<std::string>&, KsCodeOf, JisCodeOf,
                          std::vector<FontListing>&, FontProblem& problem, const std::string&) {
  problem = FontProblem{};
  problem.kind = FontProblemKind::not_built;
  return false;
}

#endif

int InstalledFont::cell_width() {
  if (cell_width_ < 0) {
    cell_width_ = 0;
    for (char32_t c : kWideSyllables) {
      if (const InstalledGlyph* g = glyph(c)) {
        cell_width_ = std::max({cell_width_, g->advance, g->bearing + g->width});
      }
    }
    if (cell_width_ == 0) cell_width_ = em_;
  }
  return cell_width_;
}

int InstalledFont::space_width() {
  if (space_width_ < 0) {
    const InstalledGlyph* g = glyph(U' ');
    space_width_ = std::max(g != nullptr ? g->advance : em_ / 3, 2);
  }
  return space_width_;
}

}  // namespace muntal
