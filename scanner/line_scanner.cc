// The line scanner. One pass from left to right; the parser remembers its
// answers for the line, runs of letters are measured once, and the acronym check
// remembers where a chain of syllables ends, so a line costs time linear in its
// length however it is built.
#include "scanner/line_scanner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "banner/font.h"
#include "banner/modern_syllables.h"
#include "banner/syllable_table.h"
#include "base/text.h"
#include "scanner/text_table.h"

namespace muntal {

namespace {

constexpr char kKsPrefix[] = "<ks:";
constexpr int kKsPrefixLength = 4;
constexpr int kKsMarkerLength = 9;  // "<ks:xxxx>"
constexpr char kNul[] = "";         // one NUL character of a line, as a token's text

// Never forget the parser's line, even when the sink throws.
class LineInParser {
 public:
  LineInParser(SyllableParser& parser, const char* line) : parser_(parser) {
    parser_.begin_line(line);
  }
  ~LineInParser() { parser_.end_line(); }
  LineInParser(const LineInParser&) = delete;
  LineInParser& operator=(const LineInParser&) = delete;

 private:
  SyllableParser& parser_;
};

bool is_capital(char c) {
  return c >= 'A' && c <= 'Z';
}

}  // namespace

int run_length(const OptionState& options, const char* text) {
  int n = 0;
  while (is_boundary(options, text[n], 0, 0) == 0) ++n;
  return n;
}

int count_leading_capitals(const char* text) {
  int n = 0;
  while (is_capital(text[n])) ++n;
  return n;
}

bool stretch_moves_only_at_markers(const OptionState& options) {
  return options.ym_on_marker[0] != '\0' && options.ym_off_marker[0] != '\0';
}

bool line_keeps_stretch(const OptionState& options, const char* text, int length) {
  if (!stretch_moves_only_at_markers(options)) return false;
  size_t size = static_cast<size_t>(length);
  return std::memchr(text, options.ym_on_marker[0], size) == nullptr &&
         std::memchr(text, options.ym_off_marker[0], size) == nullptr;
}

LineScanner::LineScanner(const OptionState& options, RunState& run, TokenSink& sink, Output& err)
    : options_(options),
      run_(run),
      sink_(sink),
      parser_(options, err),
      token_buffer_(kTokenBufferSize) {}

void LineScanner::emit(TokenKind kind, const char* text, size_t length) {
  Token token;
  token.kind = kind;
  token.text = text;
  token.length = length;
  sink_.emit(token);
}

void LineScanner::emit_syllable(const char* spelling, int16_t index) {
  Token token;
  token.kind = TokenKind::syllable;
  token.text = spelling;
  // A spelling with an index of the 2350 is that entry's; the other modern
  // syllables are spelled on the fly.
  token.length = index >= 0 && index < kSyllableCount ? SyllableLengths[static_cast<size_t>(index)]
                                                      : std::strlen(spelling);
  token.index = index;
  sink_.emit(token);
}

void LineScanner::emit_letter(const char* spelling) {
  Token token;
  token.kind = TokenKind::letter;
  token.text = spelling;
  token.length = std::strlen(spelling);
  token.code = lookup_jamo_code(spelling);
  // Only the trace asks this: it marks a letter spelled like a syllable.
  token.spells_a_syllable = lookup_syllable(spelling) >= 0;
  sink_.emit(token);
}

void LineScanner::emit_symbol_key(const char* key) {
  Token token;
  token.kind = TokenKind::symbol;
  token.text = key;
  token.length = std::strlen(key);
  token.index = static_cast<int16_t>(lookup_symbol(key));
  sink_.emit(token);
}

void LineScanner::emit_copy(const char* text, int count) {
  size_t n = static_cast<size_t>(count);
  if (n + 1 > token_buffer_.size()) token_buffer_.resize(n + 1);
  char* copy = token_buffer_.data();
  // Most copies are one character: no call for them.
  if (n == 1) {
    copy[0] = text[0];
  } else {
    std::memcpy(copy, text, n);
  }
  copy[n] = '\0';
  Token token;
  token.kind = TokenKind::plain;
  token.text = copy;
  token.length = n;
  unsigned char b = static_cast<unsigned char>(copy[0]);
  if (n == 1) {
    // The banner would find the same glyph walking the text.
    if (b == ' ') {
      token.kind = TokenKind::blank;
    } else if (b == '\t') {
      token.kind = TokenKind::tab;
    } else if (b != '\n' && b != '\0' && !is_lead_byte(b)) {
      token.index = static_cast<int16_t>(lookup_symbol(copy));
      if (token.index >= 0) token.kind = TokenKind::symbol;
    }
  } else if (n == 2 && is_lead_byte(b) && options_.text_encoding == TextEncoding::sjis) {
    token.index = static_cast<int16_t>(lookup_symbol(copy));
    if (token.index >= 0) token.kind = TokenKind::symbol;
  }
  sink_.emit(token);
}

int LineScanner::scan_multibyte(int at, int remaining) {
  const char* p = line_ + at;
  unsigned char b = static_cast<unsigned char>(*p);
  if (b < 0x80) return 0;
  switch (options_.text_encoding) {
    case TextEncoding::utf8: {
      long available = std::min(remaining, line_length_ - at);
      // Conjoining jamo that make a syllable are drawn as that syllable.
      ComposedSyllable composed = compose_syllable(p, available);
      if (composed.index >= 0) {
        emit_hangul(composed.index);
        return composed.length;
      }
      int n = utf8_sequence_length(p, available);
      if (n == 0) return 0;  // a byte of its own, as any other
      emit_utf8(p, n);
      return n;
    }
    case TextEncoding::euc_kr: {
      if (remaining < 2 || line_length_ - at < 2) return 0;
      unsigned char trail = static_cast<unsigned char>(p[1]);
      auto in_pair = [](unsigned char c) { return c >= 0xA1 && c <= 0xFE; };
      if (in_pair(b) && in_pair(trail)) {
        emit_euc_kr(p);
        return 2;
      }
      // The syllables that CP949 adds to EUC-KR.
      int index = syllable_of_cp949_code(static_cast<uint16_t>(b << 8 | trail));
      if (index < 0) return 0;
      emit_hangul(index);
      return 2;
    }
    default:
      if (!is_lead_byte(b)) return 0;
      // Cut short by the end of the line, the lead byte goes alone and the
      // count still advances past the line.
      emit_copy(p, remaining >= 2 && p[1] != '\0' ? 2 : 1);
      return 2;
  }
}

// Hangul goes on exactly as its romanized spelling would, so that it is drawn
// and traced the same way; symbols as the key of their glyph, as if typed in
// Shift JIS; anything else as its own bytes.
void LineScanner::emit_utf8(const char* text, int count) {
  uint32_t cp = utf8_decode(text, count);
  int index = modern_syllable_of_code_point(cp);
  if (index >= 0) {
    emit_hangul(index);
    return;
  }
  // A compatibility letter, or a conjoining jamo that stands alone.
  int letter = letter_of_code_point(cp);
  if (letter < 0) letter = letter_of_conjoining_jamo(cp);
  if (const char* spelling = letter_spelling(letter)) {
    emit_letter(spelling);
    return;
  }
  int glyph = symbol_of_code_point(cp);
  if (glyph >= 0) {
    emit_symbol_key(SymbolKeyTable[glyph]);
    return;
  }
  emit_copy(text, count);
}

void LineScanner::emit_hangul(int index) {
  if (index < kSyllableCount) {
    emit_syllable(SyllableTable[index], static_cast<int16_t>(index));
    return;
  }
  // The others go with their spelling too, for the trace.
  const int length = spell_modern_syllable(index, hangul_spelling_);
  Token token;
  token.kind = TokenKind::syllable;
  token.text = hangul_spelling_;
  token.length = length > 0 ? static_cast<size_t>(length) : 0;
  token.index = static_cast<int16_t>(index);
  sink_.emit(token);
}

void LineScanner::emit_euc_kr(const char* text) {
  KsCode code = static_cast<KsCode>(static_cast<unsigned char>(text[0]) << 8 |
                                    static_cast<unsigned char>(text[1]));
  int index = syllable_index_of(code);
  if (index >= 0) {
    emit_syllable(SyllableTable[index], static_cast<int16_t>(index));
    return;
  }
  if (code >> 8 == 0xA4) {
    if (const char* spelling = letter_spelling(letter_index_of(code))) {
      emit_letter(spelling);
      return;
    }
  }
  int glyph = symbol_of_ks_code(code);
  if (glyph >= 0) {
    emit_symbol_key(SymbolKeyTable[glyph]);
    return;
  }
  emit_copy(text, 2);
}

namespace {

// White space as sscanf skips it in the C locale, whatever locale the process
// that draws has set (a program that loads libmuntal may have set any).
bool is_c_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

bool LineScanner::ks_marker_at(const char* text) const {
  if (text[0] != kKsPrefix[0] || std::strncmp(text, kKsPrefix, kKsPrefixLength) != 0) return false;
  // The C library's sscanf measures its whole input first, which would make a
  // line full of "<ks:" quadratic. It reads no more than the prefix, two fields
  // of at most two characters, each after any white space, and the ">"; so it
  // gets a short copy in which every run of white space is one blank, which it
  // skips the same way.
  char window[32];
  size_t used = 0;
  const char* p = text;
  while (*p != '\0' && used + 1 < sizeof window) {
    if (is_c_space(*p)) {
      while (is_c_space(*p)) ++p;
      window[used++] = ' ';
    } else {
      window[used++] = *p++;
    }
  }
  window[used] = '\0';
  unsigned int high = 0;
  unsigned int low = 0;
  return std::sscanf(window, "<ks:%02x%02x>", &high, &low) == 2;
}

bool LineScanner::marker_at(const char* text, const char* marker) const {
  // With both markers empty, each would end its stretch at once without
  // advancing, for ever; an empty marker then never matches, and the line stays
  // in the stretch it began in.
  if (marker[0] == '\0' && options_.ym_on_marker[0] == '\0' && options_.ym_off_marker[0] == '\0') {
    return false;
  }
  // Most characters differ from the marker's first: no need to measure it.
  if (marker[0] != '\0' && text[0] != marker[0]) return false;
  return std::strncmp(text, marker, std::strlen(marker)) == 0;
}

int LineScanner::run_at(int at) {
  // Every position inside a run has the run's end as its own.
  if (at < run_begin_ || at >= run_end_) {
    run_begin_ = at;
    run_end_ = at + run_length(options_, line_ + at);
  }
  return run_end_ - at;
}

const char* LineScanner::parse_at(int at, int remaining, int& consumed, int& whole_syllable) {
  // The flat parser sees the line end where the line stops; a caller that
  // counts less is left to the syllable parser.
  if (!flat_line_ || at + remaining < line_length_) {
    const char* unit = parser_.parse_syllable(line_ + at, remaining, 0, consumed, whole_syllable);
    flat_index_ = -1;
    if (unit != nullptr && whole_syllable) {
      flat_index_ = lookup_syllable(unit);
      // Beyond KS X 1001 only when asked for: the classic reading writes such
      // a syllable as its spelling.
      if (flat_index_ < 0 && options_.all_syllables != 0) {
        flat_index_ = lookup_modern_syllable(unit);
      }
    }
    return unit;
  }
  if (!flat_.parse(at, 0, flat_syllable_)) {
    consumed = 0;
    whole_syllable = 0;
    return nullptr;
  }
  consumed = flat_syllable_.consumed;
  whole_syllable = 1;
  flat_index_ = flat_.index_of(flat_syllable_);
  if (flat_index_ >= 0) return SyllableTable[flat_index_];
  if (options_.all_syllables != 0) {
    flat_index_ = modern_syllable_index(
        syllable_offset_of({flat_syllable_.initial, flat_syllable_.vowel, flat_syllable_.final}));
  }
  spell_syllable(flat_syllable_, flat_spelling_);
  return flat_spelling_;
}

bool LineScanner::acronym_reads(int at, int remaining, int run_end) {
  int consumed = 0;
  int whole_syllable = 0;
  // Every call must show in the parser trace: walk it all then.
  if (options_.debug5 != 0) {
    int r = run_end - at;
    for (int p = at; r > 0; p += consumed, r -= consumed) {
      if (parser_.parse_syllable(line_ + p, remaining, 0, consumed, whole_syllable) == nullptr) {
        return false;
      }
    }
    return r == 0;
  }
  // Otherwise the chain from a position is the same whichever check reaches it.
  if (!acronym_ready_) {
    acronym_.assign(static_cast<size_t>(line_length_) + 1, 0);
    acronym_ready_ = true;
  }
  acronym_path_.clear();
  uint8_t verdict = 2;
  for (int p = at;;) {
    if (p == run_end) {
      verdict = 1;
      break;
    }
    if (p > run_end) break;
    if (acronym_[static_cast<size_t>(p)] != 0) {
      verdict = acronym_[static_cast<size_t>(p)];
      break;
    }
    acronym_path_.push_back(p);
    if (parse_at(p, remaining, consumed, whole_syllable) == nullptr) break;
    p += consumed;
  }
  for (int p : acronym_path_) acronym_[static_cast<size_t>(p)] = verdict;
  return verdict == 1;
}

int LineScanner::scan_romanized(int at, int remaining) {
  const char* p = line_ + at;
  if (marker_at(p, options_.ym_off_marker)) {
    run_.in_romanized = 0;
    return static_cast<int>(std::strlen(options_.ym_off_marker));
  }
  int consumed = 0;
  int whole_syllable = 0;
  const char* unit = nullptr;
  // A word of two or more capitals is Hangul only if all of it reads as
  // syllables; otherwise it stays Latin.
  bool acronym = options_.capitals != 0 && is_capital(p[0]) && is_capital(p[1]);
  if (!acronym || acronym_reads(at, remaining, at + run_at(at))) {
    // Most units do not begin with the letter mark: no call to find that out.
    if (p[0] != '\0' && p[0] == options_.jamo_mark_char) {
      unit = parser_.match_marked_letter(p, consumed, whole_syllable);
    }
    if (unit == nullptr) unit = parse_at(at, remaining, consumed, whole_syllable);
  }
  if (unit != nullptr) {
    if (whole_syllable) {
      emit_syllable(unit, flat_index_);  // parse_at looked it up
    } else {
      emit_letter(unit);
    }
    // One delimiter right after a unit only separates; it is not drawn.
    if (p[consumed] != '\0' && p[consumed] == options_.delim_char) return consumed + 1;
    return consumed;
  }
  int run = run_at(at);
  if (run == 0) run = 1;  // not a letter: a single character
  emit_copy(p, run);
  return run;
}

void LineScanner::scan_line(const char* text, int length, int banner_mode) {
  if (text == nullptr) {
    sink_.emit(Token{});
    return;
  }
  if (banner_mode == 0) {
    emit(TokenKind::pass_through, text, std::strlen(text));
    emit(TokenKind::pass_through, "\n", 1);
    return;
  }
  scan_piece(text, length);
  emit(TokenKind::line_end, "\n", 1);
}

void LineScanner::scan_counted_line(const char* text, int length, int banner_mode) {
  const char* end = text + std::max(length, 0);
  const char* nul =
      static_cast<const char*>(std::memchr(text, '\0', static_cast<size_t>(end - text)));
  if (nul == nullptr) {
    scan_line(text, length, banner_mode);
    return;
  }
  // Every piece ends at a NUL, the last at the terminator.
  for (const char* p = text;;) {
    int n = static_cast<int>(nul - p);
    if (banner_mode == 0) {
      if (n > 0) emit(TokenKind::pass_through, p, static_cast<size_t>(n));
    } else {
      scan_piece(p, n);
    }
    if (nul == end) break;
    // A NUL is a character without a glyph, drawn or passed through as one.
    emit(banner_mode == 0 ? TokenKind::pass_through : TokenKind::plain, kNul, 1);
    p = nul + 1;
    nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(end - p)));
    if (nul == nullptr) nul = end;
  }
  emit(banner_mode == 0 ? TokenKind::pass_through : TokenKind::line_end, "\n", 1);
}

