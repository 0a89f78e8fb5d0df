// The syllable parser. parse_syllable is a depth-first search over the cuts of a
// run of letters: after the vowel it first tries to end the syllable (when the
// rest begins a syllable of its own), then each final table in turn (when what
// follows the final begins a syllable with an initial). The search runs on an
// explicit stack of frames, and the answer for every (position, need_initial)
// of a line is kept, so each of them is worked out once per line. Most calls
// never need the search: where the syllable that would follow cannot even
// begin, or is already known, one step of look-ahead decides (quick_parse).
// Spellings are matched through a trie per table (JamoIndex), which the compiler
// builds.
#include "scanner/syllable_parser.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace muntal {

// A match, with the canonical spelling padded for fixed-size copies.
struct IndexMatch {
  char canonical[kMaxSpelling + 3];  // NUL-terminated, room for 8 bytes
  int length;                        // typed length; 0 in a node that no spelling reaches
  int canonical_length;              // length of `canonical`
  const char* row_canonical;         // the table's own string
};

namespace {

// A trie has at most this many characters in its alphabet (numbered from 1;
// 0 is "in no spelling") and this many nodes, so that a node's children are
// one row of bytes.
constexpr int kAlphabet = 32;
constexpr int kMaxNodes = 256;

constexpr int spelling_length(const char* s) {
  int n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

constexpr std::array<const char*, 4> spellings_of(const JamoEntry& row) {
  return {row.canonical, row.alternates[0], row.alternates[1], row.alternates[2]};
}

// The trie of one table, as the compiler builds it. A spelling matches when it
// is a prefix of the text (folded as match_keyword folds: the first character
// from A-Z always, the others only when `capitals` is 0), so the spellings that
// match are exactly those that end on the path the text takes down the trie.
// Every node keeps, of the spellings ending on its path from the root, the one
// that comes first in the table's walk order (row, then canonical before
// alternates); the deepest node the text reaches thus holds the first match of
// the walk. Nodes are numbered in the order they are made, so a node comes after
// its parent; the root is node 0 and nobody's child.
template <size_t Nodes>
struct Trie {
  uint8_t exact[256] = {};                // character -> symbol; 0: in no spelling
  uint8_t folded[256] = {};               // the same after folding A-Z
  uint8_t child[Nodes * kAlphabet] = {};  // node * kAlphabet + symbol -> node; 0: none
  IndexMatch best[Nodes] = {};
};

// Builds the trie of `table` into `trie`, or, with `trie` null, only counts
// its nodes. A table outside the limits stops the compiler: std::abort is no
// constant expression.
template <size_t Nodes>
constexpr size_t build_trie(JamoTable table, Trie<Nodes>* trie) {
  uint8_t exact[256] = {};
  int symbols = 0;
  for (const JamoEntry& row : table) {
    for (const char* spelling : spellings_of(row)) {
      for (const char* c = spelling; c != nullptr && *c != '\0'; ++c) {
        uint8_t& symbol = exact[static_cast<unsigned char>(*c)];
        if (symbol == 0) symbol = static_cast<uint8_t>(++symbols);
      }
    }
  }
  if (symbols >= kAlphabet) std::abort();  // the spelling tables are lower-case words
  uint8_t child[kMaxNodes * kAlphabet] = {};
  int order_of[kMaxNodes] = {};    // walk position of the spelling ending at a node
  IndexMatch own[kMaxNodes] = {};  // that spelling
  size_t nodes = 1;                // the root
  int order = 0;
  for (const JamoEntry& row : table) {
    for (const char* spelling : spellings_of(row)) {
      if (spelling == nullptr) continue;
      size_t node = 0;
      for (const char* c = spelling; *c != '\0'; ++c) {
        uint8_t& next = child[node * kAlphabet + exact[static_cast<unsigned char>(*c)]];
        if (next == 0) {
          if (nodes == kMaxNodes) std::abort();
          next = static_cast<uint8_t>(nodes++);
        }
        node = next;
      }
      ++order;
      if (order_of[node] == 0) {
        // Earlier spellings ending here win, as they would in the walk.
        order_of[node] = order;
        IndexMatch& m = own[node];
        m.length = spelling_length(spelling);
        m.canonical_length = spelling_length(row.canonical);
        m.row_canonical = row.canonical;
        for (int i = 0; i < m.canonical_length; ++i) m.canonical[i] = row.canonical[i];
      }
    }
  }
  if (trie == nullptr) return nodes;
  for (int c = 0; c < 256; ++c) {
    trie->exact[c] = exact[c];
    trie->folded[c] = exact[c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c];
  }
  for (size_t i = 0; i < nodes * kAlphabet; ++i) trie->child[i] = child[i];
  // The best of every path, from the root down.
  int best_order[kMaxNodes] = {};
  size_t best_node[kMaxNodes] = {};
  for (size_t node = 0; node < nodes; ++node) {
    if (order_of[node] != 0 && (best_order[node] == 0 || order_of[node] < best_order[node])) {
      best_order[node] = order_of[node];
      best_node[node] = node;
    }
    if (best_order[node] != 0) trie->best[node] = own[best_node[node]];
    for (int symbol = 1; symbol < kAlphabet; ++symbol) {
      size_t next = child[node * kAlphabet + static_cast<size_t>(symbol)];
      if (next == 0) continue;
      best_order[next] = best_order[node];
      best_node[next] = best_node[node];
    }
  }
  return nodes;
}

// The trie of the table `Table`, made by the compiler.
template <const auto& Table>
struct TrieOf {
  static constexpr size_t kNodes = build_trie<1>(Table, nullptr);
  static constexpr Trie<kNodes> kTrie = [] {
    Trie<kNodes> trie;
    build_trie(Table, &trie);
    return trie;
  }();
};

}  // namespace

// A table's trie, walked. Matching one character is two loads from tables of
// a few kilobytes at most.
class JamoIndex {
 public:
  template <size_t Nodes>
  constexpr JamoIndex(JamoTable table, const Trie<Nodes>& trie)
      : table_(table),
        exact_(trie.exact),
        folded_(trie.folded),
        child_(trie.child),
        best_(trie.best) {}

