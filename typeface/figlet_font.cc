// Reading FIGfont 2 and TOIlet fonts: the header line, the comment lines, the
// 102 required FIGcharacters (ASCII 32-126 and the seven Deutsch ones), then
// the code-tagged ones up to the end; the endmarks cut from every line as
// figlet cuts them. Zipped fonts go through zlib, loaded with dlopen (a build
// without zlib's header, such as the WebAssembly one, reads only stored ones).
#include "typeface/figlet_font.h"

#include <dlfcn.h>
#include <sys/stat.h>
#if __has_include(<zlib.h>)
#include <zlib.h>
#define MUNTAL_HAVE_ZLIB 1
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace muntal {

namespace {

// A font file larger than this is not read: the classic font's export, the
// largest FIGlet font we know of, is well under it.
constexpr size_t kMaxFontBytes = size_t{64} << 20;

constexpr int kRequiredCodes[] = {196, 214, 220, 228, 246, 252, 223};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The next line of `text` from `at`, without its line feed; false at the end.
bool next_line(std::string_view text, size_t& at, std::string_view& line) {
  if (at >= text.size()) return false;
  size_t end = text.find('\n', at);
  if (end == std::string_view::npos) end = text.size();
  line = text.substr(at, end - at);
  at = end + 1;
  return true;
}

// One UTF-8 character from `p`; a byte that does not begin a well-formed
// one is U+FFFD and one byte long.
char32_t decode_utf8(std::string_view s, size_t& i) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (length == 0 || i + length > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = length == 1 ? b : b & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    unsigned char n = static_cast<unsigned char>(s[i + k]);
    if ((n & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = c << 6 | (n & 0x3F);
  }
  i += length;
  return c;
}

std::u32string sub_characters(std::string_view line, bool utf8) {
  std::u32string out;
  if (!utf8) {
    for (char c : line) out += static_cast<char32_t>(static_cast<unsigned char>(c));
    return out;
  }
  for (size_t i = 0; i < line.size();) out += decode_utf8(line, i);
  return out;
}

// A line of sub-characters with its endmarks cut: trailing blanks first, then
// the last character and every copy of it before it.
std::u32string glyph_row(std::string_view line, bool utf8) {
  std::u32string row = sub_characters(line, utf8);
  while (!row.empty() && row.back() < 0x80 && is_space(static_cast<char>(row.back()))) {
    row.pop_back();
  }
  if (!row.empty()) {
    char32_t end = row.back();
    while (!row.empty() && row.back() == end) row.pop_back();
  }
  return row;
}

// A whole number as C reads one with base 0: "-0x1F", "017" (octal), "42";
// false when `text` does not begin with one (blanks before it are skipped).
bool parse_code(std::string_view text, int64_t& value, size_t* used = nullptr) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < text.size() && text[i] == '0') {
    base = 8;
  }
  size_t digits = 0;
  uint64_t v = 0;
  for (; i < text.size(); ++i, ++digits) {
    char c = text[i];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : 99;
    if (d >= base) break;
    if (v > (uint64_t{1} << 40)) return false;  // far past any code
    v = v * base + d;
  }
  if (digits == 0) return false;
  value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  if (used) *used = i;
  return true;
}

#ifdef MUNTAL_HAVE_ZLIB
// zlib, loaded when a zipped font is first opened.
struct Zlib {
  decltype(&inflateInit2_) init = nullptr;
  decltype(&inflate) run = nullptr;
  decltype(&inflateEnd) end = nullptr;
  const char* (*version)() = nullptr;
};

const Zlib* zlib() {
  static const Zlib loaded = [] {
    Zlib z;
    void* handle = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return z;
    z.init = reinterpret_cast<decltype(&inflateInit2_)>(dlsym(handle, "inflateInit2_"));
    z.run = reinterpret_cast<decltype(&inflate)>(dlsym(handle, "inflate"));
    z.end = reinterpret_cast<decltype(&inflateEnd)>(dlsym(handle, "inflateEnd"));
    z.version = reinterpret_cast<const char* (*)()>(dlsym(handle, "zlibVersion"));
    if (!z.init || !z.run || !z.end || !z.version) z = Zlib{};
    return z;
  }();
  return loaded.init ? &loaded : nullptr;
}
#endif

uint32_t le16(const unsigned char* p) {
  return p[0] | p[1] << 8;
}

}  // namespace

