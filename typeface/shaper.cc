// HarfBuzz over the FreeType faces an installed font already opened, FriBidi
// for the levels, libunibreak for the break chances; glyph bitmaps drawn by
// FreeType in monochrome with the font's hinting, as the glyph-by-glyph path
// draws them.
#include "typeface/shaper.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "typeface/font_libraries.h"
#include "typeface/installed_font.h"

namespace muntal {

#ifdef MUNTAL_HAVE_SHAPING_LIBRARIES

namespace {

// The widest and tallest bitmap read, in dots: far beyond any glyph at the
// sizes muntal takes (a damaged font may claim more).
constexpr unsigned kLargestBitmap = 2048;

bool is_hangul(char32_t c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) ||
         (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xD7B0 && c <= 0xD7FF);
}

// Ideographs and kana: Korean text that holds them still breaks around them.
bool is_ideographic(char32_t c) {
  return (c >= 0x2E80 && c <= 0x312F) || (c >= 0x3190 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool is_space(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}

// What the allocator takes for each bitmap kept beyond its dots: the map's
// node, the bitmap, the vector's block and their headers.
constexpr size_t kBitmapOverhead = 128;

}  // namespace

struct Shaper::Impl {
  const FontLibraries* fonts = nullptr;
  const ShapingLibraries* lib = nullptr;
  InstalledFont* font = nullptr;
  std::mutex* lock = nullptr;
  hb_unicode_funcs_t* unicode = nullptr;
  std::vector<hb_font_t*> hb_fonts;  // by face number, made when first needed
  hb_buffer_t* buffer = nullptr;

  // The bitmaps, by face and glyph index (null: no ink), in two
  // generations; the newer takes half the limit at most.
  using Bitmaps = std::unordered_map<uint64_t, std::unique_ptr<GlyphBitmap>>;
  size_t limit = kBitmapBytes;
  Bitmaps newer, older;
  size_t newer_bytes = 0, older_bytes = 0;
  // The newer generation's number; read without the lock by current().
  std::atomic<uint32_t> generation{1};
  // Holds in force by the generation they began in (count of each); the
  // bitmaps let go when generation g ended are freed once no hold of a
  // generation up to g is left.
  std::map<uint32_t, size_t> holds;
  struct Retired {
    uint32_t generation;
    Bitmaps bitmaps;
    size_t count;
  };
  std::vector<Retired> retired;

  ~Impl() {
    for (hb_font_t* f : hb_fonts) {
      if (f != nullptr) lib->hb_font_destroy(f);
    }
    if (buffer != nullptr) lib->hb_buffer_destroy(buffer);
  }

  hb_font_t* hb_font(int face) {
    if (face < 0) return nullptr;
    if (hb_fonts.size() <= static_cast<size_t>(face))
      hb_fonts.resize(static_cast<size_t>(face) + 1);
    hb_font_t*& f = hb_fonts[static_cast<size_t>(face)];
    if (f == nullptr) {
      FT_Face ft = static_cast<FT_Face>(font->face_handle(face));
      if (ft == nullptr) return nullptr;
      // The pen moves by the font's own advances, unhinted, in 64ths of a
      // dot, as text renderers set a line (hinted advances, each rounded to
      // whole dots, would add up to a dot too wide every few letters); the
      // glyphs themselves are drawn hinted. An OpenType or TrueType file is
      // read by HarfBuzz itself, which finds glyphs and advances in its
      // tables far faster than through FreeType; any other goes through
      // FreeType.
      std::string path;
      int index = 0;
      if (FT_IS_SFNT(ft) && ft->size != nullptr && font->face_file(face, path, index)) {
        hb_blob_t* blob = lib->hb_blob_create_from_file_or_fail(path.c_str());
        if (blob != nullptr) {
          hb_face_t* hb_face = lib->hb_face_create(blob, static_cast<unsigned>(index));
          lib->hb_blob_destroy(blob);
          if (lib->hb_face_get_glyph_count(hb_face) == static_cast<unsigned>(ft->num_glyphs)) {
            f = lib->hb_font_create(hb_face);
            const unsigned x_ppem = ft->size->metrics.x_ppem;
            const unsigned y_ppem = ft->size->metrics.y_ppem;
            lib->hb_font_set_scale(f, static_cast<int>(x_ppem) * 64, static_cast<int>(y_ppem) * 64);
            lib->hb_font_set_ppem(f, x_ppem, y_ppem);
          }
          lib->hb_face_destroy(hb_face);
        }
      }
      if (f == nullptr) {
        f = lib->hb_ft_font_create_referenced(ft);
        lib->hb_ft_font_set_load_flags(f, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING);
      }
    }
    return f;
  }

  // The advance of one glyph, in 64ths of a dot, as FreeType draws it.
  int32_t advance_of(FT_Face face, uint32_t index) {
    if (fonts->FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return 0;
    return static_cast<int32_t>(face->glyph->advance.x);
  }

  void shape_run(int face, std::u32string_view text, bool rtl, uint32_t script,
                 std::vector<ShapedGlyph>& out) {
    if (!font->face_in_unicode(face)) {
      // A face numbered in a legacy code: no tables to shape with, one glyph
      // per character through its own numbering.
      FT_Face ft = static_cast<FT_Face>(font->face_handle(face));
      for (size_t i = 0; i < text.size(); ++i) {
        const size_t at = rtl ? text.size() - 1 - i : i;
        ShapedGlyph g;
        g.face = face;
        g.index = font->face_glyph_index(face, text[at]);
        g.cluster = static_cast<uint32_t>(at);
        g.x_advance = ft != nullptr ? advance_of(ft, g.index) : 0;
        out.push_back(g);
      }
      return;
    }
    hb_font_t* f = hb_font(face);
    if (f == nullptr) return;
    if (buffer == nullptr) buffer = lib->hb_buffer_create();
    lib->hb_buffer_clear_contents(buffer);
    lib->hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()),
                             static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    lib->hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    lib->hb_buffer_set_script(buffer, static_cast<hb_script_t>(script));
    lib->hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
    lib->hb_buffer_guess_segment_properties(buffer);
    lib->hb_shape(f, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = lib->hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = lib->hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
      ShapedGlyph g;
      g.face = face;
      g.index = infos[i].codepoint;
      g.cluster = infos[i].cluster;
      g.x_advance = positions[i].x_advance;
      g.x_offset = positions[i].x_offset;
      g.y_offset = positions[i].y_offset;
      out.push_back(g);
    }
  }

  static size_t bytes_of(const GlyphBitmap* b) {
    return kBitmapOverhead + (b != nullptr ? b->bits.capacity() * sizeof(uint64_t) : 0);
  }

  // Makes room in the newer generation for `bytes` more: when they would
  // pass its half of the limit, the older generation is let go and the
  // newer becomes the older. Under the lock.
  void make_room(size_t bytes) {
    if (newer_bytes + bytes <= limit / 2 || newer.empty()) return;
    const uint32_t ending = generation.load(std::memory_order_relaxed);
    if (!older.empty()) {
      const size_t count = older.size();
      retired.push_back({ending, std::move(older), count});
    }
    older = std::move(newer);
    newer = Bitmaps();
    older_bytes = newer_bytes;
    newer_bytes = 0;
    generation.store(ending + 1, std::memory_order_release);
    free_retired();
  }

  // Frees the bitmaps let go before the oldest hold in force. Under the
  // lock.
  void free_retired() {
    if (retired.empty()) return;
    const uint32_t oldest =
        holds.empty() ? generation.load(std::memory_order_relaxed) : holds.begin()->first;
    std::erase_if(retired, [&](const Retired& r) { return r.generation < oldest; });
  }

  // The bitmap of a glyph, made when first asked for, into `glyph`; under
  // the lock.
  void bitmap(ShapedGlyph& glyph) {
    const uint64_t key =
        static_cast<uint64_t>(static_cast<uint32_t>(glyph.face)) << 32 | glyph.index;
    const GlyphBitmap* b = nullptr;
    if (auto known = newer.find(key); known != newer.end()) {
      b = known->second.get();
    } else if (auto old = older.find(key); old != older.end()) {
      // Asked for again: into the newer generation, where it stays.
      auto node = older.extract(old);
      const size_t bytes = bytes_of(node.mapped().get());
      older_bytes -= bytes;
      make_room(bytes);
      b = node.mapped().get();
      newer.insert(std::move(node));
      newer_bytes += bytes;
    } else {
      std::unique_ptr<GlyphBitmap> made = rasterise(glyph.face, glyph.index);
      const size_t bytes = bytes_of(made.get());
      make_room(bytes);
      b = made.get();
      newer.emplace(key, std::move(made));
      newer_bytes += bytes;
    }
    glyph.bitmap = b != nullptr && b->width > 0 ? b : nullptr;
    glyph.generation = generation.load(std::memory_order_relaxed);
  }

  std::unique_ptr<GlyphBitmap> rasterise(int face, uint32_t index) {
    FT_Face f = static_cast<FT_Face>(font->face_handle(face));
    if (f == nullptr) return nullptr;
    if (fonts->FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return nullptr;
    FT_GlyphSlot slot = f->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        fonts->FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
      return nullptr;
    }
    auto glyph = std::make_unique<GlyphBitmap>();
    const FT_Bitmap& bitmap = slot->bitmap;
    const unsigned row_bytes =
        static_cast<unsigned>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
    const unsigned needed =
        bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (bitmap.width + 7) / 8 : bitmap.width;
    // A bitmap without dots, one whose rows are too short for its width, or
    // one in colour has no ink. (Colour emoji fonts such as Noto Color Emoji
    // are never taken as fallbacks: their emoji are left to the plain-text
    // rule, which a terminal shows in colour, rather than thresholded into a
    // blot of dots.)
    if (bitmap.buffer == nullptr || row_bytes < needed || bitmap.width > kLargestBitmap ||
        bitmap.rows > kLargestBitmap ||
        (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)) {
      return glyph;
    }
    auto ink = [&](unsigned r, unsigned c) {
      const unsigned char* line =
          bitmap.buffer + static_cast<long>(r) * bitmap.pitch -
          (bitmap.pitch < 0 ? (static_cast<long>(bitmap.rows) - 1) * bitmap.pitch : 0);
      return bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((line[c / 8] >> (7 - c % 8)) & 1) != 0
                                                     : line[c] >= 128;
    };
    // The bitmap cut to its ink: a bitmap font's glyphs are whole cells, with
    // blank columns and rows that would make a line end past its last dot.
    unsigned c0 = bitmap.width, c1 = 0, r0 = bitmap.rows, r1 = 0;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
      for (unsigned c = 0; c < bitmap.width; ++c) {
        if (!ink(r, c)) continue;
        c0 = std::min(c0, c);
        c1 = std::max(c1, c + 1);
        r0 = std::min(r0, r);
        r1 = std::max(r1, r + 1);
      }
    }
    if (c0 >= c1) return glyph;
    glyph->left = slot->bitmap_left + static_cast<int>(c0);
    glyph->top = slot->bitmap_top - static_cast<int>(r0);
    glyph->width = static_cast<int>(c1 - c0);
    glyph->rows = static_cast<int>(r1 - r0);
    const size_t words = static_cast<size_t>(glyph->words());
    glyph->bits.assign(words * static_cast<size_t>(glyph->rows), 0);
    for (unsigned r = r0; r < r1; ++r) {
      for (unsigned c = c0; c < c1; ++c) {
        if (!ink(r, c)) continue;
        const unsigned x = c - c0;
        glyph->bits[(r - r0) * words + x / 64] |= uint64_t{1} << (63 - x % 64);
      }
    }
    return glyph;
  }
};

std::unique_ptr<Shaper> Shaper::make(InstalledFont& font, std::mutex& lock, size_t bitmap_bytes) {
  std::string error;
  const FontLibraries* fonts = font_libraries(error);
  if (fonts == nullptr) return nullptr;
  const ShapingLibraries* lib = shaping_libraries(error);
  if (lib == nullptr) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->fonts = fonts;
  impl->lib = lib;
  impl->font = &font;
  impl->lock = &lock;
  impl->limit = bitmap_bytes;
  impl->unicode = lib->hb_unicode_funcs_get_default();
  return std::unique_ptr<Shaper>(new Shaper(std::move(impl)));
}

int Shaper::baseline() const {
  return impl_->font->baseline();
}

int Shaper::em() const {
  std::lock_guard<std::mutex> guard(*impl_->lock);
  FT_Face f = static_cast<FT_Face>(impl_->font->face_handle(0));
  return f != nullptr && f->size != nullptr ? f->size->metrics.x_ppem : impl_->font->height();
}

int Shaper::face_of(char32_t c) const {
  std::lock_guard<std::mutex> guard(*impl_->lock);
  return impl_->font->face_number(c);
}

bool Shaper::face_has(int face, char32_t c) const {
  std::lock_guard<std::mutex> guard(*impl_->lock);
  return impl_->font->face_draws(face, c);
}

uint32_t Shaper::script_of(char32_t c) const {
  // Hangul syllables and ASCII letters, the most of muntal's text, need no
  // look-up.
  if (c >= 0xAC00 && c <= 0xD7A3) return HB_SCRIPT_HANGUL;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return HB_SCRIPT_LATIN;
  return static_cast<uint32_t>(impl_->lib->hb_unicode_script(impl_->unicode, c));
}

bool Shaper::inherits_script(uint32_t script) const {
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

bool Shaper::is_mark(char32_t c) const {
  const hb_unicode_general_category_t category =
      impl_->lib->hb_unicode_general_category(impl_->unicode, c);
  return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || c == 0x200D ||
         (c >= 0xFE00 && c <= 0xFE0F);
}

char32_t Shaper::composed(char32_t base, char32_t mark) const {
  hb_codepoint_t ab = 0;
  return impl_->lib->hb_unicode_compose(impl_->unicode, base, mark, &ab) ? ab : 0;
}

void Shaper::bidi_levels(std::u32string_view text, std::vector<uint8_t>& levels) const {
  const ShapingLibraries& lib = *impl_->lib;
  const FriBidiStrIndex n = static_cast<FriBidiStrIndex>(text.size());
  levels.assign(text.size(), 0);
  if (n == 0) return;
  // A paragraph without a right-to-left character or an explicit direction
  // control is left to right throughout: every level 0.
  bool any = false;
  for (char32_t c : text) {
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0x200E && c <= 0x200F) ||
        (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
        (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
        (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF)) {
      any = true;
      break;
    }
  }
  if (!any) return;
  const FriBidiChar* chars = reinterpret_cast<const FriBidiChar*>(text.data());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> found(text.size());
  lib.fribidi_get_bidi_types(chars, n, types.data());
  lib.fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (lib.fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction,
                                              found.data()) == 0) {
    return;  // all left to right
  }
  for (size_t i = 0; i < text.size(); ++i) levels[i] = static_cast<uint8_t>(found[i]);
}

void Shaper::break_chances(std::u32string_view text, std::vector<BreakChance>& chances) const {
  chances.assign(text.size(), BreakChance::none);
  if (text.empty()) return;
  std::vector<char> breaks(text.size());
  impl_->lib->set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(text.data()), text.size(),
                                   nullptr, breaks.data());
  for (size_t i = 0; i < text.size(); ++i) {
    BreakChance chance = breaks[i] == LINEBREAK_MUSTBREAK    ? BreakChance::must
                         : breaks[i] == LINEBREAK_ALLOWBREAK ? BreakChance::allow
                                                             : BreakChance::none;
    // Korean is set by words: Hangul breaks at spaces, and beside ideographs
    // and kana, not between its syllables or against the letters and marks
    // that touch them (UAX #14's tailoring of Hangul as alphabetic).
    if (chance == BreakChance::allow && i + 1 < text.size()) {
      const char32_t a = text[i];
      const char32_t b = text[i + 1];
      const bool before = is_hangul(a) && !is_space(b) && !is_ideographic(b);
      const bool after = is_hangul(b) && !is_space(a) && !is_ideographic(a);
      if (before || after) chance = BreakChance::none;
    }
    chances[i] = chance;
  }
}

