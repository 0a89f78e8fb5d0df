// The renderers: each turns a finished block (banner/layout.h) and the text
// between blocks into the bytes of one output form. The forms, with their
// renderers, are the rows of OutputFormTable (banner/output_form.h).
#pragma once

#include <cstddef>
#include <memory>

#include "banner/layout.h"
#include "base/option_state.h"
#include "base/output.h"

namespace muntal {

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Whether a dot is drawn as an ink character in a text column, so that a
  // wide ink widens the glyphs (the text forms), or as a dot of its own (SVG).
  virtual bool dots_are_characters() const { return true; }
  // Writes a finished block, `pad` columns in from the left edge.
  virtual void block(const BlockLayout& block, long pad, Output& out) = 0;
  // Writes text between blocks: the line feed of a line end, pass-through text.
  virtual void text(const char* data, size_t size, Output& out) = 0;
  // Ends the output at the end of the input.
  virtual void finish(Output&) {}
};

// The renderer of the output form chosen in `options`, which it reads for the
// colour, the width and the text encoding as it writes.
std::unique_ptr<Renderer> make_renderer(const OptionState& options);

// The factories of the forms' table. The classic form: text rows, at full or
// half height as each block was laid out.
std::unique_ptr<Renderer> make_text_renderer();
std::unique_ptr<Renderer> make_text_renderer(const OptionState& options);
std::unique_ptr<Renderer> make_ansi_renderer(const OptionState& options);
std::unique_ptr<Renderer> make_html_renderer(const OptionState& options);
std::unique_ptr<Renderer> make_svg_renderer(const OptionState& options);

}  // namespace muntal
