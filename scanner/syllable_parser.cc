// The syllable parser. parse_syllable is a depth-first search over the cuts of a
// run of letters: after the vowel it first tries to end the syllable (when the
// rest begins a syllable of its own), then each final table in turn (when what
// follows the final begins a syllable with an initial). The search runs on an
// explicit stack of frames, and the answer for every (position, need_initial)
// of a line is kept, so each of them is worked out once per line.
#include "scanner/syllable_parser.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "driver/text.h"

namespace muntal {

namespace {

// The spellings of one table grouped by first character, each group in the
// table's walk order. A spelling can only match a text that begins with its first
// character (match_keyword folds the text's first character, and spellings hold
// no capitals), so the first match in the group is the first match of the walk.
class JamoIndex {
 public:
  explicit JamoIndex(JamoTable table) : table_(table) {
    for (int c = 0; c < 256; ++c) {
      group_[c] = static_cast<uint16_t>(candidates_.size());
      for (const JamoEntry& row : table) {
        const char* spellings[] = {row.canonical, row.alternates[0], row.alternates[1],
                                   row.alternates[2]};
        for (const char* spelling : spellings) {
          if (spelling != nullptr && static_cast<unsigned char>(spelling[0]) == c) {
            candidates_.push_back({row.canonical, spelling});
          }
        }
      }
    }
    group_[256] = static_cast<uint16_t>(candidates_.size());
  }

  bool indexes(JamoTable table) const {
    return table.data() == table_.data() && table.size() == table_.size();
  }

  JamoMatch match(const char* text, int capitals) const {
    unsigned char first = static_cast<unsigned char>(text[0]);
    if (first >= 'A' && first <= 'Z') first = static_cast<unsigned char>(first - 'A' + 'a');
    for (int i = group_[first]; i < group_[first + 1]; ++i) {
      int length = match_keyword(candidates_[i].spelling, text, capitals);
      if (length > 0) return {candidates_[i].canonical, length};
    }
    return {nullptr, 0};
  }

