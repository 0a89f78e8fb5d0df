// The flat parser. parse_syllable's answer at a position depends only on the
// position and need_initial within one line, and its look-ahead asks only for
// positions to the right (after the vowel, and after a final with an initial
// required), so each answer is worked out once, from the few answers to its
// right, when it is first asked for, and kept for the rest of the line: the
// positions nobody asks about (the middle of a syllable) cost nothing, and a
// long chain of waiting answers is filled from the right end of its run.
// A spelling is matched in one or two loads: the classes of its first two
// characters index a table of pairs, and the few pairs that a three-character
// spelling continues lead to one row indexed by the third.
#include "scanner/flat_parser.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <span>

#include "scanner/jamo_tables.h"
#include "scanner/syllable_parser.h"
#include "scanner/text_table.h"

namespace muntal {

namespace {

// Characters are matched by class: the letters a-z are 0..25 and every other
// character, the NUL included, is kOther, which no spelling holds.
constexpr int kClasses = 27;
constexpr uint8_t kOther = 26;

struct CharClasses {
  uint8_t folded[256];  // A-Z as a-z
  uint8_t exact[256];   // A-Z as kOther
};

constexpr CharClasses kCharClasses = [] {
  CharClasses c{};
  for (int b = 0; b < 256; ++b) {
    bool lower = b >= 'a' && b <= 'z';
    bool upper = b >= 'A' && b <= 'Z';
    c.exact[b] = lower ? static_cast<uint8_t>(b - 'a') : kOther;
    c.folded[b] = lower   ? static_cast<uint8_t>(b - 'a')
                  : upper ? static_cast<uint8_t>(b - 'A')
                          : kOther;
  }
  return c;
}();

// What a table gives for a text: the jamo and the typed length of the first
// spelling of its walk that begins the text (length 0: none), or, when `more`
// is set, the row of the third character that decides it.
struct Step {
  uint8_t id;
  uint8_t length;
  uint8_t more;  // 1 + row of `triples_`, or 0
};

// One spelling table of at most three characters per spelling, indexed.
// match_keyword folds the first character from A-Z always and the others only
// with the capitals rule off, so the first is classed by `folded` and the
// others by the class table the caller passes.
class SpellingTable {
 public:
  // `names` numbers the table's canonical spellings (kSyllableInitials or its
  // kin). A table these rows cannot hold stops the compiler: std::abort is no
  // constant expression.
  constexpr SpellingTable(JamoTable table, std::span<const char* const> names) {
    struct Spelling {
      const char* text = nullptr;
      int length = 0;
      uint8_t id = 0;
    };
    // In the order match_jamo tries them.
    std::array<Spelling, kMaxSpellings> walk{};
    size_t spellings = 0;
    auto same = [](const char* a, const char* b) {
      for (; *a != '\0' && *a == *b; ++a, ++b) {
      }
      return *a == *b;
    };
    for (const JamoEntry& row : table) {
      size_t id = 0;
      while (id < names.size() && !same(names[id], row.canonical)) ++id;
      if (id == names.size()) std::abort();  // a canonical spelling with no number
      for (const char* text :
           {row.canonical, row.alternates[0], row.alternates[1], row.alternates[2]}) {
        if (text == nullptr) continue;
        int length = 0;
        for (const char* c = text; *c != '\0'; ++c, ++length) {
          if (*c < 'a' || *c > 'z') std::abort();  // modern spellings are a-z only
        }
        if (length < 1 || length > 3 || spellings == walk.size()) std::abort();
        walk[spellings++] = {text, length, static_cast<uint8_t>(id)};
      }
    }
    const size_t none = spellings;
    auto cls = [](char c) { return static_cast<size_t>(c - 'a'); };
    // The first spelling of one or two characters that begins each pair.
    std::array<size_t, kClasses * kClasses> first{};
    first.fill(none);
    for (size_t k = 0; k < spellings; ++k) {
      const Spelling& s = walk[k];
      size_t c0 = cls(s.text[0]);
      if (s.length == 1) {
        for (size_t c1 = 0; c1 < kClasses; ++c1) {
          if (first[c0 * kClasses + c1] == none) first[c0 * kClasses + c1] = k;
        }
      } else if (s.length == 2 && first[c0 * kClasses + cls(s.text[1])] == none) {
        first[c0 * kClasses + cls(s.text[1])] = k;
      }
    }
    auto step = [&](size_t k) {
      return k == none ? Step{0, 0, 0} : Step{walk[k].id, static_cast<uint8_t>(walk[k].length), 0};
    };
    for (size_t cell = 0; cell < pairs_.size(); ++cell) pairs_[cell] = step(first[cell]);
    // A pair that a three-character spelling continues before the pair's own
    // first match is decided by the third character.
    size_t rows = 0;
    for (size_t k = 0; k < spellings; ++k) {
      const Spelling& s = walk[k];
      if (s.length != 3) continue;
      size_t cell = cls(s.text[0]) * kClasses + cls(s.text[1]);
      if (k > first[cell]) continue;  // the shorter spelling comes first in the walk
      Step& pair = pairs_[cell];
      if (pair.more == 0) {
        if (rows == kMaxTripleRows) std::abort();
        for (size_t c2 = 0; c2 < kClasses; ++c2) triples_[rows * kClasses + c2] = step(first[cell]);
        pair.more = static_cast<uint8_t>(++rows);
      }
      Step& third = triples_[(pair.more - 1u) * kClasses + cls(s.text[2])];
      // Earlier spellings of the walk win.
      if (third.length != 3) third = step(k);
    }
  }