bool unzip_first_member(std::string_view archive, std::string& out, std::string& problem) {
  const auto* p = reinterpret_cast<const unsigned char*>(archive.data());
  if (archive.size() < 30 || std::memcmp(p, "PK\3\4", 4) != 0) {
    problem = "not a zip archive";
    return false;
  }
  const uint32_t method = le16(p + 8);
  const size_t start = 30 + size_t{le16(p + 26)} + le16(p + 28);
  if (start > archive.size()) {
    problem = "the zip archive ends inside its first header";
    return false;
  }
  std::string_view data = archive.substr(start);
  if (method == 0) {
    // Stored: the size is in the header (or in a record after the data, which
    // leaves the rest of the file as the member).
    uint32_t size = le16(p + 18) | le16(p + 20) << 16;
    out.assign(
        data.substr(0, std::min<size_t>(size == 0xFFFFFFFF ? data.size() : size, data.size())));
    return true;
  }
  if (method != 8) {
    problem = "the zip archive's first member is neither stored nor deflated";
    return false;
  }
#ifndef MUNTAL_HAVE_ZLIB
  problem = "this build of muntal cannot inflate zipped fonts (it was built without zlib)";
  return false;
#else
  const Zlib* z = zlib();
  if (z == nullptr) {
    problem = "zlib (libz.so.1), which inflates zipped fonts, cannot be loaded";
    return false;
  }
  z_stream stream{};
  if (z->init(&stream, -MAX_WBITS, z->version(), sizeof stream) != Z_OK) {
    problem = "zlib cannot inflate";
    return false;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(std::min<size_t>(data.size(), 0xFFFFFFFFu));
  out.clear();
  int status = Z_OK;
  char buffer[65536];
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = z->run(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
    if (out.size() > kMaxFontBytes) status = Z_MEM_ERROR;
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // the data ends early
  }
  z->end(&stream);
  if (status != Z_STREAM_END) {
    problem = "the zip archive's first member is damaged";
    return false;
  }
  return true;
#endif
}

bool looks_like_figlet_font(std::string_view bytes) {
  return bytes.starts_with("flf2a") || bytes.starts_with("tlf2a") || bytes.starts_with("PK\3\4");
}

std::unique_ptr<FigletFont> FigletFont::open(const std::string& path, std::string& problem) {
  // Only a regular file: a FIFO or a device would be read for ever.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    problem = std::strerror(errno);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    problem = "it is not a regular file";
    return nullptr;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = std::strerror(errno);
    return nullptr;
  }
  std::string bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxFontBytes) {
      problem = "the file is larger than any font";
      return nullptr;
    }
  }
  if (in.bad()) {
    problem = std::strerror(errno);
    return nullptr;
  }
  return parse(bytes, problem);
}

