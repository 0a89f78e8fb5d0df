// Text helpers shared by the option keywords, the parser and the scanner.
#include "driver/text.h"

#include <cstring>

namespace muntal {

const char* skip_blanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return *text == '\0' ? nullptr : text;
}

int word_length(const char* text) {
  int n = 0;
  while (text[n] != '\0' && text[n] != ' ' && text[n] != '\t') ++n;
  return n;
}

int16_t match_keyword(const char* keyword, const char* text, int first_only) {
  // Keywords are at most 19 characters; a longer one could never be copied
  // into the 20-byte scratch field, so it never matches.
  size_t n = std::strlen(keyword);
  if (n == 0 || n >= 20) return 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\0') return 0;  // the text ends first: the copy is shorter
    if ((i == 0 || first_only == 0) && c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c != static_cast<unsigned char>(keyword[i])) return 0;
  }
  return static_cast<int16_t>(n);
}

}  // namespace muntal