void LineScanner::scan_piece(const char* text, int length) {
  // The line is `length` characters or up to its NUL, whichever is shorter. A
  // count short of the NUL gets a copy that ends there, so that no spelling,
  // marker or look-ahead reaches past the counted end.
  line_length_ = static_cast<int>(std::strlen(text));
  if (length < line_length_) {
    short_line_.assign(text, static_cast<size_t>(std::max(length, 0)));
    text = short_line_.c_str();
    line_length_ = static_cast<int>(short_line_.size());
  }
  line_ = text;
  LineInParser in_parser(parser_, text);
  flat_line_ = FlatParser::covers(options_);
  if (flat_line_) flat_.begin_line(options_, text, line_length_);
  run_begin_ = run_end_ = 0;
  acronym_ready_ = false;

  // `remaining` falls below 0 when a token is cut short by the end of the line.
  // The NUL ends the line too, should the caller count past it.
  int at = 0;
  for (int remaining = length; remaining > 0 && at < line_length_;) {
    const char* p = text + at;
    int advance = scan_multibyte(at, remaining);
    if (advance != 0) {
      // One character of several bytes, kept together.
    } else if (p[0] == kKsPrefix[0] && ks_marker_at(p)) {
      emit_copy(p, std::min({kKsMarkerLength, remaining, line_length_ - at}));
      advance = kKsMarkerLength;
    } else if (run_.in_romanized != 0) {
      advance = scan_romanized(at, remaining);
    } else if (marker_at(p, options_.ym_on_marker)) {
      advance = static_cast<int>(std::strlen(options_.ym_on_marker));
      run_.in_romanized = 1;
    } else {
      emit_copy(p, 1);
      advance = 1;
    }
    at += advance;
    remaining -= advance;
  }
}

}  // namespace muntal
