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
  // The dots one output character shows, across and down: 1 by 1 in the text
  // forms (half height is the layout's), more in the compact forms, where the
  // layout counts a glyph's columns in these cells.
  struct Cell {
    int across = 1;
    int down = 1;
  };
  virtual Cell cell() const { return {}; }
  // Writes a finished block, `pad` columns in from the left edge.
  virtual void block(const BlockLayout& block, long pad, Output& out) = 0;
  // Writes text between blocks: the line feed of a line end, pass-through text.
  virtual void text(const char* data, size_t size, Output& out) = 0;
  // Ends the output at the end of the input.
  virtual void finish(Output&) {}
  // Writes what a document has before its first block or text (a page's
  // header), unless written already; a form without one writes nothing.
  virtual void start_document(Output&) {}
  // The document's start is written by another renderer: this one draws a
  // part of its body (the line workers' drawers), so it never writes it.
  virtual void body_only() {}
  // Ends a part of the body drawn by such a renderer (a line worker's batch):
  // what the part's bytes must carry for write_part, and the next part is
  // drawn as if from the top of the body again.
  virtual void end_part(Output&) {}
  // The threads that a form may draw with beside the caller's, at the end of
  // a long input (the SVG form's kept body); 1 draws on the caller's alone.
  virtual void set_threads(int) {}
  // Writes a part of the body drawn by a body_only renderer and ended with
  // end_part, where the body has come to: by default its bytes as they are.
  virtual void write_part(const char* data, size_t size, Output& out) {
    out.write_large(data, size);
  }
};

// The renderer of the output form chosen in `options`, which it reads for the
// colour, the width and the text encoding as it writes.
std::unique_ptr<Renderer> make_renderer(const OptionState& options);

// The classic form: text rows, at full or half height as each block was laid
// out. The other forms' renderers are made through the forms' table
// (banner/output_form.h).
std::unique_ptr<Renderer> make_text_renderer();

}  // namespace muntal
