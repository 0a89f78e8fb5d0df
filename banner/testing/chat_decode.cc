// Chat form decoding for tests.
#include "banner/testing/chat_decode.h"

namespace muntal {

namespace {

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
    if (fore > 0 && at + 1 < irc.size() && irc[at] == ',' && digits_at(irc, at + 1) > 0) {
      at += 1 + digits_at(irc, at + 1);
    }
    i = at - 1;
  }
  return text;
}

std::string bbcode_to_text(std::string_view bbcode) {
  constexpr std::string_view kOpen = "[color=#";
  constexpr std::string_view kClose = "[/color]";
  std::string text;
  for (size_t i = 0; i < bbcode.size(); ++i) {
    if (bbcode.substr(i, kClose.size()) == kClose) {
      i += kClose.size() - 1;
      continue;
    }
    if (bbcode.substr(i, kOpen.size()) == kOpen && i + kOpen.size() + 7 <= bbcode.size()) {
      bool hex = bbcode[i + kOpen.size() + 6] == ']';
      for (size_t k = 0; k < 6; ++k) hex = hex && is_hex(bbcode[i + kOpen.size() + k]);
      if (hex) {
        i += kOpen.size() + 6;
        continue;
      }
    }
    text += bbcode[i];
  }
  return text;
}

}  // namespace muntal
