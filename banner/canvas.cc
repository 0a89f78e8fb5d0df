// The banner: sorts typed tokens into glyphs, blanks and plain text, lays them
// out with the fit rule into the block under construction and hands finished
// blocks to the renderer. Laying out only records items; all bytes of a block
// are made at the flush, by the renderer.
#include "banner/canvas.h"

#include <algorithm>
#include <iterator>

#include "banner/char_width.h"
#include "banner/composed_typeface.h"
#include "banner/effects.h"
#include "banner/output_form.h"
#include "banner/terminal_text.h"
#include "banner/text_setting.h"
#include "base/text.h"

namespace muntal {

namespace {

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

}  // namespace

size_t text_columns(TextEncoding encoding, const char* p, const char* end) {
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

Banner::Banner(const OptionState& options, Output& out, Output& err, const Typeface& typeface)
    : options_(options),
      typeface_(&typeface),
      classic_(is_classic(typeface)),
      out_(out),
      err_(err) {
  block_.items.reserve(64);
  set_typeface(typeface);
}

void Banner::set_typeface(const Typeface& typeface) {
  let_go();
  typeface_ = &typeface;
  advance_glyph_ = kNoGlyph;
  classic_ = is_classic(typeface);
  block_.typeface = typeface_;
  block_.row_count = typeface_->height();
  block_.text_row = typeface_->baseline();
  space_width_ = kBlankColumns;
  // Vertical setting stacks the glyphs one by one, each turned as its
  // character stands: the glyph-by-glyph layout, not lines set across.
  shaper_ = options_.setting == Setting::horizontal ? typeface.shaper() : nullptr;
  if (shaper_ != nullptr) {
    composed_ = std::make_unique<ComposedTypeface>(typeface.height(), typeface.baseline());
    block_.typeface = composed_.get();
    face_cache_.assign(0x10000, 0);
    narrow_cell_ = -1;
  }
  if (!classic_) {
    GlyphId space = typeface_->find(U' ');
    if (space != kNoGlyph) space_width_ = std::max(typeface_->shape(space).advance, 1);
  }
}

Banner::~Banner() {
  let_go();
}

DotStage* Banner::dot_stage() {
  if (stage_) return stage_.get();
  if (!DotStage::wanted(options_)) return nullptr;
  stage_ = std::make_unique<DotStage>(options_);
  return stage_.get();
}

void Banner::end_column() {
  if (DotStage* stage = dot_stage()) stage->line_end(renderer(), out_);
}

Renderer& Banner::renderer() {
  if (!renderer_) {
    renderer_ = make_renderer(options_);
    if (body_only_) renderer_->body_only();
    renderer_->set_threads(threads_);
    dots_are_characters_ = renderer_->dots_are_characters();
    cell_ = renderer_->cell();
    controls_shown_ = output_terminal_ || options_.output_format == OutputFormat::ansi;
    ink_key_ = ~uint64_t{0};  // the ink is made again under that rule
  }
  return *renderer_;
}

void Banner::emit(const Token& token) {
  switch (token.kind) {
    case TokenKind::end_of_input:
      // Neither the end of the input nor pass-through text that is written
      // is traced.
      if (options_.output_enabled) {
        flush_banner();
        block_.last_was_syllable = false;
        if (stage_) stage_->finish(renderer(), out_);
        renderer().finish(out_);
      }
      return;
    case TokenKind::pass_through:
      if (options_.output_enabled) {
        flush_banner();
        if (stage_) stage_->finish(renderer(), out_);
        renderer().text(token.text, token.length, out_);
        block_.last_was_syllable = false;
      } else if (options_.debug2) {
        // Silent: the text is only traced, like plain text.
        trace("", token.text, token.length, "");
      }
      return;
    case TokenKind::syllable:
      if (options_.debug2) trace(token.index < 0 ? "<#" : "<", token.text, token.length, ">");
      if (!options_.output_enabled) return;
      if (gathering()) {
        gather_token(token);
      } else if (token.index >= 0) {
        draw_syllable(token);
      } else {
        // A syllable outside the 2350 of KS X 1001: its spelling on the bottom row.
        fit(static_cast<long>(token.length));
        put_plain_text(token.text, token.length);
        block_.last_was_syllable = false;
      }
      return;
    case TokenKind::letter:
      // The trace tells a letter whose spelling is also a syllable's from one
      // that is not.
      if (options_.debug2) {
        trace(token.spells_a_syllable ? "<*" : "<#", token.text, token.length, ">");
      }
      if (gathering()) {
        gather_token(token);
      } else if (options_.output_enabled) {
        draw_letter(token);
      }
      return;
    default:
      break;
  }
  if (options_.debug2) trace("", token.text, token.length, "");
  if (!options_.output_enabled) return;
  block_.last_was_syllable = false;
  if (gathering() && token.kind != TokenKind::line_end) {
    gather_token(token);
    return;
  }
  switch (token.kind) {
    case TokenKind::symbol:
      break_chance_before(token.index >= 0 ? symbol_code_point(token.index) : 0);
      draw_glyph_or_text(symbol_glyph_of(token.index), token.text, token.length);
      note_break_after(token.index >= 0 ? symbol_code_point(token.index) : 0);
      return;
    case TokenKind::blank:
      if (fit_blank(space_width())) space_columns(space_width());
      return;
    case TokenKind::tab:
      // Two blanks, each with its own fit test.
      if (fit_blank(space_width())) space_columns(space_width());
      if (fit_blank(space_width())) space_columns(space_width());
      return;
    case TokenKind::line_end:
      end_line();
      return;
    default:
      draw_plain(token.text, token.text + token.length);
      return;
  }
}

namespace {

// Closing and opening marks of UAX #14 (classes CL, CP, IS and EX; OP) among
// the characters the glyph-by-glyph layout draws.
constexpr char32_t kClosingMarks[] = {U'.',   U',',   U')',   U']',   U'}',   U'!',   U'?',
                                      U':',   U';',   0x3001, 0x3002, 0x3009, 0x300B, 0x300D,
                                      0x300F, 0x3011, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A,
                                      0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF63, 0xFF64};
constexpr char32_t kOpeningMarks[] = {U'(',   U'[',   U'{',   0x3008, 0x300A, 0x300C,
                                      0x300E, 0x3010, 0xFF08, 0xFF3B, 0xFF5B, 0xFF62};

bool is_closing_mark(char32_t c) {
  return std::find(std::begin(kClosingMarks), std::end(kClosingMarks), c) !=
         std::end(kClosingMarks);
}

bool is_opening_mark(char32_t c) {
  return std::find(std::begin(kOpeningMarks), std::end(kOpeningMarks), c) !=
         std::end(kOpeningMarks);
}

}  // namespace

void Banner::break_chance_before(char32_t next) {
  const bool after_hyphen = break_after_;
  break_after_ = false;
  after_opening_ = false;
  if (!word_wrap()) return;
  if (is_closing_mark(next)) {
    // Right after blanks: their break chance is taken back.
    if (break_item_ >= 0 && word_item_ == block_.items.size()) {
      break_item_ = earlier_break_item_;
      word_item_ = earlier_word_item_;
      earlier_break_item_ = -1;
      earlier_word_item_ = 0;
    }
    return;
  }
  if (!after_hyphen || (next >= U'0' && next <= U'9')) return;
  earlier_break_item_ = break_item_;
  earlier_word_item_ = word_item_;
  break_item_ = static_cast<long>(block_.items.size());
  word_item_ = block_.items.size();
}

void Banner::note_break_after(char32_t drawn) {
  if (!word_wrap()) return;
  break_after_ = drawn == U'-' || drawn == U'/';
  after_opening_ = is_opening_mark(drawn);
}

char32_t Banner::character_at(const char* p, const char* end) const {
  const unsigned char b = static_cast<unsigned char>(*p);
  if (b < 0x80) return b;
  const int k = lookup_symbol(p);
  if (k >= 0) return symbol_code_point(k);
  if (options_.text_encoding == TextEncoding::utf8) {
    const int n = utf8_sequence_length(p, end - p);
    if (n > 0) return utf8_decode(p, n);
  }
  return 0;
}

void Banner::draw_syllable(const Token& token) {
  drawn_code_point_ = 0;
  break_chance_before(0);
  const GlyphId glyph = classic_ ? glyph_number(syllable_glyph(token.index))
                                 : held().find(syllable_code_point(token.index));
  if (glyph == kNoGlyph) {
    // Like a syllable the program has no glyph for: its spelling.
    fit(static_cast<long>(token.length));
    put_plain_text(token.text, token.length);
    block_.last_was_syllable = false;
    return;
  }
  // The gap is not part of the fit test, so a syllable that ends exactly at
  // the limit still fits after another one, one column past the limit.
  fit(glyph_columns(glyph) + spacing_ahead());
  if (block_.has_content && block_.last_was_syllable && !proportional()) {
    blank_columns(kGapColumns);
  }
  draw_glyph(glyph);
  block_.last_was_syllable = true;
}

void Banner::draw_glyph_or_text(GlyphId glyph, const char* text, size_t length) {
  if (glyph == kNoGlyph) {
    size_t columns = plain_columns(text, text + length);
    fit(static_cast<long>(columns));
    put_plain_text(text, length, columns);
    return;
  }
  fit(glyph_columns(glyph) + spacing_ahead());
  draw_glyph(glyph);
}

void Banner::draw_letter(const Token& token) {
  drawn_code_point_ = 0;
  break_chance_before(0);
  const GlyphId glyph = token.code == 0 ? kNoGlyph
                        : classic_      ? glyph_number(jamo_glyph(token.code))
                                        : held().find(letter_code_point(token.code));
  if (glyph != kNoGlyph) {
    fit(glyph_columns(glyph) + spacing_ahead());
    draw_glyph(glyph);
  } else {
    // No letter glyph: the mark and the spelling, so the reader still sees
    // that a stand-alone letter was meant.
    fit(static_cast<long>(token.length) + 1);
    put_plain_text(&options_.jamo_mark_char, 1);
    put_plain_text(token.text, token.length);
  }
  block_.last_was_syllable = false;
}

void Banner::draw_plain(const char* p, const char* end) {
  const TextEncoding encoding = options_.text_encoding;
  while (p < end) {
    unsigned char b = static_cast<unsigned char>(*p);
    if (b == '\t') {
      if (fit_blank(space_width())) space_columns(space_width());
      if (fit_blank(space_width())) space_columns(space_width());
      ++p;
    } else if (b == '\n') {
      // The line end: the block is printed and the line feed follows it. Only
      // the line feed goes out raw; what follows it in the token is drawn
      // like any other text. (Writing the whole rest raw and then drawing it
      // as well would print it twice and glue it onto the next block's top
      // row.) For the scanner's lone "\n" both give the same bytes.
      end_line();
      ++p;
    } else if (b == ' ') {
      if (fit_blank(space_width())) space_columns(space_width());
      ++p;
    } else {
      // A UTF-8 or EUC-KR character that reaches here has no glyph: the
      // scanner has already turned the ones with glyphs into their keys. It is
      // never looked up byte by byte, which could draw half of it.
      const char32_t c = word_wrap() ? character_at(p, end) : 0;
      break_chance_before(c);
      bool keeps_together =
          encoding != TextEncoding::sjis && b >= 0x80 && multibyte_length(encoding, p, end) > 0;
      int k = keeps_together ? -1 : lookup_symbol(p);
      const GlyphId glyph = k < 0 ? kNoGlyph : symbol_glyph_of(k);
      if (glyph == kNoGlyph) {
        // The first character without a glyph takes the rest of the token
        // with it onto the bottom row.
        size_t n = static_cast<size_t>(end - p);
        size_t columns = plain_columns(p, end);
        fit(static_cast<long>(columns));
        put_plain_text(p, n, columns);
        return;
      }
      fit(glyph_columns(glyph) + spacing_ahead());
      draw_glyph(glyph);
      // A double-byte character was drawn as one glyph.
      p += (is_lead_byte(b) && p + 1 < end) ? 2 : 1;
      note_break_after(c);
    }
  }
}

void Banner::end_after_error() {
  if (!options_.output_enabled) return;
  block_.items.clear();
  block_.text.clear();
  block_.inks.clear();
  block_.cursor = 0;
  block_.has_content = false;
  let_go();
  // Before the first line the renderer is made here: the form's empty
  // document, as for an empty input.
  renderer().finish(out_);
}

void Banner::flush_banner() {
  if (shaper_ != nullptr && !paragraph_.empty()) set_paragraph();
  flush_block();
}

void Banner::flush_block() {
  if (block_.has_content) {
    long pad = 0;
    const long width = options_.banner_width;
    if (block_.cursor < width) {
      if (options_.align == Align::right) pad = width - block_.cursor;
      if (options_.align == Align::center) pad = (width - block_.cursor) / 2;
    }
    // Held while drawn, though no glyph was laid out since the last block
    // (a word carried over by the wrap).
    if (!classic_) held();
    // A block drawn through the dot stage (effects, vertical setting) or
    // straight by the renderer.
    auto draw = [&](Output& into) {
      if (DotStage* stage = dot_stage()) {
        DotScale scale;
        scale.across = cell_.across;
        scale.down = cell_.down;
        if (dots_are_characters_ && !block_.half && !block_.inks.empty()) {
          scale.ink_columns = block_.inks[0].columns;
        }
        stage->block(block_, scale, glyph_code_points_, renderer(), into);
      } else {
        renderer().block(block_, pad, into);
      }
    };
    // (vertically the columns of a group end as a line does, with no gap)
    if (block_.gap_rows != 1 && dots_are_characters_ && options_.setting == Setting::horizontal) {
      // The text forms end a block with one empty line: it is made as many
      // as the gap asks for. (A small buffer: a larger one would be mapped
      // and unmapped for every block.)
      std::string drawn;
      {
        Output out(&drawn, 4096);
        draw(out);
      }
      if (!drawn.empty() && drawn.back() == '\n') drawn.pop_back();
      drawn.append(static_cast<size_t>(block_.gap_rows), '\n');
      out_.write(drawn.data(), drawn.size());
    } else {
      draw(out_);
    }
    block_printed_ = true;
  }
  if (composed_) composed_->clear();
  block_.items.clear();
  block_.text.clear();
  block_.inks.clear();
  block_.cursor = 0;
  block_.has_content = false;
  break_item_ = -1;
  word_item_ = 0;
  earlier_break_item_ = -1;
  earlier_word_item_ = 0;
  break_after_ = false;
  after_opening_ = false;
  last_was_glyph_ = false;
  let_go();
}

void Banner::end_line() {
  dropping_blanks_ = false;
  block_printed_ = false;
  flush_banner();
  // Vertically the line ends its column; a group of columns ends as a line
  // does.
  if (options_.setting != Setting::horizontal) {
    end_column();
    return;
  }
  // With a line gap, the gap alone stands between two banner lines; a line
  // with nothing drawn still gives its line feed.
  if (options_.line_gap < 0 || !block_printed_) renderer().text("\n", 1, out_);
}

bool Banner::fit_blank(long width) {
  if (!word_wrap()) {
    fit(width);
    return true;
  }
  if (dropping_blanks_) return false;
  if (block_.cursor + width <= fit_limit()) return true;
  if (after_opening_) {
    // No break after an opening mark: its word moves on, and the blank with it.
    wrap(width);
    return true;
  }
  // A break between words: the blanks before it and this one are dropped,
  // and so are those right after it.
  if (break_item_ >= 0 && static_cast<size_t>(break_item_) < block_.items.size() &&
      word_item_ == block_.items.size()) {
    block_.cursor = block_.items[static_cast<size_t>(break_item_)].column;
    block_.items.resize(static_cast<size_t>(break_item_));
  }
  flush_banner();
  dropping_blanks_ = true;
  return false;
}

void Banner::wrap(long width) {
  const size_t count = block_.items.size();
  if (!word_wrap() || break_item_ <= 0 || word_item_ > count) {
    // The classic rule, and a word that began the block: a break between
    // characters.
    flush_banner();
    return;
  }
  // The word so far moves to the next block; the blanks before it are
  // dropped.
  std::vector<LayoutItem> word(block_.items.begin() + static_cast<long>(word_item_),
                               block_.items.end());
  // After a hyphen or a slash the word may begin with the gap between two
  // glyphs: it stays at the break.
  size_t gap = 0;
  while (gap < word.size() && word[gap].kind == LayoutKind::blank) ++gap;
  word.erase(word.begin(), word.begin() + static_cast<long>(gap));
  std::string text;
  for (LayoutItem& item : word) {
    if (item.kind != LayoutKind::text) continue;
    size_t offset = text.size();
    text.append(block_.text, item.text_offset, item.text_length);
    item.text_offset = offset;
  }
  const long shift = word.empty() ? block_.cursor : word.front().column;
  const long end = block_.cursor;
  std::vector<InkCell> inks = block_.inks;
  const bool last_was_syllable = block_.last_was_syllable;
  const bool last_was_glyph = last_was_glyph_;
  // A break after a hyphen or a slash may be the block's end.
  if (static_cast<size_t>(break_item_) < count) {
    block_.cursor = block_.items[static_cast<size_t>(break_item_)].column;
  }
  block_.items.resize(static_cast<size_t>(break_item_));
  flush_banner();
  if (!word.empty()) {
    begin_item();
    for (LayoutItem& item : word) item.column -= shift;
    block_.items = std::move(word);
    block_.text = std::move(text);
    block_.inks = std::move(inks);
    block_.cursor = end - shift;
    block_.last_was_syllable = last_was_syllable;
    last_was_glyph_ = last_was_glyph;
  }
  dropping_blanks_ = false;
  // A word wider than the banner breaks between its characters.
  if (block_.cursor + width > fit_limit()) flush_banner();
}

void Banner::space_columns(int count) {
  const size_t before = block_.items.size();
  blank_columns(count);
  last_was_glyph_ = false;
  break_after_ = false;
  // Blanks after an opening mark belong to its word.
  if (after_opening_) return;
  // A new run of blanks is where the block may break; a blank that joined
  // the run before it is part of the same break.
  if (block_.items.size() != before || break_item_ < 0 || word_item_ != before) {
    earlier_break_item_ = break_item_;
    earlier_word_item_ = word_item_;
    break_item_ = static_cast<long>(block_.items.size()) - 1;
  }
  word_item_ = block_.items.size();
}

bool Banner::half_height_now() const {
  return lays_out_half(options_);
}

void Banner::begin_item() {
  if (!block_.has_content) {
    renderer();
    block_.half = half_height_now();
    // Dot rows in an output row: two at half height, or the renderer's cell.
    const int down = block_.half ? 2 : cell_.down;
    const int height = typeface_->height();
    block_.row_count = down == 1 ? height : (height + down - 1) / down;
    block_.text_row = typeface_->baseline() / down;
    block_.gap_rows = options_.line_gap < 0 ? 1 : options_.line_gap;
  }
  block_.has_content = true;
}

void Banner::blank_columns(int count) {
  begin_item();
  // Blanks next to blanks make one item: a tab, a gap after a space.
  if (!block_.items.empty() && block_.items.back().kind == LayoutKind::blank) {
    block_.items.back().columns += count;
  } else {
    LayoutItem item{LayoutKind::blank};
    item.column = block_.cursor;
    item.columns = count;
    block_.items.push_back(item);
  }
  block_.cursor += count;
}

size_t Banner::plain_columns(const char* p, const char* end) {
  renderer();  // which decides whether controls are shown
  size_t columns = text_columns(options_.text_encoding, p, end);
  if (controls_shown_) columns += extra_shown_columns(options_.text_encoding, p, end);
  return columns;
}

void Banner::put_plain_text(const char* text, size_t length, size_t columns) {
  renderer();
  last_was_glyph_ = false;
  dropping_blanks_ = false;
  begin_item();
  LayoutItem item{LayoutKind::text};
  item.column = block_.cursor;
  item.columns = static_cast<long>(columns);
  item.text_offset = block_.text.size();
  if (controls_shown_) {
    // The "?"s take the columns of the controls they stand for; the caller
    // counted them with plain_columns.
    append_for_terminal(block_.text, options_.text_encoding, text, length);
  } else {
    block_.text.append(text, length);
  }
  item.text_length = block_.text.size() - item.text_offset;
  block_.items.push_back(item);
  block_.cursor += static_cast<long>(columns);
}

long Banner::glyph_columns(GlyphId glyph) {
  return columns_of_advance(advance_of(glyph));
}

long Banner::columns_of_advance(long advance) {
  bool half = block_.has_content ? block_.half_height() : half_height_now();
  renderer();
  if (!dots_are_characters_) return (advance + cell_.across - 1) / cell_.across;
  if (half) return advance;
  return advance * current_ink().columns;
}

void Banner::draw_glyph(GlyphId glyph) {
  renderer();
  const bool between = block_.has_content && last_was_glyph_;
  // Proportional spacing: one blank column between two characters, as
  // between two syllables in the classic layout.
  if (proportional() && between) blank_columns(kGapColumns);
  if (between && options_.letter_spacing != 0) letter_space();
  last_was_glyph_ = true;
  place_glyph(glyph, advance_of(glyph));
}

long Banner::spacing_ahead() {
  if (options_.letter_spacing <= 0 || !block_.has_content || !last_was_glyph_) return 0;
  return columns_of_advance(options_.letter_spacing);
}

void Banner::letter_space() {
  const int n = options_.letter_spacing;
  if (n > 0) {
    blank_columns(static_cast<int>(columns_of_advance(n)));
    return;
  }
  // Closer: the gap the layout put between the two glyphs narrows, down to
  // none; a glyph's own blank columns stay, since glyphs here never overlap.
  if (block_.items.empty() || block_.items.back().kind != LayoutKind::blank) return;
  LayoutItem& gap = block_.items.back();
  const long less = std::min(gap.columns, columns_of_advance(-n));
  gap.columns -= less;
  block_.cursor -= less;
  if (gap.columns == 0) block_.items.pop_back();
}

void Banner::place_glyph(GlyphId glyph, long advance) {
  renderer();
  dropping_blanks_ = false;
  begin_item();
  LayoutItem item{LayoutKind::glyph};
  item.glyph = glyph;
  item.column = block_.cursor;
  if (options_.setting != Setting::horizontal && drawn_code_point_ != 0) {
    glyph_code_points_[glyph] = drawn_code_point_;
    drawn_code_point_ = 0;
  }
  long columns = advance;
  if (!block_.half_height()) {
    const InkCell& ink = current_ink();
    // Nearly always the ink of the glyph before.
    if (block_.inks.empty() || ink_key_ != block_ink_key_) {
      auto found = std::find(block_.inks.begin(), block_.inks.end(), ink);
      if (found == block_.inks.end()) {
        // Past the limit the last ink is reused; the program changes the ink
        // only between lines, that is between blocks.
        if (block_.inks.size() < kMaxInks) {
          found = block_.inks.insert(block_.inks.end(), ink);
        } else {
          found = block_.inks.end() - 1;
        }
      }
      block_ink_ = static_cast<uint8_t>(found - block_.inks.begin());
      block_ink_key_ = ink_key_;
    }
    item.ink = block_ink_;
    if (dots_are_characters_) {
      columns *= ink.columns;
    } else if (cell_.across > 1) {
      columns = (columns + cell_.across - 1) / cell_.across;
    }
  }
  item.columns = columns;
  block_.items.push_back(item);
  block_.cursor += columns;
}

const InkCell& Banner::refresh_ink(uint64_t key) {
  // Under UTF-8 the ink is banner_ink, one whole character; under EUC-KR
  // banner_ink when it is one pair of bytes (two columns); otherwise, and
  // when banner_ink is not one printable character, banner_char.
  ink_key_ = key;
  InkCell ink;
  ink.bytes[0] = options_.banner_char;
  if (options_.text_encoding == TextEncoding::utf8) {
    const char* candidate = options_.banner_ink;
    int n = utf8_sequence_length(candidate, static_cast<long>(sizeof options_.banner_ink) - 1);
    if (n > 0 && candidate[n] == '\0') {
      int w = char_columns(utf8_decode(candidate, n));
      // A character of no width (a combining mark) would leave the ink
      // columns narrower than the blanks between them. Its first byte alone,
      // the banner character the classic keyword made of it, is no UTF-8:
      // then "?" stands for it.
      if (w > 0) {
        std::memcpy(ink.bytes, candidate, static_cast<size_t>(n));
        ink.length = static_cast<uint8_t>(n);
        ink.columns = static_cast<uint8_t>(w);
      } else if (static_cast<unsigned char>(ink.bytes[0]) >= 0x80) {
        ink.bytes[0] = '?';
      }
    } else if (candidate[0] != '\0' && candidate[1] == '\0' &&
               static_cast<unsigned char>(candidate[0]) < 0x80) {
      ink.bytes[0] = candidate[0];
    }
  }
  if (options_.text_encoding == TextEncoding::euc_kr && is_euc_kr_pair(options_.banner_ink) &&
      options_.banner_ink[2] == '\0') {
    std::memcpy(ink.bytes, options_.banner_ink, 2);
    ink.length = 2;
    ink.columns = 2;
  }
  if (controls_shown_ &&
      terminal_piece(options_.text_encoding, ink.bytes, ink.bytes + ink.length).control) {
    ink = InkCell{};
    ink.bytes[0] = '?';
  }
  ink_ = ink;
  return ink_;
}

BannerCanvas Banner::canvas() const {
  BannerCanvas canvas;
  canvas.cursor = block_.cursor;
  canvas.has_content = block_.has_content;
  canvas.last_was_syllable = block_.last_was_syllable;
  canvas.row_count = block_.row_count;
  if (canvas.rows.size() < static_cast<size_t>(block_.row_count)) {
    canvas.rows.resize(static_cast<size_t>(block_.row_count));
  }
  if (!block_.has_content) return canvas;
  std::string drawn;
  {
    Output out(&drawn);
    if (!classic_) held();
    make_text_renderer()->block(block_, 0, out);
  }
  size_t at = 0;
  for (int r = 0; r < block_.row_count; ++r) {
    size_t end = drawn.find('\n', at);
    canvas.rows[static_cast<size_t>(r)].bytes = drawn.substr(at, end - at);
    canvas.rows[static_cast<size_t>(r)].size = end - at;
    at = end + 1;
  }
  return canvas;
}

void Banner::trace(const char* prefix, const char* text, size_t length, const char* suffix) {
  err_.write(prefix, std::strlen(prefix));
  err_.write(text, length);
  err_.write(suffix, std::strlen(suffix));
  // The line end token completes a trace line: hand it on so that the trace
  // keeps pace with the input.
  if (std::memchr(text, '\n', length) != nullptr) err_.flush();
}

}  // namespace muntal
