// Token output: sorts tokens into syllables, stand-alone letters, plain text
// and pass-through text, draws them into the canvas with the fit rule, and
// prints the finished blocks as whole rows into the standard output buffer.
#include "banner/canvas.h"

#include <algorithm>
#include <cstring>

#include "banner/syllable_table.h"
#include "driver/text.h"

namespace muntal {

namespace {

constexpr int kRowValues = 1 << kGlyphColumns;  // every 12-bit row value

}  // namespace

Banner::Banner(const OptionState& options, Output& out, Output& err)
    : options_(options),
      out_(out),
      err_(err),
      row_patterns_(new char[static_cast<size_t>(kRowValues) * kGlyphColumns]) {
  for (CanvasRow& row : canvas_.rows) {
    row.bytes.reset(new char[kRowReserve]);
    row.capacity = kRowReserve;
  }
  build_row_patterns(options_.banner_char);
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
    fit(kGlyphColumns);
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
      fit(kGlyphColumns);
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
  const char* p = text;
  const char* end = text + std::strlen(text);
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
      int k = lookup_symbol(p);
      if (k < 0) {
        // The first character without a glyph takes the rest of the token
        // with it onto the bottom row.
        size_t n = static_cast<size_t>(end - p);
        fit(static_cast<long>(n));
        put_plain_text(p, n);
        return;
      }
      fit(kGlyphColumns);
      draw_glyph(symbol_glyph(k));
      // A double-byte character was drawn as one glyph.
      p += (is_lead_byte(b) && p[1] != '\0') ? 2 : 1;
    }
  }
}

void Banner::flush_banner() {
  BannerCanvas& canvas = canvas_;
  if (canvas.has_content) {
    for (CanvasRow& row : canvas.rows) {
      row.bytes[row.size] = '\n';  // the room kept for it
      out_.write(row.bytes.get(), row.size + 1);
    }
    out_.put('\n');  // the empty line under the block
  }
  // The storage is kept, so steady drawing allocates nothing.
  for (CanvasRow& row : canvas.rows) row.size = 0;
  canvas.cursor = 0;
  canvas.has_content = false;
}

void Banner::fit(long width) {
  if (canvas_.cursor + width > options_.banner_width) flush_banner();
}

void Banner::reserve(size_t bytes) {
  for (CanvasRow& row : canvas_.rows) {
    if (row.capacity - row.size > bytes) continue;
    // Plain text wider than the row so far: grow to at least double.
    size_t capacity = std::max(row.capacity * 2, row.size + bytes + 1);
    std::unique_ptr<char[]> grown(new char[capacity]);
    std::memcpy(grown.get(), row.bytes.get(), row.size);
    row.bytes = std::move(grown);
    row.capacity = capacity;
  }
}

void Banner::blank_columns(int count) {
  reserve(static_cast<size_t>(count));
  for (CanvasRow& row : canvas_.rows) {
    std::memset(row.bytes.get() + row.size, ' ', static_cast<size_t>(count));
    row.size += static_cast<size_t>(count);
  }
  canvas_.cursor += count;
  canvas_.has_content = true;
}

void Banner::put_plain_text(const char* text, size_t length) {
  reserve(length);
  for (int r = 0; r < kCanvasRows - 1; ++r) {
    CanvasRow& row = canvas_.rows[r];
    std::memset(row.bytes.get() + row.size, ' ', length);
    row.size += length;
  }
  CanvasRow& bottom = canvas_.rows[kCanvasRows - 1];
  std::memcpy(bottom.bytes.get() + bottom.size, text, length);
  bottom.size += length;
  canvas_.cursor += static_cast<long>(length);
  canvas_.has_content = true;
}

void Banner::draw_glyph(const Glyph& glyph) {
  if (options_.banner_char != pattern_ink_) build_row_patterns(options_.banner_char);
  reserve(kGlyphColumns);
  for (int r = 0; r < kGlyphRows; ++r) draw_glyph_row(glyph_row(glyph, r), r);
  canvas_.cursor += kGlyphColumns;
  canvas_.has_content = true;
}

void Banner::draw_glyph_row(uint16_t bits, int row) {
  CanvasRow& target = canvas_.rows[row];
  std::memcpy(target.bytes.get() + target.size, row_pattern(bits), kGlyphColumns);
  target.size += kGlyphColumns;
}

const char* Banner::row_pattern(uint16_t bits) {
  return row_patterns_.get() + static_cast<size_t>(bits & (kRowValues - 1)) * kGlyphColumns;
}

void Banner::build_row_patterns(char ink) {
  char* pattern = row_patterns_.get();
  for (int bits = 0; bits < kRowValues; ++bits) {
    // Bit 11 is the leftmost dot.
    for (int c = 0; c < kGlyphColumns; ++c) {
      *pattern++ = (bits >> (kGlyphColumns - 1 - c)) & 1 ? ink : ' ';
    }
  }
  pattern_ink_ = ink;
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
