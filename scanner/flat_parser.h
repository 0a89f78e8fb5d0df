// The flat syllable parser: the answers of parse_syllable for every position of
// one line, worked out from the line's end towards its start, each from the few
// answers to its right, with the spellings matched through small tables indexed
// by character. It covers modern Hangul without the parser trace; the syllable
// parser answers for everything else and is the flat one's oracle in the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/option_state.h"

namespace muntal {

// A syllable as the flat parser reads it: its jamo numbered as the Unicode
// Hangul syllables number them (kSyllableInitials and its kin), so that it is
// the character U+AC00 + (initial * 21 + vowel) * 28 + final.
struct JamoSyllable {
  int initial = 0;   // 0..18; kSilentInitial when the syllable begins with its vowel
  int vowel = 0;     // 0..20
  int final = 0;     // 0..27; 0 when it has none
  int consumed = 0;  // characters of the text it took, as typed
};

// The canonical spelling of `syllable` (initial, vowel and final one after the
// other), NUL-terminated in `out`, which has room for kMaxSyllable + 1 bytes;
// its length.
int spell_syllable(const JamoSyllable& syllable, char* out);

// Index 0..2349 of `syllable` among the KS X 1001 syllables, or -1.
int syllable_index(const JamoSyllable& syllable);

class FlatParser {
 public:
  // Whether the flat parser answers as parse_syllable does under these
  // settings: everything but archaic letters and the debug5 trace.
  static bool covers(const OptionState& options);

  // Declares the line the following calls work on: `text` up to its NUL, with
  // every call seeing the line end at offset `end` (0 <= end <= the text's
  // length), as parse_syllable(text + at, end - at, ...) sees it. Reads the
  // capitals rule and the delimiter now; the text must stay until the next line.
  void begin_line(const OptionState& options, const char* text, int end);

  // syllable_index of a syllable this parser gave, after begin_line.
  int index_of(const JamoSyllable& syllable) const;

  // What parse_syllable(text + at, end - at, need_initial) answers, for
  // 0 <= at <= the text's length: true and the syllable, or false.
  bool parse(int at, int need_initial, JamoSyllable& syllable) {
    if (at >= end_) return parse_past_end(at, need_initial, syllable);
    uint32_t cell = cells_[static_cast<size_t>(at)];
    if ((cell & kKnown) == 0) cell = answer(at, 0);
    if ((cell & kParsed) == 0 || (need_initial != 0 && (cell & kHasInitial) == 0)) return false;
    syllable.initial = static_cast<int>(cell >> kInitialShift & kIdMask);
    syllable.vowel = static_cast<int>(cell >> kVowelShift & kIdMask);
    syllable.final = static_cast<int>(cell >> kFinalShift & kIdMask);
    syllable.consumed = static_cast<int>((cell & ~kKnown) >> kConsumedShift);
    return true;
  }

 private:
  // The answer at one position, packed: parsed or not, whether an initial was
  // matched (a call with need_initial 1 fails without one and otherwise answers
  // as one without), the three jamo and the characters consumed; and whether
  // it has been worked out yet for this line.
  static constexpr uint32_t kParsed = 1;
  static constexpr uint32_t kHasInitial = 2;
  static constexpr int kInitialShift = 2;
  static constexpr int kVowelShift = 7;
  static constexpr int kFinalShift = 12;
  static constexpr int kConsumedShift = 17;
  static constexpr uint32_t kIdMask = 31;
  static constexpr uint32_t kKnown = uint32_t{1} << 31;
  // Deeper than this, a chain of answers waiting on the ones to their right
  // is worked out from the end of its run of letters instead.
  static constexpr int kMaxDepth = 32;

  // The answer at `at` (< end_), worked out and kept; `depth` answers wait on it.
  uint32_t answer(int at, int depth);
  // The answer at `at`, known or worked out now.
  uint32_t answer_at(int at, int depth) {
    uint32_t cell = cells_[static_cast<size_t>(at)];
    return (cell & kKnown) != 0 ? cell : answer(at, depth);
  }
  // Works out every answer from the end of the run of letters holding `at`
  // down to `at`, each from answers already known to its right.
  void fill_run(int at);
  // A call at or past the line end, which no pass covers.
  bool parse_past_end(int at, int need_initial, JamoSyllable& syllable) const;

  struct Tables;  // the spelling tables and the syllable indexes
  friend int syllable_index(const JamoSyllable& syllable);

  const Tables* tables_ = nullptr;
  const unsigned char* text_ = nullptr;
  int end_ = 0;
  std::vector<uint32_t> cells_;
  // Class of every character after the first of a spelling: A-Z folded or not.
  const uint8_t* rest_class_ = nullptr;
  // is_boundary(c, capitals, 1), the test after an initial or a vowel, and
  // is_boundary(c, capitals, 0), the test after a final, for every c under the
  // settings they were made for.
  uint8_t boundary_at_continues_[256] = {};
  uint8_t boundary_[256] = {};
  bool boundaries_ready_ = false;
  int boundaries_capitals_ = 0;
  char boundaries_delim_ = 0;
};

}  // namespace muntal
