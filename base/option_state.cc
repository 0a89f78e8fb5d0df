// The typed setters of the settings record.
#include "base/option_state.h"

#include <cstring>

#include "base/text.h"

namespace muntal {

bool set_banner_width(OptionState& state, int width) {
  if (width < kMinBannerWidth || width > kMaxBannerWidth) return false;
  state.banner_width = static_cast<int16_t>(width);
  return true;
}

bool set_banner_ink(OptionState& state, const char* text) {
  if (text[0] == '\0') return false;
  state.banner_char = text[0];
  // The UTF-8 ink is the whole first character when it is one, so that the
  // ink may be chosen before or after the encoding; otherwise the single byte.
  int n = utf8_sequence_length(text, static_cast<long>(std::strlen(text)));
  if (n == 0) n = 1;
  std::memcpy(state.banner_ink, text, static_cast<size_t>(n));
  state.banner_ink[n] = '\0';
  return true;
}

void set_text_encoding(OptionState& state, TextEncoding encoding) {
  state.text_encoding = encoding;
  state.encoding_chosen = 1;
}

void set_half_height(OptionState& state, bool half) {
  state.half_height = half ? 1 : 0;
}

void set_all_syllables(OptionState& state, bool all) {
  state.all_syllables = all ? 1 : 0;
}

}  // namespace muntal