 private:
  struct Candidate {
    const char* canonical;
    const char* spelling;
  };
  JamoTable table_;
  std::vector<Candidate> candidates_;
  uint16_t group_[257];
};

const std::vector<JamoIndex>& table_indices() {
  static const std::vector<JamoIndex> indices = {
      JamoIndex(InitialTable),      JamoIndex(ArchaicInitialTable), JamoIndex(VowelTable),
      JamoIndex(ArchaicVowelTable), JamoIndex(FinalTable),          JamoIndex(ClusterFinalTable),
      JamoIndex(ArchaicFinalTable), JamoIndex(LetterTable),         JamoIndex(ArchaicLetterTable),
  };
  return indices;
}

}  // namespace

JamoMatch match_jamo(const char* text, JamoTable table, int capitals) {
  for (const JamoIndex& index : table_indices()) {
    if (index.indexes(table)) return index.match(text, capitals);
  }
  // Any other table: the plain walk.
  for (const JamoEntry& row : table) {
    const char* spellings[] = {row.canonical, row.alternates[0], row.alternates[1],
                               row.alternates[2]};
    for (const char* spelling : spellings) {
      if (spelling == nullptr) continue;
      int length = match_keyword(spelling, text, capitals);
      if (length > 0) return {row.canonical, length};
    }
  }
  return {nullptr, 0};
}

int is_boundary(const OptionState& options, char c, int capitals_rule, int at_continues) {
  unsigned char u = static_cast<unsigned char>(c);
  if (at_continues != 0 && u == '@') return 0;  // the archaic vowel
  if (u >= 0x80) return 1;
  bool upper = u >= 'A' && u <= 'Z';
  if (!upper && !(u >= 'a' && u <= 'z')) return 1;
  if (u == static_cast<unsigned char>(options.delim_char)) return 1;  // a letter as delimiter
  if (capitals_rule != 0 && upper) return 1;
  return 0;
}

namespace {

// Where a frame resumes.
enum Stage { kStart, kAfterVowelAnswered, kFinalAnswered };

bool append(char* work, int& work_length, const char* spelling) {
  size_t n = std::strlen(spelling);
  if (work_length + n > static_cast<size_t>(kMaxSyllable)) return false;
  std::memcpy(work + work_length, spelling, n);
  work_length += static_cast<int>(n);
  work[work_length] = '\0';
  return true;
}

}  // namespace

SyllableParser::SyllableParser(const OptionState& options, Output& err)
    : options_(options), err_(err) {}

void SyllableParser::begin_line(const char* line) {
  line_declared_ = true;
  line_base_ = line;
  line_length_ = static_cast<int>(std::strlen(line));
  base_ = nullptr;  // the next call starts a fresh memo
}

void SyllableParser::end_line() {
  line_declared_ = false;
  base_ = nullptr;
}

void SyllableParser::forget_answers() {
  if (++generation_ == 0) {
    // After 2^32 fresh starts, old stamps could look current again.
    for (MemoEntry& entry : memo_) entry.generation = 0;
    generation_ = 1;
  }
  size_t needed = 2 * (static_cast<size_t>(length_) + 1);
  if (memo_.size() < needed) memo_.resize(needed);
}

void SyllableParser::prepare(const char* text, int remaining) {
  const char* base = text;
  int length = 0;
  std::less_equal<const char*> at_most;
  bool in_line =
      line_declared_ && at_most(line_base_, text) && at_most(text, line_base_ + line_length_);
  if (in_line) {
    base = line_base_;
    length = line_length_;
  } else {
    length = static_cast<int>(std::strlen(text));
  }
  // Only the nearer of the counted end and the NUL matters: past the NUL every
  // test the counted end would answer is answered the same way by the NUL, a
  // non-letter. An end before the start behaves like any other such end.
  long long offset = text - base;
  int end = static_cast<int>(std::clamp<long long>(offset + remaining, -1, length));
  if (!in_line || base != base_ || end != end_) {
    base_ = base;
    length_ = length;
    end_ = end;
    forget_answers();
  }
}

bool SyllableParser::enter(int start, int need_initial) {
  if (options_.debug5 != 0) {
    err_.write("ymsyllable(\"");
    err_.write(base_ + start, static_cast<size_t>(length_ - start));
    err_.write("\")");
  }
  const MemoEntry& entry = memo(start, need_initial);
  return entry.generation == generation_ && entry.outcome != kUnknown;
}

void SyllableParser::start_frame(int start, int need_initial) {
  Frame frame{};
  frame.start = start;
  frame.need_initial = need_initial;
  frame.stage = kStart;
  stack_.push_back(frame);
}

bool SyllableParser::final_table(int index, JamoTable& table) const {
  static constexpr int kWithArchaic = 3;
  if (options_.archaic_letters != 0) {
    if (index >= kWithArchaic) return false;
    table = index == 0   ? JamoTable(ArchaicFinalTable)
            : index == 1 ? JamoTable(FinalTable)
                         : JamoTable(ClusterFinalTable);
    return true;
  }
  if (index >= kWithArchaic - 1) return false;
  table = index == 0 ? JamoTable(FinalTable) : JamoTable(ClusterFinalTable);
  return true;
}

SyllableParser::Step SyllableParser::run_frame(Frame& frame, bool nested_parsed) {
  const int capitals = options_.capitals;
  const Step failed{true, false, 0, 0};
  const Step parsed{true, true, 0, 0};
  int table_index = 0;

  switch (frame.stage) {
    case kStart: {
      int pos = frame.start;
      JamoMatch initial{nullptr, 0};
      if (options_.archaic_letters != 0) {
        initial = match_jamo(base_ + pos, ArchaicInitialTable, capitals);
      }
      if (initial.canonical == nullptr) initial = match_jamo(base_ + pos, InitialTable, capitals);
      if (initial.canonical != nullptr) {
        if (!append(frame.work, frame.work_length, initial.canonical)) return failed;
        frame.consumed += initial.length;
        pos += initial.length;
        // A consonant alone is never a syllable, and under the capitals rule a
        // capital after it begins another one.
        if (end_ - pos <= 0) return failed;
        if (is_boundary(options_, base_[pos], capitals, 1) != 0) return failed;
      } else if (frame.need_initial != 0) {
        return failed;
      }
      JamoMatch vowel{nullptr, 0};
      if (options_.archaic_letters != 0) {
        vowel = match_jamo(base_ + pos, ArchaicVowelTable, capitals);
      }
      if (vowel.canonical == nullptr) vowel = match_jamo(base_ + pos, VowelTable, capitals);
      if (vowel.canonical == nullptr) return failed;
      if (!append(frame.work, frame.work_length, vowel.canonical)) return failed;
      frame.consumed += vowel.length;
      pos += vowel.length;
      frame.after_vowel = pos;
      if (end_ - pos <= 0) return parsed;
      if (is_boundary(options_, base_[pos], capitals, 1) != 0) return parsed;
      // Does the rest begin a syllable of its own? Then this one ends here.
      frame.stage = kAfterVowelAnswered;
      return {false, false, pos, 0};
    }
    case kAfterVowelAnswered:
      if (nested_parsed) return parsed;
      table_index = 0;
      break;
    case kFinalAnswered:
      if (nested_parsed) {
        if (!append(frame.work, frame.work_length, frame.final_canonical)) return failed;
        frame.consumed += frame.final_length;
        return parsed;
      }
      table_index = frame.table + 1;
      break;
  }

  JamoTable table;
  for (; final_table(table_index, table); ++table_index) {
    JamoMatch final = match_jamo(base_ + frame.after_vowel, table, capitals);
    if (final.canonical == nullptr) continue;
    int next = frame.after_vowel + final.length;
    if (end_ - next <= 0 || is_boundary(options_, base_[next], capitals, 0) != 0) {
      if (!append(frame.work, frame.work_length, final.canonical)) return failed;
      frame.consumed += final.length;
      return parsed;
    }
    // The final is taken only when a syllable with an initial follows.
    frame.stage = kFinalAnswered;
    frame.table = table_index;
    frame.final_length = final.length;
    frame.final_canonical = final.canonical;
    return {false, false, next, 1};
  }
  return failed;
}

const char* SyllableParser::parse_syllable(const char* text, int remaining, int need_initial,
                                           int& consumed, int& whole_syllable) {
  prepare(text, remaining);
  const int start = static_cast<int>(text - base_);
  need_initial = need_initial != 0 ? 1 : 0;
  consumed = 0;
  whole_syllable = 0;

  if (!enter(start, need_initial)) {
    stack_.clear();
    start_frame(start, need_initial);
    bool nested_parsed = false;
    for (;;) {
      Step step = run_frame(stack_.back(), nested_parsed);
      if (step.done) {
        const Frame& frame = stack_.back();
        MemoEntry& entry = memo(frame.start, frame.need_initial);
        entry.generation = generation_;
        entry.outcome = step.parsed ? kParsed : kFailed;
        entry.consumed = static_cast<int8_t>(frame.consumed);
        std::memcpy(entry.syllable, frame.work, sizeof entry.syllable);
        stack_.pop_back();
        if (stack_.empty()) break;
        nested_parsed = step.parsed;
        continue;
      }
      if (enter(step.next_start, step.next_need_initial)) {
        nested_parsed = memo(step.next_start, step.next_need_initial).outcome == kParsed;
        continue;
      }
      start_frame(step.next_start, step.next_need_initial);
      nested_parsed = false;
    }
  }

  const MemoEntry& answer = memo(start, need_initial);
  if (answer.outcome != kParsed) return nullptr;
  std::memcpy(syllable_buffer_, answer.syllable, sizeof answer.syllable);
  consumed = answer.consumed;
  whole_syllable = 1;
  return syllable_buffer_;
}

const char* SyllableParser::match_marked_letter(const char* text, int& consumed,
                                                int& whole_syllable) {
  consumed = 0;
  whole_syllable = 0;
  if (text[0] == '\0' || text[0] != options_.jamo_mark_char) return nullptr;
  JamoMatch letter{nullptr, 0};
  if (options_.archaic_letters != 0) {
    letter = match_jamo(text + 1, ArchaicLetterTable, options_.capitals);
  }
  if (letter.canonical == nullptr) letter = match_jamo(text + 1, LetterTable, options_.capitals);
  if (letter.canonical == nullptr) return nullptr;
  consumed = letter.length + 1;
  return letter.canonical;
}

}  // namespace muntal
