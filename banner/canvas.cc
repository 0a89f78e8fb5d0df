// Token output: sorts tokens into syllables, stand-alone letters, plain text
// and pass-through text, draws them into the canvas with the fit rule, and
// prints the finished blocks as whole rows into the standard output buffer.
// Glyph rows are copied from prepared runs of dot cells, blanks as fixed-size
// pieces, so that drawing costs a few stores per row.
#include "banner/canvas.h"

#include <algorithm>
#include <cstring>

#include "banner/char_width.h"
#include "banner/syllable_table.h"
#include "base/text.h"

namespace muntal {

namespace {

// Every 6-bit value: half a glyph row.
constexpr int kDotRunValues = 64;
// Every 12-bit row value, and the bytes its pattern takes in the row table.
constexpr size_t kRowValues = 1 << kGlyphColumns;
constexpr size_t kRowPatternBytes = 16;
// Spaces and gaps are copied as one piece of this many blanks.
constexpr size_t kBlankPiece = 16;
constexpr char kBlanks[kBlankPiece + 1] = "                ";

// The block characters of half height, by (upper dot, lower dot).
constexpr const char* kHalfCells[4] = {" ", "\xE2\x96\x84", "\xE2\x96\x80", "\xE2\x96\x88"};
constexpr size_t kHalfCellBytes[4] = {1, 3, 3, 3};

// The length of the character that the plain-text walk keeps together at
// `p` under an encoding other than Shift JIS, or 0 when the byte stands
// alone: a well-formed UTF-8 sequence, or a pair of bytes 0xA1-0xFE in EUC-KR.
int multibyte_length(TextEncoding encoding, const char* p, const char* end) {
  if (encoding == TextEncoding::utf8) return utf8_sequence_length(p, end - p);
  auto in_pair_range = [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0xA1 && u <= 0xFE;
  };
  if (encoding == TextEncoding::euc_kr && end - p >= 2 && in_pair_range(p[0]) &&
      in_pair_range(p[1])) {
    return 2;
  }
  return 0;
}

// Terminal columns of plain text: one per byte under Shift JIS, where a
// double-byte character is two bytes and two columns; otherwise per
// character, a single byte taking one column.
size_t plain_columns(TextEncoding encoding, const char* p, const char* end) {
  if (encoding != TextEncoding::utf8 && encoding != TextEncoding::euc_kr)
    return static_cast<size_t>(end - p);
  size_t columns = 0;
  while (p < end) {
    int length = multibyte_length(encoding, p, end);
    if (length == 0) {
      columns += 1;
      ++p;
      continue;
    }
    columns += encoding == TextEncoding::utf8
                   ? static_cast<size_t>(char_columns(utf8_decode(p, length)))
                   : 2;
    p += length;
  }
  return columns;
}

}  // namespace

Banner::Banner(const OptionState& options, Output& out, Output& err)
    : options_(options), out_(out), err_(err) {
  for (CanvasRow& row : canvas_.rows) {
    row.bytes.reset(new char[kRowReserve]);
    row.capacity = kRowReserve;
  }
  refresh_ink();
}

void Banner::emit_token(const char* text, int romanized, int whole_syllable, int banner_mode) {
  if (options_.output_enabled && (text == nullptr || banner_mode == 0)) {
    // The end of the input, or text to pass through: neither is traced.
    draw_token(0, text, -1, 0, 0);
    return;
  }
  if (romanized && text != nullptr) {
    // Looked up even for stand-alone letters: the trace tells a letter whose
    // spelling is also a syllable's from one that is not.
    int16_t index = lookup_syllable(text);
    if (options_.debug2) {
      if (index < 0) {
        trace("<#", text, ">");
      } else if (whole_syllable) {
        trace("<", text, ">");
      } else {
        trace("<*", text, ">");
      }
    }
    if (options_.output_enabled) {
      if (whole_syllable) {
        draw_token(1, text, index, 1, 1);
      } else {
        draw_token(1, text, -1, 0, 1);
      }
    }
    return;
  }
  if (options_.debug2 && text != nullptr) trace("", text, "");
  if (options_.output_enabled) draw_token(0, text, -1, 0, 1);
}

void Banner::emit_nul(int banner_mode) {
  static constexpr char kNul[1] = {'\0'};
  if (options_.output_enabled && banner_mode == 0) {
    flush_banner();
    out_.put('\0');
    canvas_.last_was_syllable = false;
    return;
  }
  // Traced, drawn and fitted as any one-character plain token without a glyph.
  if (options_.debug2) err_.put('\0');
  if (options_.output_enabled) {
    canvas_.last_was_syllable = false;
    draw_plain(kNul, kNul + 1);
  }
}

void Banner::draw_token(int romanized, const char* text, int syllable_index, int whole_syllable,
                        int banner_mode) {
  BannerCanvas& canvas = canvas_;
  if (text == nullptr) {
    flush_banner();
    canvas.last_was_syllable = false;
    return;
  }
  if (banner_mode == 0) {
    flush_banner();
    out_.write(text, std::strlen(text));
    canvas.last_was_syllable = false;
    return;
  }
  if (romanized && syllable_index != -1) {
    // The gap is not part of the fit test, so a syllable that ends exactly at
    // the limit still fits after another one, one column past the limit.
    fit(glyph_width());
    if (canvas.has_content && canvas.last_was_syllable) blank_columns(kGapColumns);
    draw_glyph(syllable_glyph(syllable_index));
    canvas.last_was_syllable = true;
    return;
  }
  if (romanized && whole_syllable) {
    // A syllable outside the 2350 of KS X 1001: its spelling on the bottom row.
    size_t n = std::strlen(text);
    fit(static_cast<long>(n));
    put_plain_text(text, n);
    canvas.last_was_syllable = false;
    return;
  }
  if (romanized) {
    KsCode code = lookup_jamo_code(text);
    if (code != 0) {
      fit(glyph_width());
      draw_glyph(jamo_glyph(code));
    } else {
      // No letter glyph: the mark and the spelling, so the reader still sees
      // that a stand-alone letter was meant.
      size_t n = std::strlen(text);
      fit(static_cast<long>(n) + 1);
      put_plain_text(&options_.jamo_mark_char, 1);
      put_plain_text(text, n);
    }
    canvas.last_was_syllable = false;
    return;
  }

  canvas.last_was_syllable = false;
  draw_plain(text, text + std::strlen(text));
}

void Banner::draw_plain(const char* p, const char* end) {
  const TextEncoding encoding = options_.text_encoding;
  while (p < end) {
    unsigned char b = static_cast<unsigned char>(*p);
    if (b == '\t') {
      // Two blanks of 5, each with its own fit test.
      fit(kBlankColumns);
      blank_columns(kBlankColumns);
      fit(kBlankColumns);
      blank_columns(kBlankColumns);
      ++p;
    } else if (b == '\n') {
      // The line end: the block is printed and the line feed follows it. Only
      // the line feed goes out raw; what follows it in the token is drawn
      // like any other text. (Writing the whole rest raw and then drawing it
      // as well would print it twice and glue it onto the next block's top
      // row.) For the scanner's lone "\n" both give the same bytes.
      flush_banner();
      out_.put('\n');
      ++p;
    } else if (b == ' ') {
      fit(kBlankColumns);
      blank_columns(kBlankColumns);
      ++p;
    } else {
      // A UTF-8 or EUC-KR character that reaches the canvas has no glyph: the
      // scanner has already turned the ones with glyphs into their keys. It is
      // never looked up byte by byte, which could draw half of it.
      bool keeps_together =
          encoding != TextEncoding::sjis && b >= 0x80 && multibyte_length(encoding, p, end) > 0;
      int k = keeps_together ? -1 : lookup_symbol(p);
      if (k < 0) {
        // The first character without a glyph takes the rest of the token
        // with it onto the bottom row.
        size_t n = static_cast<size_t>(end - p);
        size_t columns = plain_columns(encoding, p, end);
        fit(static_cast<long>(columns));
        put_plain_text(p, n, columns);
        return;
      }
      fit(glyph_width());
      draw_glyph(symbol_glyph(k));
      // A double-byte character was drawn as one glyph.
      p += (is_lead_byte(b) && p + 1 < end) ? 2 : 1;
    }
  }
}

void Banner::flush_banner() {
  BannerCanvas& canvas = canvas_;
  if (canvas.has_content) {
    for (int r = 0; r < canvas.row_count; ++r) {
      CanvasRow& row = canvas.rows[r];
      row.bytes[row.size] = '\n';  // within the slack
      out_.write(row.bytes.get(), row.size + 1);
    }
    out_.put('\n');  // the empty line under the block
  }
  // The storage is kept, so steady drawing allocates nothing.
  for (CanvasRow& row : canvas.rows) row.size = 0;
  blank_tail_ = 0;
  canvas.widest = 0;
  canvas.cursor = 0;
  canvas.has_content = false;
}

void Banner::fit(long width) {
  if (canvas_.cursor + width > options_.banner_width) flush_banner();
}

void Banner::grow(size_t bytes) {
  // Plain text wider than the rows so far: all rows grow to at least double.
  size_t capacity = std::max(canvas_.rows[0].capacity * 2, canvas_.widest + bytes + kRowSlack);
  for (CanvasRow& row : canvas_.rows) {
    std::unique_ptr<char[]> grown(new char[capacity]);
    std::memcpy(grown.get(), row.bytes.get(), row.size);
    row.bytes = std::move(grown);
    row.capacity = capacity;
  }
  blank_tail_ = 0;  // only the rows' bytes were kept
}

void Banner::blank_columns(int count) {
  begin_item();
  size_t n = static_cast<size_t>(count);
  reserve(n);
  const int rows = canvas_.row_count;
  if (n <= blank_tail_) {
    // Already blanks: the gap after a glyph.
    blank_tail_ -= n;
  } else if (n <= kBlankPiece) {
    // Spaces and gaps are short: one fixed copy, of which `n` bytes count. The
    // places are taken first, as in draw_glyph.
    char* at[kCanvasRows];
    for (int r = 0; r < rows; ++r) at[r] = canvas_.rows[r].bytes.get() + canvas_.rows[r].size;
    for (int r = 0; r < rows; ++r) std::memcpy(at[r], kBlanks, kBlankPiece);
    blank_tail_ = kBlankPiece - n;
  } else {
    blank_tail_ = 0;
    for (int r = 0; r < rows; ++r) {
      std::memset(canvas_.rows[r].bytes.get() + canvas_.rows[r].size, ' ', n);
    }
  }
  for (int r = 0; r < rows; ++r) canvas_.rows[r].size += n;
  canvas_.widest += n;
  canvas_.cursor += count;
  canvas_.has_content = true;
}

void Banner::put_plain_text(const char* text, size_t length, size_t columns) {
  begin_item();
  reserve(std::max(length, columns));
  const int bottom = canvas_.row_count - 1;
  for (int r = 0; r < bottom; ++r) {
    CanvasRow& row = canvas_.rows[r];
    std::memset(row.bytes.get() + row.size, ' ', columns);
    row.size += columns;
  }
  CanvasRow& last = canvas_.rows[bottom];
  std::memcpy(last.bytes.get() + last.size, text, length);
  blank_tail_ = 0;
  last.size += length;
  canvas_.widest += std::max(length, columns);
  canvas_.cursor += static_cast<long>(columns);
  canvas_.has_content = true;
}

long Banner::glyph_width() {
  bool half = canvas_.has_content ? canvas_.row_count != kCanvasRows : options_.half_height != 0;
  if (half) return kGlyphColumns;
  refresh_ink();
  return static_cast<long>(kGlyphColumns) * dot_columns_;
}

void Banner::draw_glyph(const Glyph& glyph) {
  begin_item();
  if (canvas_.row_count != kCanvasRows) {
    draw_half_height_glyph(glyph);
    return;
  }
  refresh_ink();
  const size_t row_bytes = 2 * dot_run_bytes_;
  reserve(row_bytes);
  // Three bytes of the glyph hold two rows of 12 dots, that is four runs of 6.
  const uint8_t* bits = glyph.bytes;
  CanvasRow* row = canvas_.rows;
  if (dot_run_bytes_ == kGlyphColumns / 2) {
    // A one-byte ink: a whole row is one 16-byte copy, of which 12 count. The
    // places are taken first: a copy through a char pointer could alias the
    // rows' own fields, which would make every row reload them.
    const char* patterns = row_patterns_.get();
    char* at[kGlyphRows];
    for (int r = 0; r < kGlyphRows; ++r) at[r] = row[r].bytes.get() + row[r].size;
    for (int r = 0; r < kGlyphRows; r += 2, bits += 3) {
      uint32_t v = static_cast<uint32_t>(bits[0]) << 16 | bits[1] << 8 | bits[2];
      std::memcpy(at[r], patterns + (v >> 12) * kRowPatternBytes, kRowPatternBytes);
      std::memcpy(at[r + 1], patterns + (v & 0xFFF) * kRowPatternBytes, kRowPatternBytes);
    }
    for (int r = 0; r < kGlyphRows; ++r) row[r].size += kGlyphColumns;
    blank_tail_ = kRowPatternBytes - kGlyphColumns;
  } else {
    auto put = [this](CanvasRow& target, uint32_t high, uint32_t low) {
      char* at = target.bytes.get() + target.size;
      std::memcpy(at, dot_runs_[high].bytes, sizeof dot_runs_[high].bytes);
      at += dot_runs_[high].length;
      std::memcpy(at, dot_runs_[low].bytes, sizeof dot_runs_[low].bytes);
      target.size += dot_runs_[high].length + dot_runs_[low].length;
    };
    for (int r = 0; r < kGlyphRows; r += 2, bits += 3, row += 2) {
      uint32_t v = static_cast<uint32_t>(bits[0]) << 16 | bits[1] << 8 | bits[2];
      put(row[0], v >> 18, (v >> 12) & 63);
      put(row[1], (v >> 6) & 63, v & 63);
    }
    blank_tail_ = 0;
  }
  canvas_.widest += row_bytes;
  canvas_.cursor += static_cast<long>(kGlyphColumns) * dot_columns_;
  canvas_.has_content = true;
}

void Banner::draw_half_height_glyph(const Glyph& glyph) {
  reserve(kGlyphColumns * 3);
  blank_tail_ = 0;
  for (int r = 0; r < kHalfHeightRows; ++r) {
    uint16_t upper = glyph_row(glyph, 2 * r);
    uint16_t lower = glyph_row(glyph, 2 * r + 1);
    CanvasRow& row = canvas_.rows[r];
    char* at = row.bytes.get() + row.size;
    for (int c = kGlyphColumns - 1; c >= 0; --c) {
      int cell = ((upper >> c) & 1) << 1 | ((lower >> c) & 1);
      std::memcpy(at, kHalfCells[cell], kHalfCellBytes[cell]);
      at += kHalfCellBytes[cell];
    }
    row.size = static_cast<size_t>(at - row.bytes.get());
  }
  canvas_.widest += kGlyphColumns * 3;
  canvas_.cursor += kGlyphColumns;
  canvas_.has_content = true;
}

void Banner::refresh_ink() {
  // Under UTF-8 the ink is banner_ink, one whole character; otherwise, and
  // when banner_ink is not one printable character, banner_char.
  uint64_t key = static_cast<unsigned char>(options_.banner_char);
  if (options_.text_encoding == TextEncoding::utf8) {
    uint32_t raw = 0;
    std::memcpy(&raw, options_.banner_ink, sizeof raw);
    key |= uint64_t{1} << 40 | uint64_t{raw} << 8;
  }
  if (key == ink_key_) return;
  ink_key_ = key;
  const char* ink = &options_.banner_char;
  int length = 1;
  int columns = 1;
  if (options_.text_encoding == TextEncoding::utf8) {
    const char* candidate = options_.banner_ink;
    int n = utf8_sequence_length(candidate, static_cast<long>(sizeof options_.banner_ink) - 1);
    if (n > 0 && candidate[n] == '\0') {
      int w = char_columns(utf8_decode(candidate, n));
      // A character of no width (a combining mark) would leave the ink
      // columns narrower than the blanks between them.
      if (w > 0) {
        ink = candidate;
        length = n;
        columns = w;
      }
    } else if (candidate[0] != '\0' && candidate[1] == '\0' &&
               static_cast<unsigned char>(candidate[0]) < 0x80) {
      ink = candidate;
    }
  }
  build_dot_runs(ink, length, columns);
}

void Banner::build_dot_runs(const char* ink, int length, int columns) {
  // A blank cell is as wide as an ink cell, so that rows stay aligned on the
  // screen whatever the ink.
  size_t longest = 0;
  for (int bits = 0; bits < kDotRunValues; ++bits) {
    DotRun& run = dot_runs_[bits];
    std::memset(run.bytes, ' ', sizeof run.bytes);
    size_t at = 0;
    for (int c = 5; c >= 0; --c) {
      if ((bits >> c) & 1) {
        std::memcpy(run.bytes + at, ink, static_cast<size_t>(length));
        at += static_cast<size_t>(length);
      } else {
        at += static_cast<size_t>(columns);  // already blanks
      }
    }
    run.length = at;
    longest = std::max(longest, at);
  }
  dot_run_bytes_ = longest;
  dot_columns_ = columns;
  if (longest == kGlyphColumns / 2) {
    // Whole rows for a one-byte ink, from their two halves.
    if (!row_patterns_) row_patterns_.reset(new char[kRowValues * kRowPatternBytes]);
    for (size_t bits = 0; bits < kRowValues; ++bits) {
      char* pattern = row_patterns_.get() + bits * kRowPatternBytes;
      std::memcpy(pattern, dot_runs_[bits >> 6].bytes, 6);
      std::memcpy(pattern + 6, dot_runs_[bits & 63].bytes, 6);
      std::memset(pattern + 12, ' ', kRowPatternBytes - 12);
    }
  }
}

void Banner::trace(const char* prefix, const char* text, const char* suffix) {
  err_.write(prefix, std::strlen(prefix));
  err_.write(text, std::strlen(text));
  err_.write(suffix, std::strlen(suffix));
  // The line end token completes a trace line: hand it on so that the trace
  // keeps pace with the input.
  if (std::strchr(text, '\n') != nullptr) err_.flush();
}

}  // namespace muntal
