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

  // What parse_syllable(text + at, end - at, need_initial) answers, for
  // 0 <= at <= the text's length: true and the syllable, or false.
  bool parse(int at, int need_initial, JamoSyllable& syllable) {
    if (at >= end_) return parse_past_end(at, need_initial, syllable);
    if (at < filled_) fill_down_to(at);
    const size_t p = static_cast<size_t>(at);
    const uint32_t answer = answers_[p];
    if ((answer & (need_initial != 0 ? kWithInitial : kParsed)) == 0) return false;
    const uint32_t begin = begins_[p];
    const uint32_t r = begin >> kLengthShift & 7;
    syllable.initial = static_cast<int>(begin >> kInitialShift & kIdMask);
    syllable.vowel = static_cast<int>(begin >> kVowelShift & kIdMask);
    syllable.final = 0;
    syllable.consumed = static_cast<int>(r);
    if ((answer & (kTakesFinal | kTakesCluster)) != 0) {
      const uint32_t after = finals_[p + r];
      const int field = (answer & kTakesFinal) != 0 ? kFinalField : kClusterField;
      syllable.final = static_cast<int>(after >> (field + kIdBit) & kIdMask);
      syllable.consumed += static_cast<int>(after >> (field + kLengthBit) & 3);
    }
    return true;
  }

 private:
  class PositionSteps;

  // Per position, what its text alone decides, in two words. As the start of
  // a syllable (`begins_`): whether an initial, if one matches, is followed by
  // a vowel without a boundary between (kBeginOk), whether one matches, the two
  // jamo, and the typed length up to the end of the vowel.
  static constexpr uint32_t kBeginOk = 1;
  static constexpr uint32_t kBeginInitial = 2;
  static constexpr int kInitialShift = 2;
  static constexpr int kVowelShift = 7;
  static constexpr int kLengthShift = 12;
  // As the place where a vowel has ended (`finals_`): whether the character
  // there ends the syllable (kEndsHere), and one field each for the final and
  // the cluster final that match there: whether one does, whether what follows
  // it ends a syllable, its typed length and its jamo.
  static constexpr uint32_t kEndsHere = 1;
  static constexpr int kFinalField = 1;
  static constexpr int kClusterField = 10;
  static constexpr int kMatchBit = 0;
  static constexpr int kStopsBit = 1;
  static constexpr int kLengthBit = 2;
  static constexpr int kIdBit = 4;
  static constexpr uint32_t kIdMask = 31;
  // The answer at a position, one byte: parsed, parsed with an initial (a call
  // with need_initial 1 fails without one and otherwise answers as one
  // without), and which final it took, if any.
  static constexpr uint32_t kParsed = 1;
  static constexpr uint32_t kWithInitial = 2;
  static constexpr uint32_t kTakesFinal = 4;
  static constexpr uint32_t kTakesCluster = 8;
  // What a character stops: is_boundary(c, capitals, 1), the test after an
  // initial or a vowel, and is_boundary(c, capitals, 0), after a final.
  static constexpr uint8_t kStopAfterLetter = 1;
  static constexpr uint8_t kStopAfterFinal = 2;
  // The tests at a position look at most this far ahead: initial 2, vowel 3,
  // final 3, and the character after them.
  static constexpr size_t kPastEnd = 9;

  // Works out the answers from filled_ - 1 down to `at`.
  void fill_down_to(int at);
  // A call at or past the line end, which no pass covers.
  bool parse_past_end(int at, int need_initial, JamoSyllable& syllable) const;

  const unsigned char* text_ = nullptr;
  int end_ = 0;
  int filled_ = 0;  // answers are known from here to end_
  // Per position of the line, padded by kPastEnd: the answer, the two words
  // above, the initial and vowel matches there, and what its character stops.
  std::vector<uint8_t> answers_;
  std::vector<uint32_t> begins_;
  std::vector<uint32_t> finals_;
  std::vector<uint32_t> heads_;
  std::vector<uint8_t> stops_;
  // Class of every character after the first of a spelling: A-Z folded or not.
  const uint8_t* rest_class_ = nullptr;
  // What each character stops under the settings it was made for.
  uint8_t stop_of_[256] = {};
  bool stops_ready_ = false;
  int stops_capitals_ = 0;
  char stops_delim_ = 0;
};

}  // namespace muntal
