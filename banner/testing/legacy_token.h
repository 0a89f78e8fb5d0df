// Test support: the tokens of the line scanner in the form of four values
// (text, romanized, whole syllable, banner mode), in both directions, so that
// tables of cases can be written and read in that short form.
#pragma once

#include <string>

#include "banner/font.h"
#include "banner/syllable_table.h"
#include "banner/token_sink.h"

namespace muntal {

// The typed token of a text with the four values: a romanized unit is looked
// up as a syllable (a whole syllable) or a letter; plain text is walked.
inline Token legacy_token(const char* text, int romanized, int whole_syllable, int banner_mode) {
  Token t;
  t.text = text;
  t.length = text != nullptr ? std::char_traits<char>::length(text) : 0;
  if (text == nullptr) {
    t.kind = TokenKind::end_of_input;
  } else if (banner_mode == 0) {
    t.kind = TokenKind::pass_through;
  } else if (romanized && whole_syllable) {
    t.kind = TokenKind::syllable;
    t.index = lookup_syllable(text);
  } else if (romanized) {
    t.kind = TokenKind::letter;
    t.code = lookup_jamo_code(text);
    t.spells_a_syllable = lookup_syllable(text) >= 0;
  } else {
    t.kind = TokenKind::plain;
  }
  return t;
}

struct LegacyFlags {
  int romanized = 0;
  int whole_syllable = 0;
  int banner_mode = 0;
};

// The four values a token stands for (its text is the token's own).
inline LegacyFlags legacy_flags(const Token& t) {
  switch (t.kind) {
    case TokenKind::end_of_input:
    case TokenKind::pass_through:
      return {0, 0, 0};
    case TokenKind::syllable:
      return {1, 1, 1};
    case TokenKind::letter:
      return {1, 0, 1};
    default:
      return {0, 0, 1};
  }
}

// Hands `sink` the token of the four values.
inline void emit_legacy(TokenSink& sink, const char* text, int romanized, int whole_syllable,
                        int banner_mode) {
  sink.emit(legacy_token(text, romanized, whole_syllable, banner_mode));
}

}  // namespace muntal