  bool indexes(JamoTable table) const {
    return table.data() == table_.data() && table.size() == table_.size();
  }

  // Whether some spelling begins with the character `c` (folded from A-Z).
  bool may_begin(char c) const { return child_[folded_[static_cast<unsigned char>(c)]] != 0; }

  // The first spelling of the walk that begins `text`, or nullptr.
  const IndexMatch* match(const char* text, int capitals) const {
    // The text's NUL is in no spelling, so the walk never runs past its end.
    size_t node = child_[folded_[static_cast<unsigned char>(text[0])]];
    if (node == 0) return nullptr;
    const uint8_t* symbol = capitals != 0 ? exact_ : folded_;
    for (const char* c = text + 1;; ++c) {
      size_t step = child_[node * kAlphabet + symbol[static_cast<unsigned char>(*c)]];
      if (step == 0) break;
      node = step;
    }
    const IndexMatch& m = best_[node];
    return m.length != 0 ? &m : nullptr;
  }

 private:
  JamoTable table_;
  const uint8_t* exact_;
  const uint8_t* folded_;
  const uint8_t* child_;
  const IndexMatch* best_;
};

// Every spelling table with its index.
struct JamoIndexes {
  JamoIndex initial{InitialTable, TrieOf<InitialTable>::kTrie};
  JamoIndex archaic_initial{ArchaicInitialTable, TrieOf<ArchaicInitialTable>::kTrie};
  JamoIndex vowel{VowelTable, TrieOf<VowelTable>::kTrie};
  JamoIndex archaic_vowel{ArchaicVowelTable, TrieOf<ArchaicVowelTable>::kTrie};
  JamoIndex final{FinalTable, TrieOf<FinalTable>::kTrie};
  JamoIndex cluster_final{ClusterFinalTable, TrieOf<ClusterFinalTable>::kTrie};
  JamoIndex archaic_final{ArchaicFinalTable, TrieOf<ArchaicFinalTable>::kTrie};
  JamoIndex letter{LetterTable, TrieOf<LetterTable>::kTrie};
  JamoIndex archaic_letter{ArchaicLetterTable, TrieOf<ArchaicLetterTable>::kTrie};

