// Setting text with a shaper, as Pango sets a paragraph: itemize (the face
// that draws each character, its script, its bidirectional level), shape
// each run (HarfBuzz, once per distinct word), break into lines where UAX #14
// allows and the width holds, reorder each line's runs for display, and
// compose the line's glyphs into dots. The classic font never comes here.
//
// A paragraph's base direction is its first strong character's, as plain
// text renderers take it. The break chances are libunibreak's (loaded at run
// time, like HarfBuzz), tailored for Korean, which breaks at spaces: no
// chance between Hangul and the letters, digits and marks that touch it.
#include <algorithm>
#include <cstring>

#include "banner/canvas.h"
#include "banner/char_width.h"
#include "banner/composed_typeface.h"
#include "banner/text_setting.h"
#include "base/text.h"
#include "typeface/shaper.h"

namespace muntal {

namespace {

// Stands for a piece of plain text within the paragraph: the object
// replacement character, which UAX #14 and the bidirectional algorithm treat
// as an object between words.
constexpr char32_t kPlainMark = 0xFFFC;

// Pen positions are kept in 64ths of a dot.
constexpr int kSubdots = 64;
long round_subdots(long value) {
  return value >= 0 ? (value + kSubdots / 2) / kSubdots : -((-value + kSubdots / 2) / kSubdots);
}

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Runs a banner keeps in each of its two generations: more than the words
// of most prose uses, few enough that a banner's runs stay within about a
// MiB however many distinct words the text has (those are laid out again).
constexpr size_t kMaxRuns = size_t{1} << 11;
// The least a banner keeps however many share: the common words of prose.
constexpr size_t kLeastRuns = size_t{1} << 9;

// A hold on the shaper's bitmaps for the paragraph being set, renewed for
// each line so that the bitmaps let go meanwhile can be freed.
class BitmapHold {
 public:
  explicit BitmapHold(const Shaper& shaper) : shaper_(shaper), token_(shaper.hold()) {}
  ~BitmapHold() { shaper_.release(token_); }
  BitmapHold(const BitmapHold&) = delete;
  BitmapHold& operator=(const BitmapHold&) = delete;
  void renew() { token_ = shaper_.renew(token_); }

