// Tokens to characters for the FIGlet layout, and its finished lines to
// bytes: the text form as figlet writes them (each row padded for the
// alignment as figlet pads it), the other forms through their renderers, a
// line at a time as a block of glyphs cut from the line's dots.
#include "banner/figlet_banner.h"

#include <algorithm>
#include <cstring>

#include "banner/char_width.h"
#include "banner/classic_typeface.h"
#include "banner/effects.h"
#include "banner/layout.h"
#include "banner/output_form.h"
#include "banner/text_decode.h"
#include "base/text.h"

namespace muntal {

namespace {

// A finished line's dots as a typeface: glyph k is the line's columns
// 64k .. 64k + 63 (one row word each).
class LineTypeface final : public Typeface {
 public:
  LineTypeface(const std::vector<std::u32string>& rows, int baseline_row, char32_t hardblank)
      : Typeface(std::clamp(static_cast<int>(rows.size()), 1, kMaxGlyphHeight),
                 std::clamp(baseline_row, 0,
                            std::clamp(static_cast<int>(rows.size()), 1, kMaxGlyphHeight) - 1)) {
    size_t width = 0;
    for (const std::u32string& row : rows) width = std::max(width, row.size());
    width_ = static_cast<long>(width);
    const size_t glyphs = (width + kRowWordDots - 1) / kRowWordDots;
    bits_.assign(glyphs * static_cast<size_t>(height()) * 8, 0);
    for (int r = 0; r < height(); ++r) {
      const std::u32string& row = rows[static_cast<size_t>(r)];
      for (size_t c = 0; c < row.size(); ++c) {
        if (row[c] == ' ' || row[c] == hardblank) continue;
        size_t g = c / kRowWordDots, x = c % kRowWordDots;
        bits_[(g * static_cast<size_t>(height()) + static_cast<size_t>(r)) * 8 + x / 8] |=
            static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  GlyphId find(char32_t) const override { return kNoGlyph; }
  GlyphShape shape(GlyphId glyph) const override {
    GlyphShape s;
    long left = width_ - static_cast<long>(glyph) * kRowWordDots;
    s.width = s.advance = static_cast<int>(std::min<long>(left, kRowWordDots));
    s.bits = bits_.data() + static_cast<size_t>(glyph) * static_cast<size_t>(height()) * 8;
    s.pitch = 64;
    return s;
  }
  long width() const { return width_; }
  GlyphId glyph_count() const {
    return static_cast<GlyphId>((width_ + kRowWordDots - 1) / kRowWordDots);
  }

 private:
  long width_ = 0;
  std::vector<uint8_t> bits_;
};

}  // namespace

FigletBanner::FigletBanner(const OptionState& options, Output& out, const FigletTypeface& font,
                           const Typeface& fallback, const FigletBannerSettings& settings)
    : options_(options), out_(out), font_(font), fallback_(fallback), settings_(settings) {}

FigletBanner::~FigletBanner() = default;

Renderer& FigletBanner::renderer() {
  if (!renderer_) renderer_ = make_renderer(options_);
  return *renderer_;
}

void FigletBanner::glyph_of(char32_t c, FigletSetterGlyph& glyph) const {
  const FigletFont& font = font_.font();
  const FigletGlyph* own = font.find(static_cast<int64_t>(c));
  if (own == nullptr && fallback_.find(c) == kNoGlyph) own = font.find(0);
  if (own != nullptr) {
    glyph.rows = own->rows;
    glyph.rows.resize(static_cast<size_t>(font.height()));
    glyph.baseline_row = font.baseline() - 1;
    return;
  }
  const GlyphId id = fallback_.find(c);
  if (id == kNoGlyph) return;  // nothing, as figlet prints nothing
  const GlyphShape shape = fallback_.shape(id);
  glyph.fallback = true;
  glyph.baseline_row = fallback_.baseline();
  glyph.rows.assign(static_cast<size_t>(fallback_.height()),
                    std::u32string(static_cast<size_t>(shape.advance), ' '));
  for (int r = 0; r < fallback_.height(); ++r) {
    for (int x = 0; x < shape.width; ++x) {
      if (shape.dot(r, x)) glyph.rows[static_cast<size_t>(r)][static_cast<size_t>(x)] = ink_;
    }
  }
}

void FigletBanner::put(char32_t c) {
  if (!setter_) {
    // The ink of the fallback's glyphs: the option's character.
    ink_ = static_cast<unsigned char>(options_.banner_char);
    if (options_.text_encoding == TextEncoding::utf8) {
      int n = utf8_sequence_length(options_.banner_ink,
                                   static_cast<long>(sizeof options_.banner_ink) - 1);
      if (n > 0 && options_.banner_ink[n] == '\0') ink_ = utf8_decode(options_.banner_ink, n);
    }
    FigletLayoutSettings layout;
    layout.smush_mode = settings_.smush_mode;
    layout.right_to_left = settings_.right_to_left;
    layout.width = options_.banner_width;
    layout.hardblank = font_.font().hardblank();
    layout.break_at_blanks = settings_.break_at_blanks;
    setter_ = std::make_unique<FigletSetter>(
        layout, font_.font().height(), font_.font().baseline() - 1,
        [this](char32_t ch, FigletSetterGlyph& g) { glyph_of(ch, g); },
        [this](const std::vector<std::u32string>& rows, int baseline_row) {
          write_line(rows, baseline_row);
        });
  }
  if (settings_.paragraph) {
    // figlet's paragraph mode: a line end followed by a blank or another
    // line end stays one; otherwise it is a blank.
    if (paragraph_newline_) {
      paragraph_newline_ = false;
      const bool space = c == ' ' || c == '\t' || c == '\n';
      setter_->put(space ? U'\n' : U' ');
      last_was_line_end_ = space;
    }
    if (c == '\n' && !last_was_line_end_) {
      paragraph_newline_ = true;
      return;
    }
    last_was_line_end_ = c == '\n';
  }
  setter_->put(c);
}

void FigletBanner::put_text(const char* p, size_t length) {
  const char* end = p + length;
  while (p < end) {
    DecodedChar d = decode_char(options_.text_encoding, p, end);
    if (d.valid) {
      put(d.code_point);
    } else {
      put(static_cast<unsigned char>(*p));  // a byte of no character: Latin-1, as figlet reads it
    }
    p += std::max(d.length, 1);
  }
}

void FigletBanner::emit(const Token& token) {
  if (!options_.output_enabled) return;
  switch (token.kind) {
    case TokenKind::syllable:
      if (token.index >= 0) {
        put(syllable_code_point(token.index));
      } else {
        put_text(token.text, token.length);
      }
      return;
    case TokenKind::letter:
      if (token.code != 0) {
        put(letter_code_point(token.code));
      } else {
        put_text(token.text, token.length);
      }
      return;
    case TokenKind::symbol:
      if (options_.text_encoding == TextEncoding::sjis && token.length == 2) {
        put(symbol_glyph_code_point(token.index));
      } else {
        put_text(token.text, token.length);
      }
      return;
    case TokenKind::plain:
      put_text(token.text, token.length);
      return;
    case TokenKind::blank:
      put(' ');
      return;
    case TokenKind::tab:
      put('\t');
      return;
    case TokenKind::line_end:
      put('\n');
      return;
    case TokenKind::pass_through:
      if (setter_) {
        if (paragraph_newline_) setter_->put(' ');
        paragraph_newline_ = false;
        setter_->finish();
      }
      if (options_.output_format == OutputFormat::text) {
        out_.write(token.text, token.length);
      } else {
        renderer().text(token.text, token.length, out_);
      }
      return;
    case TokenKind::end_of_input:
      if (setter_) {
        if (paragraph_newline_ && !settings_.last_line_unended) setter_->put(' ');
        paragraph_newline_ = false;
        setter_->finish();
      }
      if (options_.output_format != OutputFormat::text) renderer().finish(out_);
      return;
  }
}

void FigletBanner::write_line(const std::vector<std::u32string>& rows, int baseline_row) {
  if (options_.output_format == OutputFormat::text) {
    write_text_line(rows);
  } else {
    write_dot_line(rows, baseline_row);
  }
}

void FigletBanner::write_text_line(const std::vector<std::u32string>& rows) {
  const long width = options_.banner_width;
  const int justification = options_.align == Align::center  ? 1
                            : options_.align == Align::right ? 2
                                                             : 0;
  const char32_t hardblank = font_.font().hardblank();
  const bool utf8 = font_.font().toilet();
  std::string line;
  for (const std::u32string& row : rows) {
    line.clear();
    const long length = static_cast<long>(row.size());
    // figlet's padding: the least number of blanks that puts the row where
    // its alignment wants it within the width less one.
    if (justification > 0 && width > 1) {
      for (long i = 1; (3 - justification) * i + length + justification - 2 < width; ++i) {
        line += ' ';
      }
    }
    for (char32_t c : row) {
      if (c == hardblank) c = ' ';
      if (!utf8 && c < 0x100) {
        line += static_cast<char>(c);
      } else {
        put_utf8(line, c);
      }
    }
    line += '\n';
    out_.write(line.data(), line.size());
  }
}

void FigletBanner::write_dot_line(const std::vector<std::u32string>& rows, int baseline_row) {
  Renderer& r = renderer();
  auto face = std::make_unique<LineTypeface>(rows, baseline_row, font_.font().hardblank());
  BlockLayout block;
  block.typeface = face.get();
  // As the banner chooses them: two dot rows an output row at half height,
  // else the renderer's cell.
  block.half = lays_out_half(options_);
  const int down = block.half ? 2 : r.cell().down;
  block.row_count = down == 1 ? face->height() : (face->height() + down - 1) / down;
  block.text_row = face->baseline() / down;
  InkCell ink;
  ink.bytes[0] = options_.banner_char;
  if (options_.text_encoding == TextEncoding::utf8) {
    const char* candidate = options_.banner_ink;
    int n = utf8_sequence_length(candidate, static_cast<long>(sizeof options_.banner_ink) - 1);
    if (n > 0 && candidate[n] == '\0') {
      int w = char_columns(utf8_decode(candidate, n));
      if (w > 0) {
        std::memcpy(ink.bytes, candidate, static_cast<size_t>(n));
        ink.length = static_cast<uint8_t>(n);
        ink.columns = static_cast<uint8_t>(w);
      }
    }
  }
  block.inks.push_back(ink);
  const Renderer::Cell cell = r.cell();
  for (GlyphId g = 0; g < face->glyph_count(); ++g) {
    LayoutItem item{LayoutKind::glyph};
    item.glyph = g;
    item.column = block.cursor;
    long advance = face->shape(g).advance;
    item.columns = !r.dots_are_characters() ? (advance + cell.across - 1) / cell.across
                   : block.half             ? advance
                                            : advance * ink.columns;
    block.cursor += item.columns;
    block.items.push_back(item);
  }
  block.has_content = true;
  long pad = 0;
  const long width = options_.banner_width;
  if (block.cursor < width) {
    if (options_.align == Align::right) pad = width - block.cursor;
    if (options_.align == Align::center) pad = (width - block.cursor) / 2;
  }
  if (block.items.empty()) {
    // An empty line: a block of one blank item keeps its rows.
    LayoutItem item{LayoutKind::blank};
    block.items.push_back(item);
  }
  // The renderers draw a block's dots within block(): the line's typeface
  // goes with it, so that memory stays flat however long the input.
  if (options_.effect_count > 0) {
    // The effects on the line's dots, as on any banner line's.
    if (!stage_) stage_ = std::make_unique<DotStage>(options_);
    DotScale scale;
    scale.across = cell.across;
    scale.down = cell.down;
    if (r.dots_are_characters() && !block.half) scale.ink_columns = ink.columns;
    stage_->block(block, scale, {}, r, out_);
    return;
  }
  r.block(block, pad, out_);
}

}  // namespace muntal
