// Text helpers shared by the option keywords, the parser and the scanner.
#include "base/text.h"

#include <cstring>

namespace muntal {

const char* skip_blanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return *text == '\0' ? nullptr : text;
}

// Only a blank, a tab or NUL ends the word, so a line feed counts as part of it.
int word_length(const char* text) {
  int n = 0;
  while (text[n] != '\0' && text[n] != ' ' && text[n] != '\t') ++n;
  return n;
}

int16_t match_keyword(const char* keyword, const char* text, int first_only) {
  // Keywords are at most 19 characters; a longer one could never be copied
  // into the 20-byte scratch field, so it never matches.
  size_t n = std::strlen(keyword);
  // An empty keyword gives 0, the same as a mismatch. The upper bound also keeps n well within the
  // int16_t result.
  if (n == 0 || n >= 20) return 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\0') return 0;  // the text ends first: the copy is shorter
    // With first_only 1 just position 0 folds: "CApon" gives 'c', then an unfolded 'A' that
    // differs from the 'a' of "capon", so the result is 0.
    if ((i == 0 || first_only == 0) && c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c != static_cast<unsigned char>(keyword[i])) return 0;
  }
  return static_cast<int16_t>(n);
}

int utf8_sequence_length(const char* text, long available) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  // The size test comes first so that p[0] is not read when nothing is available. Bytes 0x80-0xBF
  // only continue a sequence, and 0xC0 or 0xC1 could begin nothing but overlong ASCII.
  if (available < 2 || p[0] < 0xC2 || p[0] > 0xF4) return 0;
  int length = p[0] < 0xE0 ? 2 : p[0] < 0xF0 ? 3 : 4;
  if (available < length) return 0;
  // The second byte's range rules out overlong forms, surrogates and values
  // past U+10FFFF (RFC 3629's table).
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // Second bytes just outside the narrowed ranges: E0 9F would stay below U+0800, ED A0 begins
  // U+D800, F0 8F would stay below U+10000, and F4 90 begins U+110000.
  if (p[0] == 0xE0) low = 0xA0;
  if (p[0] == 0xED) high = 0x9F;
  if (p[0] == 0xF0) low = 0x90;
  if (p[0] == 0xF4) high = 0x8F;
  if (p[1] < low || p[1] > high) return 0;
  for (int i = 2; i < length; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return length;
}

uint32_t utf8_decode(const char* text, int length) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  static constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  // The length indexes the mask table, so it must be 2 to 4. For C3 A9, 0xC3 & 0x1F is 3, and 3 <<
  // 6 | 0x29 gives 0xE9.
  uint32_t code = p[0] & kLeadMask[length];
  for (int i = 1; i < length; ++i) code = (code << 6) | (p[i] & 0x3Fu);
  return code;
}

void put_utf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // The shifts bind tighter than & and |. U+20AC gives 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, that
    // is E2 82 AC. Surrogates are not refused here, though utf8_sequence_length rejects the bytes
    // they give.
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string escape_controls(const char* text) {
  std::string escaped;
  for (const char* p = text; *p != '\0'; ++p) {
    // Unsigned, because where char is signed a byte from 0x80 up would be negative and pass for
    // one below 0x20.
    unsigned char c = static_cast<unsigned char>(*p);
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      escaped += '\\';
      // The digits take 2, 3 and 3 bits: ESC, 0x1B, gives 0, 3, 3.
      escaped += static_cast<char>('0' + (c >> 6));
      escaped += static_cast<char>('0' + ((c >> 3) & 7));
      escaped += static_cast<char>('0' + (c & 7));
    } else {
      escaped += static_cast<char>(c);
    }
  }
  return escaped;
}

bool is_bidi_control(uint32_t code) {
  return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

size_t terminal_control_length(const char* text, long available) {
  if (available <= 0) return 0;
  const auto b = static_cast<unsigned char>(text[0]);
  // A raw 0x80-0x9F counts as a control on its own, so a caller must step over whole sequences:
  // started inside ED 95 9C, this would report 0x95.
  if ((b < 0x20 && b != '\t') || b == 0x7F || (b >= 0x80 && b <= 0x9F)) return 1;
  const int n = utf8_sequence_length(text, available);
  if (n == 0) return 0;
  const uint32_t code = utf8_decode(text, n);
  return (code >= 0x80 && code <= 0x9F) || is_bidi_control(code) ? static_cast<size_t>(n) : 0;
}

std::string escape_terminal_controls(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    size_t n = terminal_control_length(p, end - p);
    if (n == 0) {
      // A well-formed sequence is copied whole, so that none of its bytes is
      // taken for a control of its own.
      int sequence = utf8_sequence_length(p, end - p);
      // The step is at least 1, so the loop ends. In a truncated E2 80 the E2 is copied alone, and
      // the 80 is then escaped on the next turn.
      n = sequence > 0 ? static_cast<size_t>(sequence) : 1;
      escaped.append(p, n);
    } else {
      for (size_t k = 0; k < n; ++k) {
        const auto c = static_cast<unsigned char>(p[k]);
        escaped += '\\';
        escaped += static_cast<char>('0' + (c >> 6));
        escaped += static_cast<char>('0' + ((c >> 3) & 7));
        escaped += static_cast<char>('0' + (c & 7));
      }
    }
    p += n;
  }
  return escaped;
}

}  // namespace muntal
