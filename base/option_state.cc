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

bool is_euc_kr_pair(const char* text) {
  auto in_range = [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0xA1 && u <= 0xFE;
  };
  return in_range(text[0]) && in_range(text[1]);
}

bool set_banner_ink(OptionState& state, const char* text) {
  if (text[0] == '\0') return false;
  state.banner_char = text[0];
  // The UTF-8 ink is the whole first character when it is one, so that the
  // ink may be chosen before or after the encoding; otherwise the single byte.
  int n = utf8_sequence_length(text, static_cast<long>(std::strlen(text)));
  if (n == 0) n = is_euc_kr_pair(text) ? 2 : 1;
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
