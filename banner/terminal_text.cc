// The terminal's view of drawn text, by encoding.
#include "banner/terminal_text.h"

#include "base/text.h"

namespace muntal {

namespace {

// Sorts drawn text into characters and replaces those a terminal would act on. terminal_piece
// makes the decision for one character; append_for_terminal and escape_introducer_length follow
// it, while extra_shown_columns walks UTF-8 by itself. Nothing is kept between calls, but
// terminal_piece and escape_introducer_length read the byte at p at once, so p must be before end.
bool c0_or_del(unsigned char b) {
  return (b < 0x20 && b != '\t') || b == 0x7F;
}

bool c1_byte(unsigned char b) {
  return b >= 0x80 && b <= 0x9F;
}

bool shift_jis_trail(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

}  // namespace

TerminalPiece terminal_piece(TextEncoding encoding, const char* p, const char* end) {
  const auto b = static_cast<unsigned char>(*p);
  if (c0_or_del(b)) return {1, true};
  if (b < 0x80) return {1, false};
  switch (encoding) {
    case TextEncoding::utf8: {
      const int n = utf8_sequence_length(p, end - p);
      // Only one byte is given up, so reading resumes at the very next one: a truncated E2 80
      // makes two pieces.
      if (n == 0) return {1, true};
      const uint32_t code = utf8_decode(p, n);
      return {static_cast<size_t>(n), (code >= 0x80 && code <= 0x9F) || is_bidi_control(code)};
    }
    case TextEncoding::euc_kr: {
      auto in_pair_range = [](unsigned char u) { return u >= 0xA1 && u <= 0xFE; };
      // The length test must precede p[1]. In C7 9B the pair fails, C7 passes alone and 9B is
      // judged by the next call.
      if (in_pair_range(b) && end - p >= 2 && in_pair_range(static_cast<unsigned char>(p[1]))) {
        return {2, false};
      }
      return {1, c1_byte(b)};
    }
    case TextEncoding::sjis:
      // In 9B 1B the second byte is no trail, so 9B stands alone and ESC is still examined.
      if (is_lead_byte(b) && end - p >= 2 && shift_jis_trail(static_cast<unsigned char>(p[1]))) {
        return {2, false};
      }
      return {1, c1_byte(b)};
  }
  return {1, false};
}

void append_for_terminal(std::string& out, TextEncoding encoding, const char* text, size_t length) {
  const char* end = text + length;
  const char* run = text;
  for (const char* p = text; p < end;) {
    const TerminalPiece piece = terminal_piece(encoding, p, end);
    if (!piece.control) {
      p += piece.bytes;
      continue;
    }
    out.append(run, static_cast<size_t>(p - run));
    // C2 9B under UTF-8 gives one "?", not two.
    out.append(encoding == TextEncoding::utf8 ? 1 : piece.bytes, '?');
    p += piece.bytes;
    run = p;
  }
  out.append(run, static_cast<size_t>(end - run));
}

size_t extra_shown_columns(TextEncoding encoding, const char* p, const char* end) {
  if (encoding != TextEncoding::utf8) return 0;
  size_t extra = 0;
  while (p < end) {
    const int n = utf8_sequence_length(p, end - p);
    if (n == 0) {
      ++p;
      continue;
    }
    if (is_bidi_control(utf8_decode(p, n))) ++extra;
    p += n;
  }
  return extra;
}

size_t escape_introducer_length(TextEncoding encoding, const char* p, const char* end) {
  const auto b = static_cast<unsigned char>(*p);
  if (b == 0x1B) return 1;
  if (b < 0x80) return 0;
  const TerminalPiece piece = terminal_piece(encoding, p, end);
  if (!piece.control) return 0;
  if (encoding != TextEncoding::utf8) return c1_byte(b) ? 1 : 0;
  // Under UTF-8: a C1 character, or a stray byte 0x80-0x9F.
  if (piece.bytes == 2 && b == 0xC2) return 2;
  // A stray E2 or a bidirectional character is a control to terminal_piece but yields 0 here.
  return piece.bytes == 1 && c1_byte(b) ? 1 : 0;
}

}  // namespace muntal
