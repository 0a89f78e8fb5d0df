// The syllable parser: cuts one romanized syllable, or one stand-alone letter
// after the jamo mark, off the front of a run of YM-Roman letters. Where a
// consonant could end one syllable or begin the next it looks ahead; answers are
// remembered per line, so a whole line costs time linear in its length, and the
// look-ahead runs on an explicit stack, so a long run needs no deep native stack.
#pragma once

#include <cstdint>
#include <vector>

#include "base/option_state.h"
#include "base/output.h"
#include "scanner/jamo_tables.h"

namespace muntal {

// Result of match_jamo: the row's canonical spelling (nullptr: no match) and the
// length of the spelling that matched, which may differ ("woe" yields "oe").
struct JamoMatch {
  const char* canonical;
  int length;
};

// First row of `table` with a spelling that begins `text`. Comparison as for
// match_keyword with first_only = `capitals`: with capitals on, only the first
// letter of a spelling may be written in upper case. `table` is one of the nine
// tables of scanner/jamo_tables.h, whole.
JamoMatch match_jamo(const char* text, JamoTable table, int capitals);

// 1 when `c` cannot continue a romanized syllable: not an ASCII letter (except
// '@' with `at_continues`), the delimiter, or a capital under `capitals_rule`.
int is_boundary(const OptionState& options, char c, int capitals_rule, int at_continues);

// Longest result: initial 2 + vowel 3 + final 3, archaic spellings included.
inline constexpr int kMaxSyllable = 8;
inline constexpr int kSyllableBufferSize = 20;

// The spelling tables indexed for the parser (defined with the parser).
struct JamoIndexes;
struct IndexMatch;
class JamoIndex;

class SyllableParser {
 public:
  // Settings are read at every call; `err` receives the debug5 trace.
  SyllableParser(const OptionState& options, Output& err);

  // Declares the line that the following calls work on, up to its NUL, so that
  // answers are kept between calls. Settings must not change until end_line().
  // Without a declared line every call starts afresh.
  void begin_line(const char* line);
  void end_line();

  // One syllable from `text`: the canonical initial, vowel and final, or nullptr
  // when no cut of the whole run of letters works. `remaining` counts the line's
  // characters from `text` on (0 or less: nothing follows). `need_initial` 1
  // demands an initial consonant. On success `consumed` is the number of
  // characters used and `whole_syllable` 1; the result is syllable_buffer().
  const char* parse_syllable(const char* text, int remaining, int need_initial, int& consumed,
                             int& whole_syllable);

  // The jamo mark followed by one letter's spelling: the letter's canonical
  // spelling with `consumed` = 1 + the matched length, or nullptr with `consumed`
  // 0. `whole_syllable` is always 0.
  const char* match_marked_letter(const char* text, int& consumed, int& whole_syllable);

  // The last syllable parse_syllable accepted.
  const char* syllable_buffer() const { return syllable_buffer_; }

 private:
  enum Outcome : int8_t { kUnknown = 0, kFailed, kParsed };
  struct MemoEntry {
    uint32_t generation = 0;
    Outcome outcome = kUnknown;
    int8_t consumed = 0;
    char syllable[kMaxSyllable + 1] = {};
  };
  // How a syllable would begin at a position, whatever need_initial: the
  // offset just after the vowel (-1: none can begin there) and the matches.
  // The look-ahead asks this of the position where the next call starts, so
  // it is worked out once per position.
  struct BeginEntry {
    uint32_t generation = 0;
    int after_vowel = -1;
    int consumed = 0;
    const IndexMatch* initial = nullptr;
    const IndexMatch* vowel = nullptr;
  };
  // One pending call of the look-ahead. `stage` says where it resumes once the
  // nested call it asked for has answered.
  struct Frame {
    int start;
    int need_initial;
    int stage;
    int after_vowel;   // offset just after the vowel
    int table;         // final table being tried
    int final_length;  // typed length of that table's match
    const char* final_canonical;
    int final_canonical_length;
    int consumed;
    int work_length;
    char work[kSyllableBufferSize];
  };
  // What run_frame asks for next, packed in one integer so that it comes back
  // in a register: kStepFailed or kStepParsed when the frame has its answer,
  // otherwise the nested call it needs, as 2 * start + need_initial.
  using Step = int;
  static constexpr Step kStepFailed = -2;
  static constexpr Step kStepParsed = -1;

  void prepare(const char* text, int remaining);
  void forget_answers();
  // Writes the trace (when on) and looks the call up; true when remembered.
  bool enter(int start, int need_initial);
  Step run_frame(Frame& frame, bool nested_parsed);
  // The start of a syllable at `start`: the initial (if any) and the vowel
  // appended to `work` and their typed lengths added to `consumed`; the offset
  // just after the vowel, or -1 when no syllable can begin there.
  int begin_at(int start, int need_initial, char* work, int& work_length, int& consumed) const;
  // What a call at `start` would answer, as far as is known without a
  // search: 1 parsed, 0 failed, -1 not known.
  int nested_verdict(int start, int need_initial) const;
  // Answers the call at `start` into its memo entry when one step of look-ahead
  // settles it; false when the search must.
  bool quick_parse(int start, int need_initial);
  void start_frame(int start, int need_initial);
  const BeginEntry& begin_entry(int start) const;
  MemoEntry& memo(int start, int need_initial) {
    return memo_[2 * static_cast<size_t>(start) + static_cast<size_t>(need_initial)];
  }
  const MemoEntry& memo(int start, int need_initial) const {
    return memo_[2 * static_cast<size_t>(start) + static_cast<size_t>(need_initial)];
  }
  // The `index`-th final table in the order they are consulted; nullptr past the last.
  const JamoIndex* final_table(int index) const;

  const OptionState& options_;
  Output& err_;
  const JamoIndexes& indexes_;
  char syllable_buffer_[kSyllableBufferSize] = {};

  // The text the memo describes: `base_` up to its NUL at `length_`, with every
  // call seeing the line end at offset `end_` (which may lie before `length_`
  // when a caller counts fewer characters than the text holds).
  const char* base_ = nullptr;
  int length_ = 0;
  int end_ = 0;
  // The line declared by begin_line().
  bool line_declared_ = false;
  const char* line_base_ = nullptr;
  int line_length_ = 0;
  uint32_t generation_ = 0;
  std::vector<MemoEntry> memo_;
  mutable std::vector<BeginEntry> begins_;
  std::vector<Frame> stack_;  // frames 0 .. depth_ - 1 are pending
  size_t depth_ = 0;
};

}  // namespace muntal