  static const JamoIndexes& get() {
    static constexpr JamoIndexes indexes{};
    return indexes;
  }
};

JamoMatch match_jamo(const char* text, JamoTable table, int capitals) {
  const JamoIndexes& all = JamoIndexes::get();
  for (const JamoIndex* index :
       {&all.initial, &all.archaic_initial, &all.vowel, &all.archaic_vowel, &all.final,
        &all.cluster_final, &all.archaic_final, &all.letter, &all.archaic_letter}) {
    if (index->indexes(table)) {
      const IndexMatch* m = index->match(text, capitals);
      if (m == nullptr) return {nullptr, 0};
      return {m->row_canonical, m->length};
    }
  }
  std::abort();  // not one of the spelling tables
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

// `spelling` has room for 8 bytes (IndexMatch::canonical), copied whole.
bool append(char* work, int& work_length, const char* spelling, int n) {
  if (work_length + n > kMaxSyllable) return false;
  std::memcpy(work + work_length, spelling, kMaxSpelling + 3);
  work_length += n;
  work[work_length] = '\0';
  return true;
}

}  // namespace

SyllableParser::SyllableParser(const OptionState& options, Output& err)
    : options_(options), err_(err), indexes_(JamoIndexes::get()) {}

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
    for (BeginEntry& entry : begins_) entry.generation = 0;
    generation_ = 1;
  }
  size_t needed = 2 * (static_cast<size_t>(length_) + 1);
  if (memo_.size() < needed) memo_.resize(needed);
  if (begins_.size() < needed / 2) begins_.resize(needed / 2);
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
  // Frames are reused in place: building one aside and copying it in costs
  // more than the whole search step.
  if (depth_ == stack_.size()) stack_.emplace_back();
  Frame& frame = stack_[depth_++];
  frame.start = start;
  frame.need_initial = need_initial;
  frame.stage = kStart;
  frame.consumed = 0;
  frame.work_length = 0;
  frame.work[0] = '\0';
}

const JamoIndex* SyllableParser::final_table(int index) const {
  if (options_.archaic_letters != 0) {
    const JamoIndex* order[] = {&indexes_.archaic_final, &indexes_.final, &indexes_.cluster_final};
    return index < 3 ? order[index] : nullptr;
  }
  const JamoIndex* order[] = {&indexes_.final, &indexes_.cluster_final};
  return index < 2 ? order[index] : nullptr;
}

const SyllableParser::BeginEntry& SyllableParser::begin_entry(int start) const {
  BeginEntry& entry = begins_[static_cast<size_t>(start)];
  if (entry.generation == generation_) return entry;
  entry.generation = generation_;
  entry.after_vowel = -1;
  entry.consumed = 0;
  entry.initial = nullptr;
  entry.vowel = nullptr;
  const int capitals = options_.capitals;
  int pos = start;
  const IndexMatch* initial = nullptr;
  if (options_.archaic_letters != 0) {
    initial = indexes_.archaic_initial.match(base_ + pos, capitals);
  }
  if (initial == nullptr) initial = indexes_.initial.match(base_ + pos, capitals);
  if (initial != nullptr) {
    entry.initial = initial;
    pos += initial->length;
    // A consonant alone is never a syllable, and under the capitals rule a
    // capital after it begins another one.
    if (end_ - pos <= 0) return entry;
    if (is_boundary(options_, base_[pos], capitals, 1) != 0) return entry;
  }
  const IndexMatch* vowel = nullptr;
  if (options_.archaic_letters != 0) {
    vowel = indexes_.archaic_vowel.match(base_ + pos, capitals);
  }
  if (vowel == nullptr) vowel = indexes_.vowel.match(base_ + pos, capitals);
  if (vowel == nullptr) return entry;
  int initial_length = initial != nullptr ? initial->canonical_length : 0;
  if (initial_length + vowel->canonical_length > kMaxSyllable) return entry;
  entry.vowel = vowel;
  entry.consumed = (initial != nullptr ? initial->length : 0) + vowel->length;
  entry.after_vowel = pos + vowel->length;
  return entry;
}

