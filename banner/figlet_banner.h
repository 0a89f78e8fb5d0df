// The banner of a FIGlet font: receives the scanner's tokens as characters,
// sets them line by line as figlet does (banner/figlet_layout.h), the
// characters the FIGlet font lacks from a fallback typeface on the same
// baseline, and writes each finished line: the text form writes the
// sub-characters themselves (figlet's bytes, hardblanks as blanks); every
// other form gets the line as a block of dots, each sub-character that is
// not blank a dot.
#pragma once

#include <memory>
#include <vector>

#include "banner/figlet_layout.h"
#include "banner/renderer.h"
#include "banner/token_sink.h"
#include "base/option_state.h"
#include "base/output.h"
#include "typeface/figlet_font.h"
#include "typeface/typeface.h"

namespace muntal {

// How a FIGlet font is set: figlet's smush mode, direction and paragraph
// mode (-p: lines are joined until an empty line or one that begins with a
// blank).
struct FigletBannerSettings {
  int smush_mode = 0;
  bool right_to_left = false;
  bool paragraph = false;
  bool break_at_blanks = true;  // --wrap=word (the default); char breaks anywhere
  // The last line of the text has no line end for paragraph mode to turn
  // into a blank (figlet's words on the command line end without one).
  bool last_line_unended = false;
};

class DotStage;

class FigletBanner final : public TokenSink {
 public:
  // `font` and `fallback` must outlive the banner; `options` is read for
  // the width, the alignment, the ink, the form and the text encoding.
  FigletBanner(const OptionState& options, Output& out, const FigletTypeface& font,
               const Typeface& fallback, const FigletBannerSettings& settings);
  ~FigletBanner() override;

  void emit(const Token& token) override;

 private:
  void put(char32_t c);
  void put_text(const char* p, size_t length);
  void glyph_of(char32_t c, FigletSetterGlyph& glyph) const;
  void write_line(const std::vector<std::u32string>& rows, int baseline_row);
  void write_text_line(const std::vector<std::u32string>& rows);
  void write_dot_line(const std::vector<std::u32string>& rows, int baseline_row);
  Renderer& renderer();

  const OptionState& options_;
  Output& out_;
  const FigletTypeface& font_;
  const Typeface& fallback_;
  FigletBannerSettings settings_;
  char32_t ink_ = '@';
  std::unique_ptr<FigletSetter> setter_;  // made at the first character
  std::unique_ptr<Renderer> renderer_;    // the dot forms'
  std::unique_ptr<DotStage> stage_;       // the dot forms' effects, when given
  bool paragraph_newline_ = false;        // -p: a line end waits for the next character
  bool last_was_line_end_ = false;
};

}  // namespace muntal
