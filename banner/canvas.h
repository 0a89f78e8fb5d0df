// The banner: receives the typed tokens of the line scanner, lays them out
// into the block under construction with the fit rule (banner/layout.h), and
// hands every finished block to the renderer of the chosen output form: when
// the next item does not fit, at a line end, before pass-through text and at
// the end of the input. All of standard output is written through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "banner/classic_typeface.h"
#include "banner/font.h"
#include "banner/layout.h"
#include "banner/renderer.h"
#include "banner/text_setting.h"
#include "banner/token_sink.h"
#include "base/option_state.h"
#include "base/output.h"
#include "typeface/typeface.h"

namespace muntal {

class ComposedTypeface;
class Shaper;
struct TextSetting;

inline constexpr int kCanvasRows = kGlyphRows;

// Terminal columns of plain text from `p` to `end`: one per byte under Shift
// JIS, where a double-byte character is two bytes and two columns; otherwise
// per character, a single byte taking one column.
size_t text_columns(TextEncoding encoding, const char* p, const char* end);

// One row of the block under construction as the text renderer draws it.
struct CanvasRow {
  std::string bytes;
  size_t size = 0;
  std::string_view text() const { return bytes; }
};

// The block under construction drawn by the text renderer: for tests, which
// look at the rows between flushes.
struct BannerCanvas {
  std::vector<CanvasRow> rows =
      std::vector<CanvasRow>(kCanvasRows);  // rows beyond row_count are empty
  long cursor = 0;
  bool has_content = false;
  bool last_was_syllable = false;
  int row_count = kCanvasRows;
};

// Receives the tokens of the scanner and writes the banner to `out`, drawn
// with `typeface` (which must outlive the banner); the token
// trace (debug2) goes to `err`. Settings are read from `options` at every call,
// since inline option lines change them part-way through the input; the output
// form is read once, when the first thing is written.
//
// The text encoding decides what plain text keeps together and how wide it is:
// under Shift JIS one column per byte; under UTF-8 a well-formed sequence is one
// character of 0, 1 or 2 columns (char_columns), and the ink is banner_ink,
// whose dots and the blanks between them take as many columns as that
// character (so a wide ink makes a glyph 24 columns, and the fit rule counts
// them); under EUC-KR a pair of bytes 0xA1-0xFE is one character of 2 columns.
// At half height a block has 6 rows of the block characters U+2580, U+2584
// and U+2588 (UTF-8 in every encoding), the ink unused.
class DotStage;

class Banner : public TokenSink {
 public:
  Banner(const OptionState& options, Output& out, Output& err,
         const Typeface& typeface = classic_typeface());

  // Draws with `typeface` from now on (it must outlive the banner); set
  // before anything is drawn. How its characters are spaced and where blocks
  // break are the options' spacing and wrap: cells and characters unless they
  // say proportional or word.
  void set_typeface(const Typeface& typeface);
  ~Banner() override;
  Banner(const Banner&) = delete;
  Banner& operator=(const Banner&) = delete;

  void emit(const Token& token) override;

  // Standard output is a terminal: every control character of drawn text and
  // of the ink is written as "?", as ls shows file names, by the rules of the
  // text's encoding (banner/terminal_text.h; the tab keeps its meaning; text
  // passed through stays as it is). The ANSI form does the same wherever it
  // goes. Set before anything is drawn.
  void set_output_terminal(bool terminal) { output_terminal_ = terminal; }
  // The threads its renderer may draw with (Renderer::set_threads). Set
  // before anything is drawn.
  void set_threads(int threads) { threads_ = threads; }

  // Writes the start of the form's document (a page's header) now, unless
  // written already: before the line workers' bytes, which hold none.
  void start_document() {
    if (options_.output_enabled) renderer().start_document(out_);
  }
  // This banner draws a part of a document's body (a line worker's drawer):
  // its renderer never writes the document's start. Set before anything is
  // drawn.
  void set_body_only() { body_only_ = true; }
  // Text set with a shaper: `banners` banners keep their runs at once, and
  // this one keeps its share of the runs one alone would keep.
  void share_runs(int banners);
  // A body_only banner's part of the body ends here (Renderer::end_part).
  void end_part() {
    if (renderer_) renderer_->end_part(out_);
  }
  // Writes a part of the body drawn by a body_only banner, where this
  // banner's body has come to (Renderer::write_part).
  void write_part(const char* data, size_t size) { renderer().write_part(data, size, out_); }

  // Ends the output after a fatal error part-way through the text: a page or
  // an image is closed with what was written before (the block under
  // construction is dropped, as in the text form). Before anything was drawn
  // it is the form's empty document, as for an empty input (nothing for the
  // text forms).
  void end_after_error();

  // Prints the block, if anything was laid out, and empties it; with a
  // shaping typeface, first sets the text gathered since the last line end.
  void flush_banner();

