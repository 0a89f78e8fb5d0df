// The choice of renderer by output form.
#include "banner/renderer.h"

namespace muntal {

bool lines_drawn_apart(OutputFormat format) {
  switch (format) {
    case OutputFormat::text:
    case OutputFormat::half:
    case OutputFormat::ansi:
      return true;
    case OutputFormat::html:  // a page's head and foot
    case OutputFormat::svg:   // an image's size, known at the end
      return false;
  }
  return false;
}

std::unique_ptr<Renderer> make_renderer(const OptionState& options) {
  switch (options.output_format) {
    case OutputFormat::ansi:
      return make_ansi_renderer(options);
    case OutputFormat::html:
      return make_html_renderer(options);
    case OutputFormat::svg:
      return make_svg_renderer(options);
    case OutputFormat::text:
    case OutputFormat::half:
      break;
  }
  // Half height is chosen per block when it is laid out; the text renderer
  // draws both.
  return make_text_renderer();
}

}  // namespace muntal