 private:
  const Shaper& shaper_;
  uint64_t token_;
};

}  // namespace

void Banner::gather(char32_t c, const char* text, size_t length) {
  SourceBytes source;
  source.offset = static_cast<uint32_t>(source_text_.size());
  source.length = static_cast<uint32_t>(length);
  source_text_.append(text, length);
  paragraph_.push_back(c);
  sources_.push_back(source);
}

void Banner::gather_plain(const char* text, size_t length) {
  gather(kPlainMark, text, length);
  sources_.back().plain = true;
}

void Banner::gather_token(const Token& token) {
  switch (token.kind) {
    case TokenKind::syllable:
      if (token.index >= 0) {
        gather(syllable_code_point(token.index), token.text, token.length);
      } else {
        gather_plain(token.text, token.length);
      }
      return;
    case TokenKind::letter:
      if (token.code != 0) {
        gather(letter_code_point(token.code), token.text, token.length);
      } else {
        // The mark and the spelling, as without a shaper.
        std::string marked(1, options_.jamo_mark_char);
        marked.append(token.text, token.length);
        gather_plain(marked.data(), marked.size());
      }
      return;
    case TokenKind::symbol:
      gather(symbol_code_point(token.index), token.text, token.length);
      return;
    case TokenKind::blank:
      gather(U' ', " ", 1);
      return;
    case TokenKind::tab:
      gather(U' ', " ", 1);
      gather(U' ', " ", 1);
      return;
    default:
      gather_bytes(token.text, token.text + token.length);
      return;
  }
}

void Banner::gather_bytes(const char* p, const char* end) {
  const TextEncoding encoding = options_.text_encoding;
  while (p < end) {
    const unsigned char b = static_cast<unsigned char>(*p);
    if (b == '\n') {
      end_line();
      ++p;
    } else if (b == '\t') {
      gather(U' ', " ", 1);
      gather(U' ', " ", 1);
      ++p;
    } else if (encoding == TextEncoding::utf8) {
      const int n = utf8_sequence_length(p, end - p);
      if (n <= 0) {
        gather_plain(p, 1);  // a byte that begins no character
        ++p;
        continue;
      }
      const char32_t c = utf8_decode(p, n);
      if (is_control(c)) {
        gather_plain(p, static_cast<size_t>(n));
      } else {
        gather(c, p, static_cast<size_t>(n));
      }
      p += n;
    } else if (b < 0x80) {
      if (is_control(b)) {
        gather_plain(p, 1);
      } else {
        const int k = lookup_symbol(p);
        gather(k >= 0 ? symbol_code_point(k) : static_cast<char32_t>(b), p, 1);
      }
      ++p;
    } else {
      // A double-byte character of Shift JIS or EUC-KR: its symbol glyph's
      // character when it has one, else plain text.
      const int n = (p + 1 < end) ? 2 : 1;
      const int k = encoding == TextEncoding::sjis ? lookup_symbol(p) : -1;
      if (k >= 0) {
        gather(symbol_code_point(k), p, static_cast<size_t>(n));
      } else {
        gather_plain(p, static_cast<size_t>(n));
      }
      p += n;
    }
  }
}

void Banner::share_runs(int banners) {
  max_runs_ = std::max(kLeastRuns, kMaxRuns / static_cast<size_t>(std::max(banners, 1)));
}

int Banner::face_of(char32_t c) {
  if (c < face_cache_.size()) {
    int16_t& known = face_cache_[c];
    if (known == 0) known = static_cast<int16_t>(shaper_->face_of(c) + 1);
    return known - 1;
  }
  return shaper_->face_of(c);
}

void Banner::set_paragraph() {
  const Shaper& shaper = *shaper_;
  if (!setting_) setting_ = std::make_unique<TextSetting>();
  TextSetting& t = *setting_;
  // The gathered paragraph is taken, and the banner gathers the next one
  // into the last one's buffers.
  std::u32string& text = t.text;
  std::vector<SourceBytes>& sources = t.sources;
  std::string& source_text = t.source_text;
  text.swap(paragraph_);
  sources.swap(sources_);
  source_text.swap(source_text_);
  paragraph_.clear();
  sources_.clear();
  source_text_.clear();
  const size_t n = text.size();
  if (n == 0) return;
  // The bitmaps of the runs shaped now are read until the paragraph is laid
  // out; those of the runs kept from before are checked line by line.
  BitmapHold hold(shaper);

  // Two generations: when the runs fill up they become the old ones, and a
  // run of those used again comes back into the new.
  if (t.runs.size() >= (max_runs_ != 0 ? max_runs_ : kMaxRuns)) {
    t.old_runs.swap(t.runs);
    t.runs.clear();
  }

  // Itemize: the face of each character (-1: plain text), its script and
  // its level.
  std::vector<int>& faces = t.faces;
  faces.assign(n, 0);
  // The character the last base and the marks after it compose to so far
  // (0: none), and where that base stands.
  char32_t so_far = 0;
  size_t base = 0;
  for (size_t i = 0; i < n; ++i) {
    const char32_t c = text[i];
    if (sources[i].plain) {
      faces[i] = -1;
      so_far = 0;
    } else if (c == U' ') {
      faces[i] = 0;
      so_far = 0;
    } else if (i > 0 && faces[i - 1] >= 0 && shaper.is_mark(c)) {
      const int face = faces[i - 1];
      const char32_t with = so_far != 0 ? shaper.composed(so_far, c) : 0;
      if (shaper.face_has(face, c) || (with != 0 && shaper.face_has(face, with))) {
        // A mark stays with its base's font where that font draws it, or
        // the character they compose to (HarfBuzz composes them).
        faces[i] = face;
      } else {
        // Else the whole cluster goes to the first font that draws the
        // mark, where that one draws its base and its other marks too.
        faces[i] = face_of(c);
        bool whole = faces[i] >= 0;
        for (size_t j = base; whole && j < i; ++j) whole = shaper.face_has(faces[i], text[j]);
        if (whole) {
          for (size_t j = base; j < i; ++j) faces[j] = faces[i];
        }
      }
      so_far = with;
    } else {
      faces[i] = face_of(c);
      so_far = c;
      base = i;
    }
    // No font has it: the plain-text rule.
    if (faces[i] < 0) {
      sources[i].plain = true;
      text[i] = kPlainMark;
    }
  }
  std::vector<uint32_t>& scripts = t.scripts;
  scripts.assign(n, 0);
  uint32_t current = 0;
  bool have_script = false;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t script = shaper.script_of(text[i]);
    if (!shaper.inherits_script(script)) {
      if (!have_script) {
        // Leading common characters take the first real script.
        for (size_t j = 0; j < i; ++j) scripts[j] = script;
      }
      current = script;
      have_script = true;
    }
    scripts[i] = current;
  }
  std::vector<uint8_t>& levels = t.levels;
  shaper.bidi_levels(text, levels);
  std::vector<BreakChance>& chances = t.chances;
  shaper.break_chances(text, chances);