  // `t` is a text whose first character is not its NUL.
  Step match(const unsigned char* t, const uint8_t* rest_class) const {
    Step s = pairs_[kCharClasses.folded[t[0]] * kClasses + rest_class[t[1]]];
    // Only a pair of two letters has a row: t[2] lies within the text.
    if (s.more != 0) s = triples_[(s.more - 1u) * kClasses + rest_class[t[2]]];
    return s;
  }

 private:
  // Room for the modern tables' spellings and the pairs their three-character
  // spellings continue.
  static constexpr size_t kMaxSpellings = 48;
  static constexpr size_t kMaxTripleRows = 8;
  std::array<Step, kClasses * kClasses> pairs_{};
  std::array<Step, kMaxTripleRows * kClasses> triples_{};
};

static_assert(kSyllableInitials.size() * kSyllableVowels.size() * kSyllableFinals.size() ==
              kJamoCombinations);

}  // namespace

struct FlatParser::Tables {
  SpellingTable initial{InitialTable, kSyllableInitials};
  SpellingTable vowel{VowelTable, kSyllableVowels};
  SpellingTable final{FinalTable, kSyllableFinals};
  SpellingTable cluster_final{ClusterFinalTable, kSyllableFinals};
  // syllable_of_jamo for every (initial, vowel, final), so that the index of
  // a parsed syllable is one load.
  const std::array<int16_t, kJamoCombinations>* index = &SyllableOfJamoTable;

