// The coloured text forms' common renderer (banner/render_styled.cc): the
// banner as text rows, every ink cell in the colour of its column, the colour
// started where it changes and ended before plain text and at a row's end. A
// form of this kind says only how it writes a colour's start and end, plain
// text, and what stands before and after the banner.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "banner/output_form.h"
#include "banner/renderer.h"

namespace muntal {

struct StyledMarkup {
  // Appends what starts ink of colour `rgb` (the ink colour now set is
  // `colour`, for a form that names its colours).
  void (*start_colour)(const InkColor& colour, const Rgb& rgb, std::string& out);
  // What ends the colour in force.
  const char* stop_colour;
  // Appends what puts `colour` (--background) behind the cells, and what
  // ends it.
  void (*start_background)(const InkColor& colour, std::string& out);
  const char* stop_background;
  // Appends text (the ink too) as the form writes it.
  void (*plain)(const OptionState& options, const char* data, size_t size, std::string& out);
  // Before the first block or text, and at the end; either may be empty.
  const char* head;
  const char* tail;
};

// A renderer that writes with `markup`, which must outlive it.
std::unique_ptr<Renderer> make_styled_renderer(const OptionState& options,
                                               const StyledMarkup& markup);

}  // namespace muntal
