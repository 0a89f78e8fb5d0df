// The one interface between the line scanner and the banner: every token the
// scanner makes is handed to emit_token. The banner implements it; tests record
// tokens with their own sink.
#pragma once

namespace muntal {

class TokenSink {
 public:
  virtual ~TokenSink() = default;
  // `text` is a NUL-terminated token, or nullptr at the end of the input.
  // `romanized`: a syllable or stand-alone letter in canonical spelling;
  // `whole_syllable`: the unit has a vowel; `banner_mode` 0: pass `text` through.
  virtual void emit_token(const char* text, int romanized, int whole_syllable, int banner_mode) = 0;
  // One NUL character of the line, which a NUL-terminated token cannot hold:
  // plain text without a glyph (banner_mode 1), or passed through (0).
  virtual void emit_nul(int banner_mode) = 0;
};

}  // namespace muntal
