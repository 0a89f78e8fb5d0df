// The choice of renderer by output form, from the forms' table.
#include "banner/renderer.h"

#include "banner/output_form.h"

namespace muntal {

std::unique_ptr<Renderer> make_renderer(const OptionState& options) {
  return output_form(options.output_format).make_renderer(options);
}

}  // namespace muntal