void Shaper::shape(int face, std::u32string_view text, bool rtl, uint32_t script,
                   std::vector<ShapedGlyph>& glyphs) const {
  std::lock_guard<std::mutex> guard(*impl_->lock);
  const size_t first = glyphs.size();
  impl_->shape_run(face, text, rtl, script, glyphs);
  for (size_t g = first; g < glyphs.size(); ++g) impl_->bitmap(glyphs[g]);
}

uint64_t Shaper::hold() const {
  std::lock_guard<std::mutex> guard(*impl_->lock);
  const uint32_t now = impl_->generation.load(std::memory_order_relaxed);
  ++impl_->holds[now];
  return now;
}

void Shaper::release(uint64_t token) const {
  std::lock_guard<std::mutex> guard(*impl_->lock);
  auto found = impl_->holds.find(static_cast<uint32_t>(token));
  if (found != impl_->holds.end() && --found->second == 0) impl_->holds.erase(found);
  impl_->free_retired();
}

uint64_t Shaper::renew(uint64_t token) const {
  // Held since this generation began: nothing let go since to free.
  if (token == impl_->generation.load(std::memory_order_acquire)) return token;
  std::lock_guard<std::mutex> guard(*impl_->lock);
  auto found = impl_->holds.find(static_cast<uint32_t>(token));
  if (found != impl_->holds.end() && --found->second == 0) impl_->holds.erase(found);
  const uint32_t now = impl_->generation.load(std::memory_order_relaxed);
  ++impl_->holds[now];
  impl_->free_retired();
  return now;
}

