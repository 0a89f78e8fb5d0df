// The choice of renderer by output form, from the forms' table.
#include "banner/renderer.h"

#include "banner/output_form.h"

namespace muntal {

std::unique_ptr<Renderer> make_renderer(const OptionState& options) {
  return output_form(options.output_format).make_renderer(options);
}

std::unique_ptr<Renderer> make_text_renderer(const OptionState&) {
  // Half height is chosen per block when it is laid out; the text renderer
  // draws both.
  return make_text_renderer();
}

}  // namespace muntal
