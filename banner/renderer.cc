// The choice of renderer by output form.
#include "banner/renderer.h"

namespace muntal {

std::unique_ptr<Renderer> make_renderer(const OptionState& options) {
  switch (options.output_format) {
    default:
      return make_text_renderer();
  }
}

}  // namespace muntal