int SyllableParser::begin_at(int start, int need_initial, char* work, int& work_length,
                             int& consumed) const {
  const BeginEntry& entry = begin_entry(start);
  if (entry.after_vowel < 0) return -1;
  if (entry.initial != nullptr) {
    append(work, work_length, entry.initial->canonical, entry.initial->canonical_length);
  } else if (need_initial != 0) {
    return -1;
  }
  append(work, work_length, entry.vowel->canonical, entry.vowel->canonical_length);
  consumed += entry.consumed;
  return entry.after_vowel;
}

int SyllableParser::nested_verdict(int start, int need_initial) const {
  const MemoEntry& entry = memo(start, need_initial);
  if (entry.generation == generation_ && entry.outcome != kUnknown) {
    return entry.outcome == kParsed ? 1 : 0;
  }
  char work[kSyllableBufferSize];
  int work_length = 0;
  int consumed = 0;
  return begin_at(start, need_initial, work, work_length, consumed) < 0 ? 0 : -1;
}

bool SyllableParser::quick_parse(int start, int need_initial) {
  const int capitals = options_.capitals;
  char work[kSyllableBufferSize];
  int work_length = 0;
  int consumed = 0;
  work[0] = '\0';
  // Records the answer as the search would have.
  auto answer = [&](bool parsed) {
    MemoEntry& entry = memo(start, need_initial);
    entry.generation = generation_;
    entry.outcome = parsed ? kParsed : kFailed;
    entry.consumed = static_cast<int8_t>(consumed);
    std::memcpy(entry.syllable, work, sizeof entry.syllable);
    return true;
  };
  int after_vowel = begin_at(start, need_initial, work, work_length, consumed);
  if (after_vowel < 0) return answer(false);
  if (end_ - after_vowel <= 0 || is_boundary(options_, base_[after_vowel], capitals, 1) != 0) {
    return answer(true);
  }
  // Does the rest begin a syllable of its own? Then this one ends here.
  int verdict = nested_verdict(after_vowel, 0);
  if (verdict < 0) return false;
  if (verdict > 0) return answer(true);
  for (int table_index = 0;; ++table_index) {
    const JamoIndex* table = final_table(table_index);
    if (table == nullptr) return answer(false);
    const IndexMatch* final = table->match(base_ + after_vowel, capitals);
    if (final == nullptr) continue;
    int next = after_vowel + final->length;
    if (end_ - next > 0 && is_boundary(options_, base_[next], capitals, 0) == 0) {
      // The final is taken only when a syllable with an initial follows.
      verdict = nested_verdict(next, 1);
      if (verdict < 0) return false;
      if (verdict == 0) continue;
    }
    if (!append(work, work_length, final->canonical, final->canonical_length)) {
      return answer(false);
    }
    consumed += final->length;
    return answer(true);
  }
}