  // The layout primitives: each adds an item at `cursor`, moves `cursor` past
  // it and marks the block as having content.
  void blank_columns(int count);
  // `length` bytes of `text` on the bottom row, blanks above them over
  // `columns` terminal columns (by default one per byte).
  void put_plain_text(const char* text, size_t length, size_t columns);
  void put_plain_text(const char* text, size_t length) { put_plain_text(text, length, length); }
  // A glyph of the typeface.
  void draw_glyph(GlyphId glyph);
  // `glyph` at the cursor, `advance` dots wide, with no gap before it.
  void place_glyph(GlyphId glyph, long advance);
  // A glyph of the classic font, drawn with the classic typeface.
  void draw_glyph(const Glyph& glyph) { draw_glyph(glyph_number(glyph)); }

  // Terminal columns a glyph takes with the current settings: its advance,
  // times the columns of a wide ink character in the text forms.
  long glyph_columns(GlyphId glyph);
  // The same for a glyph of the classic font's size: 12, or 24 for a wide ink.
  long glyph_width() { return columns_of_advance(kGlyphColumns); }

  const BlockLayout& layout() const { return block_; }
  BannerCanvas canvas() const;

 private:
  // Flushes first when an item `width` columns wide would end past the fit
  // limit. An item wider than the limit is then drawn alone, running past it.
  void fit(long width) {
    if (block_.cursor + width > fit_limit()) wrap(width);
  }
  // The last column an item may end in. Vertically a line is one column
  // however long (the dot stage breaks it into columns): no limit.
  long fit_limit() const {
    if (options_.setting != Setting::horizontal) return kNoFitLimit;
    return options_.banner_width - kBannerFitMargin;
  }
  // Far past any column, where a long is 32 bits too (WebAssembly).
  static constexpr long kNoFitLimit = std::numeric_limits<long>::max() / 2;
  // The fit test of a blank: false when the blank is dropped, at a break
  // between words.
  bool fit_blank(long width);
  // Ends the block before an item `width` columns wide that does not fit:
  // under word wrap before the item's word, when the block holds something
  // before it.
  void wrap(long width);
  bool word_wrap() const { return options_.wrap == Wrap::word; }
  bool proportional() const { return options_.spacing == Spacing::proportional; }
  // --letter-spacing between two glyphs laid out one by one (the classic
  // font): the columns a positive spacing adds before the next glyph, which
  // its fit test counts, and the spacing itself, put between the two.
  long spacing_ahead();
  void letter_space();
  // A space or a tab's half: blank columns that end a word.
  void space_columns(int count);
  // Under word wrap the Unicode line breaking rules beside the blanks: a
  // line may also break after a hyphen or a slash, but not before a digit
  // ("10-20"); it never starts with a closing mark, even after blanks
  // ("oui !"), nor ends with an opening one ("( a"). Called before an item
  // with its first character (0: none that matters here), and after it with
  // the character it drew.
  void break_chance_before(char32_t next);
  void note_break_after(char32_t drawn);
  // The character at `p` as the glyph-by-glyph layout draws it: a symbol's
  // code point, else the input's character (0 where it cannot tell).
  char32_t character_at(const char* p, const char* end) const;
  // The columns of a space: the typeface's own, the classic 5 without one.
  int space_width() const { return space_width_; }
  // Chooses the rows of a block when its first item is laid out.
  void begin_item();
  // Columns of plain text from `p` to `end` as put_plain_text lays it out:
  // text_columns, and where controls are shown as "?" the columns those add.
  size_t plain_columns(const char* p, const char* end);
  // The plain-text walk of a token from `p` to `end`.
  void draw_plain(const char* p, const char* end);
  void draw_syllable(const Token& token);
  void draw_letter(const Token& token);
  // Draws `glyph` after the fit test, or `text` as plain text when the
  // typeface has no glyph.
  void draw_glyph_or_text(GlyphId glyph, const char* text, size_t length);
  // The typeface's glyph for a symbol 0..166, or kNoGlyph.
  GlyphId symbol_glyph_of(int symbol) const {
    if (options_.setting != Setting::horizontal) drawn_code_point_ = symbol_code_point(symbol);
    if (classic_) return glyph_number(symbol_glyph(symbol));
    return held().find(symbol_code_point(symbol));
  }
  // The dot stage (effects, vertical setting) when the settings ask for it.
  DotStage* dot_stage();
  // Vertical setting: the line ends, and its column with it.
  void end_column();
  // The typeface, held from the block's first glyph until the block is drawn
  // (Typeface::hold): one that lets its glyphs go keeps the block's.
  const Typeface& held() const {
    if (!holding_) {
      hold_token_ = typeface_->hold();
      holding_ = true;
    }
    return *typeface_;
  }
  void let_go() {
    if (!holding_) return;
    holding_ = false;
    typeface_->release(hold_token_);
  }
  long columns_of_advance(long advance);
  // A glyph's advance; the fit test and the drawing ask for the same glyph
  // one after the other, so the last answer is kept.
  int advance_of(GlyphId glyph) {
    if (classic_) return kGlyphColumns;
    if (glyph != advance_glyph_) {
      advance_glyph_ = glyph;
      advance_ = held().shape(glyph).advance;
    }
    return advance_;
  }
  bool half_height_now() const;
  void trace(const char* prefix, const char* text, size_t length, const char* suffix);
  // The ink of the current settings; the settings it depends on make its key.
  const InkCell& current_ink() {
    uint64_t key = static_cast<unsigned char>(options_.banner_char);
    if (options_.text_encoding == TextEncoding::utf8 ||
        options_.text_encoding == TextEncoding::euc_kr) {
      uint32_t raw = 0;
      std::memcpy(&raw, options_.banner_ink, sizeof raw);
      key |= uint64_t{static_cast<uint8_t>(options_.text_encoding)} << 40 | uint64_t{raw} << 8;
    }
    return key == ink_key_ ? ink_ : refresh_ink(key);
  }
  const InkCell& refresh_ink(uint64_t key);
  Renderer& renderer();