  // Shape each run of one face, script and level between spaces and plain
  // text, and make the units.
  const bool cells = options_.spacing == Spacing::cell;
  const long letter_spacing = static_cast<long>(options_.letter_spacing) * kSubdots;
  if (cells && narrow_cell_ < 0) {
    // The chosen font's own widest printable ASCII advance.
    long widest = kSubdots;
    std::vector<ShapedGlyph> one;
    for (char32_t c = 0x21; c < 0x7F; ++c) {
      if (!shaper.face_has(0, c)) continue;
      one.clear();
      const char32_t single[1] = {c};
      shaper.shape(0, std::u32string_view(single, 1), false, shaper.script_of(c), one);
      long advance = 0;
      for (const ShapedGlyph& g : one) advance += g.x_advance;
      widest = std::max(widest, advance);
    }
    narrow_cell_ = static_cast<int>(round_subdots(widest));
  }
  std::vector<LayoutUnit>& units = t.units;
  units.clear();
  // Spacing between characters, never so tight that a character's pen goes
  // back to where it started.
  auto spaced = [&](long advance) { return std::max(letter_spacing, -(advance - kSubdots)); };
  for (size_t i = 0; i < n;) {
    if (sources[i].plain) {
      LayoutUnit unit;
      unit.kind = UnitKind::plain;
      unit.level = levels[i];
      unit.first = i;
      unit.end = i + 1;
      const char* bytes = source_text.data() + sources[i].offset;
      unit.columns =
          static_cast<long>(text_columns(options_.text_encoding, bytes, bytes + sources[i].length));
      unit.chance = chances[i];
      units.push_back(unit);
      ++i;
      continue;
    }
    if (text[i] == U' ') {
      LayoutUnit unit;
      unit.kind = UnitKind::space;
      unit.level = levels[i];
      unit.first = i;
      unit.end = i + 1;
      const long advance = static_cast<long>(cells ? narrow_cell_ : space_width()) * kSubdots;
      unit.spacing = spaced(advance);
      unit.advance = advance + unit.spacing;
      unit.chance = chances[i];
      units.push_back(unit);
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < n && !sources[end].plain && text[end] != U' ' && faces[end] == faces[i] &&
           scripts[end] == scripts[i] && levels[end] == levels[i]) {
      ++end;
    }
    const bool rtl = (levels[i] & 1) != 0;
    const std::u32string_view characters = std::u32string_view(text).substr(i, end - i);
    t.key.assign(1, static_cast<char32_t>(faces[i] << 1 | (rtl ? 1 : 0)));
    t.key += static_cast<char32_t>(scripts[i]);
    t.key += characters;
    auto known = t.runs.find(t.key);
    if (known == t.runs.end()) {
      auto old = t.old_runs.find(t.key);
      if (old != t.old_runs.end()) known = t.runs.insert(t.old_runs.extract(old)).position;
    }
    if (known == t.runs.end()) {
      ShapedRun made;
      t.shaped.clear();
      shaper.shape(faces[i], characters, rtl, scripts[i], t.shaped);
      made.glyphs = t.shaped;
      // The run's clusters in logical order: each glyph belongs to the
      // cluster of its first character, and HarfBuzz keeps a cluster's
      // glyphs together.
      std::vector<size_t>& order = t.order;
      order.resize(made.glyphs.size());
      for (size_t g = 0; g < order.size(); ++g) order[g] = g;
      // At most one cluster a glyph: the clusters take one allocation.
      made.clusters.reserve(order.size());
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return made.glyphs[a].cluster < made.glyphs[b].cluster;
      });
      for (size_t at = 0; at < order.size();) {
        const uint32_t cluster = made.glyphs[order[at]].cluster;
        ShapedCluster c;
        c.first = cluster;
        size_t next = at;
        size_t low = made.glyphs.size(), high = 0;
        while (next < order.size() && made.glyphs[order[next]].cluster == cluster) {
          c.advance += made.glyphs[order[next]].x_advance;
          low = std::min(low, order[next]);
          high = std::max(high, order[next] + 1);
          ++next;
        }
        c.end = next < order.size() ? made.glyphs[order[next]].cluster
                                    : static_cast<uint32_t>(characters.size());
        c.glyph_begin = static_cast<uint32_t>(low);
        c.glyph_end = static_cast<uint32_t>(high);
        long x = 0;
        for (size_t g = low; g < high; ++g) {
          const ShapedGlyph& glyph = made.glyphs[g];
          if (glyph.bitmap != nullptr) {
            c.ink_right = std::max(c.ink_right, (round_subdots(x + glyph.x_offset) +
                                                 glyph.bitmap->left + glyph.bitmap->width) *
                                                    kSubdots);
          }
          x += glyph.x_advance;
        }
        made.clusters.push_back(c);
        at = next;
      }
      known = t.runs.emplace(t.key, std::move(made)).first;
    }
    ShapedRun& shaped = known->second;
    for (const ShapedCluster& c : shaped.clusters) {
      LayoutUnit unit;
      unit.kind = UnitKind::ink;
      unit.level = levels[i];
      unit.first = i + c.first;
      unit.end = i + c.end;
      unit.glyphs = shaped.glyphs.data() + c.glyph_begin;
      unit.glyph_count = c.glyph_end - c.glyph_begin;
      unit.natural = c.advance;
      long advance = c.advance;
      if (cells) {
        long cell = static_cast<long>(narrow_cell_) * kSubdots;
        if (char_columns(text[unit.first]) == 2) {
          cell = std::max(cell, static_cast<long>(shaper.em()) * kSubdots);
        }
        advance = std::max(cell, advance);
      }
      unit.spacing = spaced(advance);
      unit.advance = advance + unit.spacing;
      unit.chance = chances[unit.end - 1];
      // A line ends at its last dot: what the last unit's ink reaches, in
      // its cell where it has one.
      unit.ink_right = c.ink_right + (c.ink_right > 0 ? (advance - c.advance) / 2 : 0);
      units.push_back(unit);
    }
    i = end;
  }

  // Break into lines: the width is the banner's, exactly.
  const long width = options_.banner_width;
  const bool words = options_.wrap == Wrap::word;
  auto columns_of = [&](long ink, long plain) {
    return (ink > 0 ? columns_of_advance(round_subdots(ink)) : 0) + plain;
  };
  auto emit_line = [&](size_t from, size_t to) {
    // Spaces at the end of a line hang past it and are not drawn.
    size_t last = to;
    while (last > from && units[last - 1].kind == UnitKind::space) --last;
    if (last == from) {
      // Only spaces: blank columns, as without a shaper.
      long blank = 0;
      for (size_t u = from; u < to; ++u) blank += units[u].advance;
      if (blank > 0) blank_columns(static_cast<int>(columns_of(blank, 0)));
      flush_block();
      return;
    }
    // The display order: every sequence of units at a level or above,
    // from the highest level down to the lowest odd one, reversed.
    std::vector<size_t>& order = t.order;
    order.clear();
    uint8_t highest = 0, lowest_odd = 255;
    for (size_t u = from; u < last; ++u) {
      order.push_back(u);
      highest = std::max(highest, units[u].level);
      if (units[u].level & 1) lowest_odd = std::min(lowest_odd, units[u].level);
    }
    for (int level = highest; level >= lowest_odd && level > 0; --level) {
      for (size_t a = 0; a < order.size();) {
        if (units[order[a]].level < level) {
          ++a;
          continue;
        }
        size_t b = a;
        while (b < order.size() && units[order[b]].level >= level) ++b;
        std::reverse(order.begin() + static_cast<long>(a), order.begin() + static_cast<long>(b));
        a = b;
      }
    }
    // The line's bitmaps: those of runs kept from before that the shaper
    // let go since are read again, and all stay until the next line.
    hold.renew();
    for (size_t u = from; u < last; ++u) {
      LayoutUnit& unit = units[u];
      if (unit.kind != UnitKind::ink) continue;
      for (size_t g = 0; g < unit.glyph_count; ++g) {
        if (!shaper.current(unit.glyphs[g])) {
          shaper.redraw(unit.glyphs, unit.glyph_count);
          break;
        }
      }
    }
    // Compose: the glyphs of a stretch of ink units into one raster, a
    // piece of plain text between two stretches.
    std::vector<PlacedBitmap>& placed = t.placed;
    placed.clear();
    long pen = 0;
    const int rows = composed_->height();
    const int baseline = shaper.baseline();
    // A line that begins with ink begins at its first dot, as it ends at its
    // last: the first glyph's side bearing is not drawn.
    bool line_start = units[order.front()].kind == UnitKind::ink;
    auto end_stretch = [&](bool line_end) {
      if (placed.empty() && pen == 0) return;
      long left = 0, right = round_subdots(pen), ink_right = 0;
      if (line_start && !placed.empty()) left = placed.front().x;
      line_start = false;
      for (const PlacedBitmap& p : placed) {
        left = std::min(left, p.x);
        ink_right = std::max(ink_right, p.x + p.bitmap->width);
      }
      // The line ends at its last dot, so that it is centred by its ink.
      if (line_end) right = std::max(ink_right, 1L);
      right = std::max(right, ink_right);
      const long total = right - left;
      // The stretch as rows of 64-dot words, the glyphs' words or-ed in at
      // their places; then cut into slices, which start on whole words.
      const size_t words = static_cast<size_t>((total + 63) / 64) + 1;
      raster_.assign(words * static_cast<size_t>(rows), 0);
      for (const PlacedBitmap& p : placed) {
        const GlyphBitmap& b = *p.bitmap;
        const long x = p.x - left;
        // A glyph set above or below the box (a mark on marks) is moved
        // into it, so that none of its dots is lost.
        long top = p.top;
        if (top + b.rows > rows) top = rows - b.rows;
        if (top < 0) top = 0;
        const size_t shift = static_cast<size_t>(x % 64);
        const size_t first = static_cast<size_t>(x / 64);
        const int r1 = static_cast<int>(std::min<long>(b.rows, rows - top));
        for (int r = 0; r < r1; ++r) {
          uint64_t* out = &raster_[static_cast<size_t>(top + r) * words + first];
          for (int k = 0; k < b.words(); ++k) {
            const uint64_t v = b.word(r, k);
            out[k] |= v >> shift;
            if (shift != 0) out[k + 1] |= v << (64 - shift);
          }
        }
      }
      static_assert(kMaxGlyphWidth % 64 == 0, "slices start on whole words");
      for (long start = 0; start < total; start += kMaxGlyphWidth) {
        const int slice = static_cast<int>(std::min<long>(kMaxGlyphWidth, total - start));
        PackedDots& dots = composed_->next(rows, slice);
        const size_t base = static_cast<size_t>(start / 64);
        for (int r = 0; r < rows; ++r) {
          for (int k = 0; k * 64 < slice; ++k) {
            const uint64_t v =
                raster_[static_cast<size_t>(r) * words + base + static_cast<size_t>(k)];
            const int dots_in = std::min(64, slice - 64 * k);
            if (v != 0) dots.set_word(r, k, dots_in == 64 ? v : v >> (64 - dots_in));
          }
        }
        place_glyph(composed_->last(), slice);
      }
      placed.clear();
      pen = 0;
    };
    for (size_t k = 0; k < order.size(); ++k) {
      const LayoutUnit& unit = units[order[k]];
      // The last unit of the line takes no spacing after it.
      const long after = k + 1 == order.size() ? unit.spacing : 0;
      switch (unit.kind) {
        case UnitKind::plain: {
          end_stretch(false);
          line_start = false;
          const SourceBytes& source = sources[unit.first];
          put_plain_text(source_text.data() + source.offset, source.length,
                         static_cast<size_t>(unit.columns));
          break;
        }
        case UnitKind::space:
          pen += unit.advance - after;
          break;
        case UnitKind::ink: {
          // In a cell the glyph stands centred by its advance.
          long x = pen + (unit.advance - unit.spacing - unit.natural) / 2;
          for (size_t g = 0; g < unit.glyph_count; ++g) {
            const ShapedGlyph& glyph = unit.glyphs[g];
            const GlyphBitmap* bitmap = glyph.bitmap;
            if (bitmap != nullptr) {
              placed.push_back(
                  PlacedBitmap{bitmap, round_subdots(x + glyph.x_offset) + bitmap->left,
                               baseline - bitmap->top - round_subdots(glyph.y_offset)});
            }
            x += glyph.x_advance;
          }
          pen += unit.advance - after;
          break;
        }
      }
    }
    end_stretch(true);
    flush_block();
  };

  size_t line_start = 0;
  while (line_start < units.size()) {
    long ink = 0, plain = 0;
    size_t last_break = line_start;  // where the next line may start
    size_t u = line_start;
    size_t line_end = units.size();
    for (; u < units.size(); ++u) {
      const LayoutUnit& unit = units[u];
      long next_ink = ink, next_plain = plain, reach = ink;
      if (unit.kind == UnitKind::plain) {
        next_plain += unit.columns;
      } else {
        next_ink += unit.advance;
        reach += unit.ink_right;
      }
      // The line as drawn: to the last dot of its last unit; spaces at its
      // end hang past it.
      const bool fits = unit.kind == UnitKind::space || columns_of(reach, next_plain) <= width;
      if (!fits && u > line_start) {
        line_end = (words && last_break > line_start) ? last_break : u;
        break;
      }
      ink = next_ink;
      plain = next_plain;
      if (unit.chance != BreakChance::none) last_break = u + 1;
      if (unit.chance == BreakChance::must && u + 1 < units.size()) {
        line_end = u + 1;
        break;
      }
    }
    if (line_end > units.size()) line_end = units.size();
    emit_line(line_start, line_end);
    line_start = line_end;
    // The spaces at a break are dropped.
    while (line_start < units.size() && line_start > 0 &&
           units[line_start].kind == UnitKind::space) {
      ++line_start;
    }
  }
}

}  // namespace muntal