void Shaper::redraw(ShapedGlyph* glyphs, size_t count) const {
  std::lock_guard<std::mutex> guard(*impl_->lock);
  for (size_t g = 0; g < count; ++g) {
    if (!current(glyphs[g])) impl_->bitmap(glyphs[g]);
  }
}

size_t Shaper::kept_bitmaps() const {
  std::lock_guard<std::mutex> guard(*impl_->lock);
  return impl_->newer.size() + impl_->older.size();
}

size_t Shaper::kept_bytes() const {
  std::lock_guard<std::mutex> guard(*impl_->lock);
  return impl_->newer_bytes + impl_->older_bytes;
}

size_t Shaper::retired_bitmaps() const {
  std::lock_guard<std::mutex> guard(*impl_->lock);
  size_t n = 0;
  for (const Impl::Retired& r : impl_->retired) n += r.count;
  return n;
}

#else  // no shaping libraries in this build

struct Shaper::Impl {
  std::atomic<uint32_t> generation{1};
};

std::unique_ptr<Shaper> Shaper::make(InstalledFont&, std::mutex&, size_t) {
  return nullptr;
}
int Shaper::baseline() const {
  return 0;
}
int Shaper::em() const {
  return 0;
}
int Shaper::face_of(char32_t) const {
  return -1;
}
bool Shaper::face_has(int, char32_t) const {
  return false;
}
uint32_t Shaper::script_of(char32_t) const {
  return 0;
}
bool Shaper::inherits_script(uint32_t) const {
  return true;
}
bool Shaper::is_mark(char32_t) const {
  return false;
}
char32_t Shaper::composed(char32_t, char32_t) const {
  return 0;
}
void Shaper::bidi_levels(std::u32string_view text, std::vector<uint8_t>& levels) const {
  levels.assign(text.size(), 0);
}
void Shaper::break_chances(std::u32string_view text, std::vector<BreakChance>& chances) const {
  chances.assign(text.size(), BreakChance::none);
}
void Shaper::shape(int, std::u32string_view, bool, uint32_t, std::vector<ShapedGlyph>&) const {}
uint64_t Shaper::hold() const {
  return 0;
}
void Shaper::release(uint64_t) const {}
uint64_t Shaper::renew(uint64_t token) const {
  return token;
}
void Shaper::redraw(ShapedGlyph*, size_t) const {}
size_t Shaper::kept_bitmaps() const {
  return 0;
}
size_t Shaper::kept_bytes() const {
  return 0;
}
size_t Shaper::retired_bitmaps() const {
  return 0;
}

#endif

Shaper::Shaper(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)), generation_(&impl_->generation) {}
Shaper::~Shaper() = default;

}  // namespace muntal
