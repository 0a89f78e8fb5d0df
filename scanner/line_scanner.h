// The line scanner: turns one line into tokens for the banner, left to right:
// characters of several bytes (Shift JIS double-byte characters by default, or
// UTF-8 or EUC-KR characters, where Hangul becomes syllables and letters), KS
// code markers, literal stretches between the markers, and romanized stretches
// read as syllables, stand-alone letters and plain runs. Whether a romanized
// stretch is open is carried between lines in RunState::in_romanized.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "banner/token_sink.h"
#include "base/option_state.h"
#include "base/output.h"
#include "base/run_state.h"
#include "scanner/flat_parser.h"
#include "scanner/syllable_parser.h"

namespace muntal {

// Characters from `text` up to the first one that ends a run of letters (a
// non-letter or the delimiter; capitals do not end a run) or the NUL.
int run_length(const OptionState& options, const char* text);

// Number of capitals A-Z at the start of `text`.
int count_leading_capitals(const char* text);

// Whether the stretch (RunState::in_romanized) changes only where a line
// holds the first byte of a marker: false when a marker is empty, which
// matches anywhere.
bool stretch_moves_only_at_markers(const OptionState& options);

// Whether scanning the `length` characters at `text` leaves the stretch as it
// was, whichever it began in: no byte of the line could begin either marker.
// The lines after such a line begin as they would after any other.
bool line_keeps_stretch(const OptionState& options, const char* text, int length);

// Room for a plain token: a run as long as the longest line and its NUL. A longer
// token (from a caller with longer lines) makes the buffer grow.
inline constexpr int kTokenBufferSize = 8000;

class LineScanner {
 public:
  // Settings are read at every call; `run` holds the stretch carried between lines.
  LineScanner(const OptionState& options, RunState& run, TokenSink& sink, Output& err);

  // text == nullptr: end of input. Otherwise the line is `length` characters
  // or up to its NUL, whichever is shorter.
  void scan_line(const char* text, int length, int banner_mode);
  // A line of exactly `length` characters, of which any may be NUL, followed
  // by a terminating NUL at text[length]: a NUL is a character without a
  // glyph, and the text between NULs is scanned as scan_line would scan it,
  // with nothing read across a NUL.
  void scan_counted_line(const char* text, int length, int banner_mode);

 private:
  // A copy of `count` characters of the line as a token of text: a blank, a
  // tab or a symbol when it is one character that is one, else plain text.
  // The tokens of one piece of a line, without the line end.
  void scan_piece(const char* text, int length);
  void emit_copy(const char* text, int count);
  void emit(TokenKind kind, const char* text, size_t length);
  void emit_syllable(const char* spelling, int16_t index);
  void emit_letter(const char* spelling);
  // A symbol's key as the walk of the banner would draw it.
  void emit_symbol_key(const char* key);
  // The multi-byte character at `at` under the text encoding, emitted; the
  // count to advance, or 0 when there is none there.
  int scan_multibyte(int at, int remaining);
  void emit_utf8(const char* text, int count);
  // A syllable typed as Hangul: syllable index 0..11171.
  void emit_hangul(int index);
  void emit_euc_kr(const char* text);
  bool ks_marker_at(const char* text) const;
  bool marker_at(const char* text, const char* marker) const;
  // One unit, run or character of a romanized stretch at `at`; the count to advance.
  int scan_romanized(int at, int remaining);
  int run_at(int at);
  bool acronym_reads(int at, int remaining, int run_end);
  // parse_syllable(line_ + at, remaining, 0) of the syllable parser, answered
  // by the flat parser whenever it covers the call; then flat_syllable_ holds
  // the syllable. Either way flat_index_ is the syllable's index (-1: none,
  // or not in KS X 1001 without all_syllables).
  const char* parse_at(int at, int remaining, int& consumed, int& whole_syllable);

  const OptionState& options_;
  RunState& run_;
  TokenSink& sink_;
  SyllableParser parser_;
  FlatParser flat_;
  bool flat_line_ = false;  // the flat parser covers this line's settings
  JamoSyllable flat_syllable_;
  int flat_index_ = -1;
  char flat_spelling_[kSyllableBufferSize] = {};
  std::vector<char> token_buffer_;
  char hangul_spelling_[kSyllableBufferSize] = {};  // of a syllable outside KS X 1001

  // The line being scanned.
  const char* line_ = nullptr;
  int line_length_ = 0;     // up to its NUL
  std::string short_line_;  // a line counted short of its NUL, cut there
  // The last run of letters found: [run_begin_, run_end_).
  int run_begin_ = 0;
  int run_end_ = 0;
  // Per position of the line: whether the syllables from there end exactly at
  // the end of their run (0 not known yet, 1 yes, 2 no).
  std::vector<uint8_t> acronym_;
  bool acronym_ready_ = false;
  std::vector<int> acronym_path_;
};

}  // namespace muntal