SyllableParser::Step SyllableParser::run_frame(Frame& frame, bool nested_parsed) {
  const int capitals = options_.capitals;
  const Step failed = kStepFailed;
  const Step parsed = kStepParsed;
  int table_index = 0;

  switch (frame.stage) {
    case kStart: {
      int pos =
          begin_at(frame.start, frame.need_initial, frame.work, frame.work_length, frame.consumed);
      if (pos < 0) return failed;
      frame.after_vowel = pos;
      if (end_ - pos <= 0) return parsed;
      if (is_boundary(options_, base_[pos], capitals, 1) != 0) return parsed;
      // Does the rest begin a syllable of its own? Then this one ends here.
      frame.stage = kAfterVowelAnswered;
      return 2 * pos;
    }
    case kAfterVowelAnswered:
      if (nested_parsed) return parsed;
      table_index = 0;
      break;
    case kFinalAnswered:
      if (nested_parsed) {
        if (!append(frame.work, frame.work_length, frame.final_canonical,
                    frame.final_canonical_length)) {
          return failed;
        }
        frame.consumed += frame.final_length;
        return parsed;
      }
      table_index = frame.table + 1;
      break;
  }

  for (const JamoIndex* table; (table = final_table(table_index)) != nullptr; ++table_index) {
    const IndexMatch* final = table->match(base_ + frame.after_vowel, capitals);
    if (final == nullptr) continue;
    int next = frame.after_vowel + final->length;
    if (end_ - next <= 0 || is_boundary(options_, base_[next], capitals, 0) != 0) {
      if (!append(frame.work, frame.work_length, final->canonical, final->canonical_length)) {
        return failed;
      }
      frame.consumed += final->length;
      return parsed;
    }
    // The final is taken only when a syllable with an initial follows.
    frame.stage = kFinalAnswered;
    frame.table = table_index;
    frame.final_length = final->length;
    frame.final_canonical = final->canonical;
    frame.final_canonical_length = final->canonical_length;
    return 2 * next + 1;
  }
  return failed;
}

const char* SyllableParser::parse_syllable(const char* text, int remaining, int need_initial,
                                           int& consumed, int& whole_syllable) {
  consumed = 0;
  whole_syllable = 0;
  // A syllable begins with an initial or a vowel: blanks and punctuation fail
  // at once, without a search (which the trace must still show, though).
  if (options_.debug5 == 0 && !indexes_.initial.may_begin(text[0]) &&
      !indexes_.vowel.may_begin(text[0]) &&
      (options_.archaic_letters == 0 || (!indexes_.archaic_initial.may_begin(text[0]) &&
                                         !indexes_.archaic_vowel.may_begin(text[0])))) {
    return nullptr;
  }
  prepare(text, remaining);
  const int start = static_cast<int>(text - base_);
  need_initial = need_initial != 0 ? 1 : 0;

  // Most syllables are settled by looking one syllable ahead, where the next
  // one fails at its first letters or is already known; only the others need
  // the search. The trace shows the calls of the search, so it takes that.
  if (!enter(start, need_initial) && (options_.debug5 != 0 || !quick_parse(start, need_initial))) {
    depth_ = 0;
    start_frame(start, need_initial);
    bool nested_parsed = false;
    for (;;) {
      Step step = run_frame(stack_[depth_ - 1], nested_parsed);
      if (step < 0) {
        const Frame& frame = stack_[depth_ - 1];
        MemoEntry& entry = memo(frame.start, frame.need_initial);
        entry.generation = generation_;
        entry.outcome = step == kStepParsed ? kParsed : kFailed;
        entry.consumed = static_cast<int8_t>(frame.consumed);
        std::memcpy(entry.syllable, frame.work, sizeof entry.syllable);
        if (--depth_ == 0) break;
        nested_parsed = step == kStepParsed;
        continue;
      }
      const int next_start = step >> 1;
      const int next_need_initial = step & 1;
      if (enter(next_start, next_need_initial)) {
        nested_parsed = memo(next_start, next_need_initial).outcome == kParsed;
        continue;
      }
      start_frame(next_start, next_need_initial);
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
  const IndexMatch* letter = nullptr;
  if (options_.archaic_letters != 0) {
    letter = indexes_.archaic_letter.match(text + 1, options_.capitals);
  }
  if (letter == nullptr) letter = indexes_.letter.match(text + 1, options_.capitals);
  if (letter == nullptr) return nullptr;
  consumed = letter->length + 1;
  return letter->row_canonical;
}

}  // namespace muntal
