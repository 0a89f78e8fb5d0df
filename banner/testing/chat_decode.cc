// Chat form decoding for tests.
#include "banner/testing/chat_decode.h"

namespace muntal {

namespace {

// Strips IRC and BBCode colour markup in one forward pass each, copying whatever is not recognised
// as markup. On a match the index is left on the last byte of the markup, because the loop's own
// increment then steps past it.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The length of up to two digits at `at`.
size_t digits_at(std::string_view s, size_t at) {
  size_t n = 0;
  while (n < 2 && at + n < s.size() && is_digit(s[at + n])) ++n;
  return n;
}

bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string irc_to_text(std::string_view irc) {
  std::string text;
  for (size_t i = 0; i < irc.size(); ++i) {
    if (irc[i] == '\x0f') continue;
    if (irc[i] != '\x03') {
      text += irc[i];
      continue;
    }
    // ^C, a foreground of one or two digits, a comma and a background.
    size_t at = i + 1;
    const size_t fore = digits_at(irc, at);
    at += fore;
    // The comma belongs to the code only between two numbers: after ^C, "4,x" leaves ",x", and
    // "04,123" leaves "3".
    if (fore > 0 && at + 1 < irc.size() && irc[at] == ',' && digits_at(irc, at + 1) > 0) {
      at += 1 + digits_at(irc, at + 1);
    }
    i = at - 1;
  }
  return text;
}

std::string bbcode_to_text(std::string_view bbcode) {
  std::string text;
  for (size_t i = 0; i < bbcode.size(); ++i) {
    bool tag = false;
    for (std::string_view close : {"[/color]", "[/bgcolor]"}) {
      if (!tag && bbcode.substr(i, close.size()) == close) {
        i += close.size() - 1;
        tag = true;
      }
    }
    for (std::string_view open : {"[color=#", "[bgcolor=#"}) {
      // The 7 covers six hex digits and the bracket, so the indexing below stays inside the input.
      if (tag || bbcode.substr(i, open.size()) != open || i + open.size() + 7 > bbcode.size()) {
        continue;
      }
      bool hex = bbcode[i + open.size() + 6] == ']';
      for (size_t k = 0; k < 6; ++k) hex = hex && is_hex(bbcode[i + open.size() + k]);
      if (hex) {
        i += open.size() + 6;
        tag = true;
      }
    }
    // A malformed tag loses nothing: its "[" is copied here and the rest follows as text.
    if (!tag) text += bbcode[i];
  }
  return text;
}

}  // namespace muntal
