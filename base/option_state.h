// The settings record shared by every layer: what the options set and the
// scanner state that outlives a line. A leaf header: it includes nothing of
// scanner/ or banner/, so that all of them can read it.
#pragma once

#include <cstdint>

namespace muntal {

// Capacity of a word parameter (a marker text): 19 characters and a NUL.
inline constexpr int kWordFieldSize = 20;

// Settings and scanner state. Flags hold 0 or 1. Fields marked "stored only"
// are set by their keyword and read by nothing in this program; the option set
// is shared with the other YM-Roman tools, so every keyword is accepted.
struct OptionState {
  // Input line counter. Wide so that it never wraps, however long the input;
  // messages still print it with their own formats.
  long line_number = 0;
  uint8_t transliterate = 1;     // ordinary lines are drawn (1) or passed through (0)
  uint8_t in_romanized = 1;      // the scanner is in a romanized stretch
  uint8_t trans_copy = 1;        // stored only
  int16_t option_line_mode = 0;  // 0 drop, 1 drop listed keywords, 2 pass all
  char delim_char = '-';
  char jamo_mark_char = '*';
  uint8_t capitals = 1;
  char ym_on_marker[kWordFieldSize] = "]";
  char ym_off_marker[kWordFieldSize] = "[";
  uint8_t archaic_letters = 0;
  uint8_t delim_changed = 0;      // stored only
  uint8_t jamo_mark_changed = 0;  // stored only
  uint8_t capitals_changed = 0;   // stored only
  uint8_t ym_on_changed = 0;      // stored only
  uint8_t ym_off_changed = 0;     // stored only
  uint8_t archaic_changed = 0;    // stored only
  uint8_t norm = 0;               // stored only
  uint8_t vvoice = 0;             // stored only
  uint8_t dosv = 0;               // stored only
  uint8_t ks_code_chosen = 0;     // stored only
  uint8_t kw = 0;
  uint8_t jh = 0;
  uint8_t ks_marker_chosen = 0;  // stored only
  uint8_t an = 0;
  uint8_t kh = 0;
  uint8_t vtrig = 0;                        // stored only
  char ks_on_marker[kWordFieldSize] = "";   // stored only
  char ks_off_marker[kWordFieldSize] = "";  // stored only
  uint8_t ks_on_changed = 0;                // stored only
  uint8_t ks_off_changed = 0;               // stored only
  uint8_t jnew = 0;                         // stored only
  uint8_t dump = 0;                         // stored only
  uint8_t quiet = 0;                        // no notes from the KS reconciliation
  uint8_t output_enabled = 1;               // 0: nothing reaches standard output
  char banner_char = '@';                   // the ink dot
  int16_t banner_width = 78;                // the fit limit: configured width less 2
  uint8_t debug1 = 0;                       // line total at the end
  uint8_t debug2 = 0;                       // token trace
  uint8_t debug3 = 0;                       // echo of word parameters
  uint8_t debug4 = 0;                       // nothing
  uint8_t debug5 = 0;                       // syllable parser trace

  // Settings beyond the classic set; the defaults keep the classic behaviour.
  uint8_t text_encoding = 0;  // kTextSjis, kTextUtf8 or kTextEucKr
  uint8_t half_height = 0;    // 1: two dot rows per output row
  // The ink as one whole UTF-8 character, drawn under kTextUtf8 (banner_char
  // is drawn otherwise): "banc" sets both from its parameter.
  char banner_ink[5] = "@";
};

// Values of OptionState::text_encoding.
inline constexpr uint8_t kTextSjis = 0;
inline constexpr uint8_t kTextUtf8 = 1;
inline constexpr uint8_t kTextEucKr = 2;

}  // namespace muntal