  // Setting text with a shaper (banner/text_setting.cc): a typeface that
  // has one gathers each input line's characters, and at its end sets them as
  // one paragraph: runs, shaping, bidirectional order, lines broken where
  // UAX #14 allows, each line composed into glyph slices of its own.
  void flush_block();
  // The end of an input line: the block, then the line feed.
  void end_line();
  bool block_printed_ = false;  // a flush since end_line began printed a block
  bool gathering() const { return shaper_ != nullptr && options_.output_enabled; }
  // Adds a character drawn from the fonts, its source bytes for the plain-text
  // rule when none has it; or source bytes that are always plain text.
  void gather(char32_t c, const char* text, size_t length);
  void gather_plain(const char* text, size_t length);
  void gather_token(const Token& token);
  void gather_bytes(const char* p, const char* end);
  void set_paragraph();
  int face_of(char32_t c);

  const OptionState& options_;
  const Typeface* typeface_;
  const Shaper* shaper_ = nullptr;
  std::unique_ptr<ComposedTypeface> composed_;
  std::u32string paragraph_;
  std::vector<SourceBytes> sources_;
  std::string source_text_;
  std::vector<int16_t> face_cache_;  // by code point in the BMP: 1 + face, 0 unknown
  int narrow_cell_ = -1;             // --spacing=cell: the widest ASCII advance
  std::vector<uint64_t> raster_;     // the line being composed
  std::unique_ptr<TextSetting> setting_;
  size_t max_runs_ = 0;           // runs kept in each of the two generations; 0: all one may keep
  mutable bool holding_ = false;  // held() was called and let_go() not yet
  mutable uint64_t hold_token_ = 0;
  bool classic_;  // the classic font: glyph numbers are places in GlyphFont
  int space_width_ = kBlankColumns;
  // Where the block may break under word wrap: the first of the blank items
  // that ended the last word (none: -1), and the first item after them.
  long break_item_ = -1;
  size_t word_item_ = 0;
  // The break chance before the last one, which a closing mark after the
  // last one's blanks takes back.
  long earlier_break_item_ = -1;
  size_t earlier_word_item_ = 0;
  bool break_after_ = false;          // the last item was a hyphen or a slash
  bool after_opening_ = false;        // the last item was an opening mark
  bool dropping_blanks_ = false;      // just after a break between words
  bool last_was_glyph_ = false;       // decides the gap in proportional spacing
  GlyphId advance_glyph_ = kNoGlyph;  // advance_of's last glyph and its advance
  int advance_ = 0;
  Output& out_;
  Output& err_;
  BlockLayout block_;
  std::unique_ptr<Renderer> renderer_;  // made when first needed
  bool body_only_ = false;
  InkCell ink_;
  uint64_t ink_key_ = ~uint64_t{0};  // the ink setting ink_ was made for
  // The ink of the block's last glyph: its key and its index in block_.inks.
  uint64_t block_ink_key_ = ~uint64_t{0};
  uint8_t block_ink_ = 0;
  bool dots_are_characters_ = true;  // of the renderer
  Renderer::Cell cell_;              // of the renderer
  bool output_terminal_ = false;
  int threads_ = 1;
  bool controls_shown_ = false;  // control characters drawn as "?"
  // Effects and vertical setting: the stage between the layout and the
  // renderer, made when first needed; the characters of the glyphs drawn
  // (vertical setting turns letters and not syllables), the one the next
  // glyph draws.
  std::unique_ptr<DotStage> stage_;
  std::unordered_map<GlyphId, char32_t> glyph_code_points_;
  mutable char32_t drawn_code_point_ = 0;
};

}  // namespace muntal