std::unique_ptr<FigletFont> FigletFont::parse(std::string_view bytes, std::string& problem) {
  std::string unzipped;
  if (bytes.starts_with("PK\3\4")) {
    if (!unzip_first_member(bytes, unzipped, problem)) return nullptr;
    bytes = unzipped;
  }
  std::unique_ptr<FigletFont> font(new FigletFont());
  if (!bytes.starts_with("flf2a") && !bytes.starts_with("tlf2a")) {
    problem = "not a FIGlet font: it does not begin with \"flf2a\" or \"tlf2a\"";
    return nullptr;
  }
  font->toilet_ = bytes[0] == 't';
  size_t at = 0;
  std::string_view header;
  next_line(bytes, at, header);
  if (header.size() < 6) {
    problem = "the header line has no hardblank";
    return nullptr;
  }
  size_t i = 5;
  font->hardblank_ =
      font->toilet_ ? decode_utf8(header, i) : static_cast<unsigned char>(header[i++]);
  // Height, baseline, maximum length, old layout, comment lines, then the
  // optional print direction, full layout and code-tag count.
  int64_t numbers[8] = {};
  int read = 0;
  for (; read < 8; ++read) {
    size_t used = 0;
    std::string_view rest = header.substr(i);
    if (!parse_code(rest, numbers[read], &used)) break;
    if (used < rest.size() && !is_space(rest[used])) break;
    i += used;
  }
  if (read < 5) {
    problem =
        "the header line lacks the height, baseline, maximum length, layout or comment "
        "line count";
    return nullptr;
  }
  if (numbers[0] < 1 || numbers[0] > kMaxGlyphHeight) {
    char text[96];
    std::snprintf(text, sizeof text, "its height %lld is not 1 to %d",
                  static_cast<long long>(numbers[0]), kMaxGlyphHeight);
    problem = text;
    return nullptr;
  }
  if (numbers[4] < 0 || numbers[4] > 100000) {
    problem = "the header's comment line count is out of range";
    return nullptr;
  }
  font->height_ = static_cast<int>(numbers[0]);
  font->baseline_ = static_cast<int>(std::clamp<int64_t>(numbers[1], 1, numbers[0]));
  font->max_length_ = static_cast<int>(std::clamp<int64_t>(numbers[2], 1, 1 << 20));
  font->old_layout_ = static_cast<int>(std::clamp<int64_t>(numbers[3], -1, 63));
  font->right_to_left_ = read >= 6 && numbers[5] == 1;
  font->full_layout_given_ = read >= 7;
  if (font->full_layout_given_) {
    font->full_layout_ = static_cast<int>(numbers[6] & 0x7FFF);
  } else if (font->old_layout_ == 0) {
    font->full_layout_ = kLayoutKern;
  } else if (font->old_layout_ < 0) {
    font->full_layout_ = 0;
  } else {
    font->full_layout_ = (font->old_layout_ & 31) | kLayoutSmush;
  }
  font->codetag_count_ =
      read >= 8 ? static_cast<int>(std::clamp<int64_t>(numbers[7], 0, 1 << 30)) : 0;

  std::string_view line;
  for (int64_t n = 0; n < numbers[4]; ++n) {
    if (!next_line(bytes, at, line)) {
      problem = "the file ends inside its comment lines";
      return nullptr;
    }
    font->comments_.append(line).push_back('\n');
  }

  // Reads the height rows of one FIGcharacter; false when the file ends
  // before its first row (`started` false) or inside it.
  auto read_glyph = [&](FigletGlyph& glyph, bool& started) {
    started = false;
    glyph.rows.clear();
    for (int r = 0; r < font->height_; ++r) {
      if (!next_line(bytes, at, line)) return false;
      started = true;
      glyph.rows.push_back(glyph_row(line, font->toilet_));
    }
    return true;
  };
  auto keep = [&](int64_t code, FigletGlyph&& glyph) {
    auto [it, added] = font->by_code_.emplace(code, font->glyphs_.size());
    if (added) {
      font->glyphs_.push_back(std::move(glyph));
      font->codes_.push_back(code);
    } else {
      font->glyphs_[it->second] = std::move(glyph);  // the last one of a code counts
    }
  };
  FigletGlyph glyph;
  bool started = false;
  auto damaged = [&](const char* what) {
    problem = what;
    return nullptr;
  };
  // The required characters; a font may end before all of them, as figlet
  // allows, but not inside one.
  for (int64_t code = 32; code < 127 + 7; ++code) {
    if (!read_glyph(glyph, started)) {
      if (started) return damaged("the file ends inside a FIGcharacter");
      return font;
    }
    keep(code < 127 ? code : kRequiredCodes[code - 127], std::move(glyph));
  }
  // The code-tagged characters, each after its tag line; a line that is not
  // one ends the font, as it ends figlet's reading.
  while (next_line(bytes, at, line)) {
    int64_t code = 0;
    if (!parse_code(line, code)) break;
    if (!read_glyph(glyph, started)) return damaged("the file ends inside a FIGcharacter");
    if (code == -1) continue;  // not allowed: skipped
    keep(code, std::move(glyph));
  }
  return font;
}

const FigletGlyph* FigletFont::find(int64_t code) const {
  auto it = by_code_.find(code);
  return it == by_code_.end() ? nullptr : &glyphs_[it->second];
}

FigletTypeface::FigletTypeface(std::shared_ptr<const FigletFont> font)
    : Typeface(font->height(), font->baseline() - 1), font_(std::move(font)) {
  for (int64_t code : font_->codes()) {
    if (code <= 0 || code > 0x10FFFF) continue;
    const FigletGlyph* g = font_->find(code);
    GlyphId id = static_cast<GlyphId>(glyphs_.size());
    ids_.emplace(static_cast<char32_t>(code), id);
    glyphs_.push_back(g);
    PackedDots packed;
    packed.reset(height(), std::min(g->width(), kMaxGlyphWidth));
    const int width = std::min(g->width(), kMaxGlyphWidth);
    for (int r = 0; r < height() && r < static_cast<int>(g->rows.size()); ++r) {
      const std::u32string& row = g->rows[static_cast<size_t>(r)];
      for (int c = 0; c < width && c < static_cast<int>(row.size()); ++c) {
        char32_t s = row[static_cast<size_t>(c)];
        if (s == ' ' || s == font_->hardblank()) continue;
        packed.set(r, c);
      }
    }
    packed_.push_back(std::move(packed));
  }
}

GlyphId FigletTypeface::find(char32_t code_point) const {
  auto it = ids_.find(code_point);
  return it == ids_.end() ? kNoGlyph : it->second;
}

GlyphShape FigletTypeface::shape(GlyphId glyph) const {
  const PackedDots& p = packed_[static_cast<size_t>(glyph)];
  GlyphShape s = p.shape(0);
  s.advance = s.width;
  return s;
}

}  // namespace muntal