  static const Tables& get() {
    static constexpr Tables tables;
    return tables;
  }
};

namespace {

constexpr size_t jamo_combination(const JamoSyllable& s) {
  return (static_cast<size_t>(s.initial) * kSyllableVowels.size() + static_cast<size_t>(s.vowel)) *
             kSyllableFinals.size() +
         static_cast<size_t>(s.final);
}

}  // namespace

int spell_syllable(const JamoSyllable& syllable, char* out) {
  int n = 0;
  for (const char* part : {kSyllableInitials[static_cast<size_t>(syllable.initial)],
                           kSyllableVowels[static_cast<size_t>(syllable.vowel)],
                           kSyllableFinals[static_cast<size_t>(syllable.final)]}) {
    for (; *part != '\0'; ++part) out[n++] = *part;
  }
  out[n] = '\0';
  return n;
}

int syllable_index(const JamoSyllable& syllable) {
  auto in = [](int id, size_t count) { return id >= 0 && static_cast<size_t>(id) < count; };
  if (!in(syllable.initial, kSyllableInitials.size()) ||
      !in(syllable.vowel, kSyllableVowels.size()) || !in(syllable.final, kSyllableFinals.size())) {
    return -1;
  }
  return (*FlatParser::Tables::get().index)[jamo_combination(syllable)];
}

bool FlatParser::covers(const OptionState& options) {
  return options.archaic_letters == 0 && options.debug5 == 0;
}

int FlatParser::index_of(const JamoSyllable& syllable) const {
  return (*tables_->index)[jamo_combination(syllable)];
}

void FlatParser::begin_line(const OptionState& options, const char* text, int end) {
  tables_ = &Tables::get();  // built before the first line, not inside its pass
  text_ = reinterpret_cast<const unsigned char*>(text);
  end_ = end > 0 ? end : 0;
  if (cells_.size() < static_cast<size_t>(end_)) cells_.resize(static_cast<size_t>(end_));
  if (end_ > 0) std::memset(cells_.data(), 0, static_cast<size_t>(end_) * sizeof(uint32_t));
  rest_class_ = options.capitals != 0 ? kCharClasses.exact : kCharClasses.folded;
  if (!boundaries_ready_ || boundaries_capitals_ != options.capitals ||
      boundaries_delim_ != options.delim_char) {
    for (int c = 0; c < 256; ++c) {
      char ch = static_cast<char>(c);
      boundary_at_continues_[c] =
          static_cast<uint8_t>(is_boundary(options, ch, options.capitals, 1));
      boundary_[c] = static_cast<uint8_t>(is_boundary(options, ch, options.capitals, 0));
    }
    boundaries_ready_ = true;
    boundaries_capitals_ = options.capitals;
    boundaries_delim_ = options.delim_char;
  }
}

bool FlatParser::parse_past_end(int at, int need_initial, JamoSyllable& syllable) const {
  // With nothing to follow, an initial fails at once; a vowel alone, right
  // here, is a syllable, and no final is tried.
  const Tables& tables = *tables_;
  const unsigned char* t = text_ + at;
  if (need_initial != 0 || t[0] == '\0') return false;
  if (tables.initial.match(t, rest_class_).length != 0) return false;
  Step vowel = tables.vowel.match(t, rest_class_);
  if (vowel.length == 0) return false;
  syllable = {kSilentInitial, vowel.id, 0, vowel.length};
  return true;
}

uint32_t FlatParser::answer(int at, int depth) {
  const Tables& tables = *tables_;
  const unsigned char* t = text_;
  const uint8_t* rest = rest_class_;
  const int end = end_;
  uint32_t* cells = cells_.data();
  // An answer to the right, worked out on the way unless the chain of waiting
  // answers has grown long; then its whole run is filled from the right.
  auto right = [&](int p) {
    if (depth >= kMaxDepth && (cells[p] & kKnown) == 0) fill_run(p);
    return answer_at(p, depth + 1);
  };
  uint32_t cell = kKnown;
  int q = at;  // where the vowel begins
  Step initial = tables.initial.match(t + at, rest);
  if (initial.length != 0) {
    q += initial.length;
    // A consonant alone is never a syllable, and under the capitals rule a
    // capital after it begins another one.
    if (q >= end || boundary_at_continues_[t[q]] != 0) return cells[at] = kKnown;
    cell |= kHasInitial | uint32_t{initial.id} << kInitialShift;
  } else {
    cell |= uint32_t{kSilentInitial} << kInitialShift;
  }
  Step vowel = tables.vowel.match(t + q, rest);
  if (vowel.length == 0) return cells[at] = kKnown;
  cell |= uint32_t{vowel.id} << kVowelShift;
  int r = q + vowel.length;  // where a final would begin
  // The syllable ends after its vowel when nothing follows, a boundary
  // follows or the rest begins a syllable of its own.
  if (r >= end || boundary_at_continues_[t[r]] != 0 || (right(r) & kParsed) != 0) {
    return cells[at] = cell | kParsed | static_cast<uint32_t>(r - at) << kConsumedShift;
  }
  // Otherwise the first final, single before cluster, after which nothing
  // follows, a boundary follows or a syllable with an initial follows.
  for (const SpellingTable* table : {&tables.final, &tables.cluster_final}) {
    Step final = table->match(t + r, rest);
    if (final.length == 0) continue;
    int n = r + final.length;
    if (n >= end || boundary_[t[n]] != 0 ||
        (right(n) & (kParsed | kHasInitial)) == (kParsed | kHasInitial)) {
      return cells[at] = cell | kParsed | uint32_t{final.id} << kFinalShift |
                         static_cast<uint32_t>(n - at) << kConsumedShift;
    }
  }
  return cells[at] = kKnown;
}

void FlatParser::fill_run(int at) {
  // A spelling holds only letters, so no answer inside a run waits on one past
  // the character that ends it, and that character's answer waits on nothing.
  int run_end = at;
  while (run_end < end_ && kCharClasses.folded[text_[run_end]] != kOther) ++run_end;
  for (int p = run_end - 1; p >= at; --p) answer_at(p, 0);
}

}  // namespace muntal
