// Test support: the typed tokens the line scanner hands to the banner, built
// from their spellings with the banner's own lookups, so that tables of cases
// can say which kind of token they mean: a syllable, a letter, a symbol,
// plain text, a blank, a tab, a line end, pass-through text, the end.
#pragma once

#include <string>

#include "banner/font.h"
#include "banner/syllable_table.h"
#include "banner/token_sink.h"

namespace muntal {

namespace token_detail {
inline Token with_text(TokenKind kind, const char* text) {
  Token t;
  t.kind = kind;
  t.text = text;
  t.length = std::char_traits<char>::length(text);
  return t;
}
}  // namespace token_detail

// A whole syllable by its spelling; index -1 for a spelling outside the 2350.
inline Token syllable_token(const char* spelling) {
  Token t = token_detail::with_text(TokenKind::syllable, spelling);
  t.index = lookup_syllable(spelling);
  return t;
}

// A stand-alone letter by its spelling; code 0 for one without a glyph.
inline Token letter_token(const char* spelling) {
  Token t = token_detail::with_text(TokenKind::letter, spelling);
  t.code = lookup_jamo_code(spelling);
  t.spells_a_syllable = lookup_syllable(spelling) >= 0;
  return t;
}

// One character with a symbol glyph (its index by the symbol keys).
inline Token symbol_token(const char* text) {
  Token t = token_detail::with_text(TokenKind::symbol, text);
  t.index = static_cast<int16_t>(lookup_symbol(text));
  return t;
}

// Text walked character by character.
inline Token plain_token(const char* text) {
  return token_detail::with_text(TokenKind::plain, text);
}

inline Token blank_token() {
  return token_detail::with_text(TokenKind::blank, " ");
}
inline Token tab_token() {
  return token_detail::with_text(TokenKind::tab, "\t");
}
inline Token line_end_token() {
  return token_detail::with_text(TokenKind::line_end, "\n");
}
inline Token pass_through_token(const char* text) {
  return token_detail::with_text(TokenKind::pass_through, text);
}
inline Token end_of_input_token() {
  return Token{};
}

}  // namespace muntal
