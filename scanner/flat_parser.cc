// The flat parser. parse_syllable's answer at a position depends only on the
// position and need_initial within one line, and its look-ahead asks only for
// positions to the right (after the vowel, and after a final with an initial
// required), so one pass from the line's end to the requested position answers
// every call the scanner will make there, without a search and without a stack.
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
  // `names` numbers the table's canonical spellings (kSyllableInitials or its kin).
  SpellingTable(JamoTable table, std::span<const char* const> names) {
    struct Spelling {
      const char* text;
      int length;
      uint8_t id;
    };
    std::vector<Spelling> walk;  // in the order match_jamo tries them
    for (const JamoEntry& row : table) {
      size_t id = 0;
      while (id < names.size() && std::strcmp(names[id], row.canonical) != 0) ++id;
      if (id == names.size()) std::abort();  // a canonical spelling with no number
      for (const char* text :
           {row.canonical, row.alternates[0], row.alternates[1], row.alternates[2]}) {
        if (text == nullptr) continue;
        int length = static_cast<int>(std::strlen(text));
        if (length < 1 || length > 3) std::abort();
        for (const char* c = text; *c != '\0'; ++c) {
          if (*c < 'a' || *c > 'z') std::abort();  // modern spellings are a-z only
        }
        walk.push_back({text, length, static_cast<uint8_t>(id)});
      }
    }
    const size_t none = walk.size();
    auto cls = [](char c) { return static_cast<size_t>(c - 'a'); };
    // The first spelling of one or two characters that begins each pair.
    std::array<size_t, kClasses * kClasses> first{};
    first.fill(none);
    for (size_t k = 0; k < walk.size(); ++k) {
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
    for (size_t k = 0; k < walk.size(); ++k) {
      const Spelling& s = walk[k];
      if (s.length != 3) continue;
      size_t cell = cls(s.text[0]) * kClasses + cls(s.text[1]);
      if (k > first[cell]) continue;  // the shorter spelling comes first in the walk
      Step& pair = pairs_[cell];
      if (pair.more == 0) {
        if (triples_.size() / kClasses >= 255) std::abort();
        for (size_t c2 = 0; c2 < kClasses; ++c2) triples_.push_back(step(first[cell]));
        pair.more = static_cast<uint8_t>(triples_.size() / kClasses);
      }
      Step& third = triples_[(pair.more - 1u) * kClasses + cls(s.text[2])];
      // Earlier spellings of the walk win.
      if (third.length != 3) third = step(k);
    }
  }

  // What the walk gives for a text that begins with the pair `cell`, before
  // the third character is known; `more` set when that decides.
  const Step& pair(size_t cell) const { return pairs_[cell]; }
  // ... and with the third character of class `c2`.
  Step triple(size_t cell, size_t c2) const {
    const Step& s = pairs_[cell];
    return s.more == 0 ? s : triples_[(s.more - 1u) * kClasses + c2];
  }

 private:
  std::array<Step, kClasses * kClasses> pairs_{};
  std::vector<Step> triples_;
};

// The matches at one position, in the layouts of the two words of a position:
// `head` holds the initial as begins_ wants it in its low half (kBeginOk
// clear, the initial's typed length in the length field, kSilentInitial when
// none matches) and the vowel in its high half (kBeginOk set when one
// matches, its typed length in the length field), so that a syllable's
// begin word is the sum of the initial half here and the vowel half where the
// vowel begins; `finals` holds the final and cluster fields without their stop
// bits, and in its top bits the row of the third character when that decides
// any of the four (0: none).
struct PositionStep {
  uint32_t head;
  uint32_t finals;
};

}  // namespace

class FlatParser::PositionSteps {
 public:
  static constexpr int kRowShift = 24;

  PositionSteps() {
    const SpellingTable initial{InitialTable, kSyllableInitials};
    const SpellingTable vowel{VowelTable, kSyllableVowels};
    const SpellingTable final{FinalTable, kSyllableFinals};
    const SpellingTable cluster{ClusterFinalTable, kSyllableFinals};
    auto pack = [](Step i, Step v, Step f, Step c) {
      auto finals_field = [](Step s, int field) {
        return ((s.length != 0 ? 1u : 0u) << kMatchBit | uint32_t{s.length} << kLengthBit |
                uint32_t{s.id} << kIdBit)
               << field;
      };
      uint32_t initial_half = (i.length != 0 ? kBeginInitial : 0) |
                              uint32_t{i.length != 0 ? i.id : uint8_t{kSilentInitial}}
                                  << kInitialShift |
                              uint32_t{i.length} << kLengthShift;
      uint32_t vowel_half = (v.length != 0 ? kBeginOk : 0) | uint32_t{v.id} << kVowelShift |
                            uint32_t{v.length} << kLengthShift;
      return PositionStep{initial_half | vowel_half << 16,
                          finals_field(f, kFinalField) | finals_field(c, kClusterField)};
    };
    // Row 0 of the third characters is never chosen; it lets the lookup read
    // a row whether it needs one or not.
    size_t rows = 1;
    for (size_t cell = 0; cell < pairs_.size(); ++cell) {
      const SpellingTable* tables[] = {&initial, &vowel, &final, &cluster};
      bool more = false;
      for (const SpellingTable* t : tables) more = more || t->pair(cell).more != 0;
      pairs_[cell] =
          pack(initial.pair(cell), vowel.pair(cell), final.pair(cell), cluster.pair(cell));
      if (!more) continue;
      size_t row = rows++;
      if (row >= kRows) std::abort();  // the modern spellings need 11
      for (size_t c2 = 0; c2 < kClasses; ++c2) {
        triples_[row * kClasses + c2] = pack(initial.triple(cell, c2), vowel.triple(cell, c2),
                                             final.triple(cell, c2), cluster.triple(cell, c2));
      }
      pairs_[cell].finals |= static_cast<uint32_t>(row) << kRowShift;
    }
  }

  // The matches at `t`, whose first character is not its NUL; `rest_class`
  // classes the characters after the first. Reads t[2] only when t[1] is a
  // letter.
  PositionStep at(const unsigned char* t, const uint8_t* rest_class) const {
    PositionStep s = pairs_[kCharClasses.folded[t[0]] * kClasses + rest_class[t[1]]];
    uint32_t row = s.finals >> kRowShift;
    if (row != 0) s = triples_[row * kClasses + rest_class[t[2]]];
    return s;
  }

  // The same without a branch, for a text whose t[2] may be read.
  PositionStep at_within(const unsigned char* t, const uint8_t* rest_class) const {
    const PositionStep pair = pairs_[kCharClasses.folded[t[0]] * kClasses + rest_class[t[1]]];
    const uint32_t row = pair.finals >> kRowShift;
    const PositionStep& third = triples_[row * kClasses + rest_class[t[2]]];
    const uint32_t chosen = 0u - (row != 0 ? 1u : 0u);
    return {(third.head & chosen) | (pair.head & ~chosen),
            (third.finals & chosen) | (pair.finals & ~chosen)};
  }

  static const PositionSteps& get() {
    static const PositionSteps steps;
    return steps;
  }

 private:
  static constexpr size_t kRows = 16;
  std::array<PositionStep, kClasses * kClasses> pairs_{};
  std::array<PositionStep, kRows * kClasses> triples_{};
};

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
  return syllable_of_jamo(syllable.initial, syllable.vowel, syllable.final);
}

bool FlatParser::covers(const OptionState& options) {
  return options.archaic_letters == 0 && options.debug5 == 0;
}

void FlatParser::begin_line(const OptionState& options, const char* text, int end) {
  PositionSteps::get();  // built before the first line, not inside its pass
  text_ = reinterpret_cast<const unsigned char*>(text);
  end_ = end > 0 ? end : 0;
  filled_ = end_;
  size_t size = static_cast<size_t>(end_) + kPastEnd;
  if (answers_.size() < size) {
    answers_.resize(size);
    begins_.resize(size);
    finals_.resize(size);
    heads_.resize(size);
    stops_.resize(size);
  }
  // Past the end every position stops a syllable and begins none.
  for (size_t x = static_cast<size_t>(end_); x < size; ++x) {
    answers_[x] = 0;
    begins_[x] = 0;
    finals_[x] = kEndsHere;
    heads_[x] = 0;
    stops_[x] = kStopAfterLetter | kStopAfterFinal;
  }
  rest_class_ = options.capitals != 0 ? kCharClasses.exact : kCharClasses.folded;
  if (!stops_ready_ || stops_capitals_ != options.capitals || stops_delim_ != options.delim_char) {
    for (int c = 0; c < 256; ++c) {
      char ch = static_cast<char>(c);
      stop_of_[c] = static_cast<uint8_t>(
          (is_boundary(options, ch, options.capitals, 1) != 0 ? kStopAfterLetter : 0) |
          (is_boundary(options, ch, options.capitals, 0) != 0 ? kStopAfterFinal : 0));
    }
    stops_ready_ = true;
    stops_capitals_ = options.capitals;
    stops_delim_ = options.delim_char;
  }
}

bool FlatParser::parse_past_end(int at, int need_initial, JamoSyllable& syllable) const {
  // With nothing to follow, an initial fails at once; a vowel alone, right
  // here, is a syllable, and no final is tried.
  const unsigned char* t = text_ + at;
  if (need_initial != 0 || t[0] == '\0') return false;
  uint32_t head = PositionSteps::get().at(t, rest_class_).head;
  if ((head & kBeginInitial) != 0) return false;
  uint32_t vowel = head >> 16;
  if ((vowel & kBeginOk) == 0) return false;
  syllable = {kSilentInitial, static_cast<int>(vowel >> kVowelShift & kIdMask), 0,
              static_cast<int>(vowel >> kLengthShift & 7)};
  return true;
}

void FlatParser::fill_down_to(int at) {
  const PositionSteps& table = PositionSteps::get();
  const unsigned char* t = text_;
  const uint8_t* rest = rest_class_;
  const uint8_t* stop_of = stop_of_;
  uint8_t* answers = answers_.data();
  uint32_t* begins = begins_.data();
  uint32_t* finals = finals_.data();
  uint32_t* heads = heads_.data();
  uint8_t* stops = stops_.data();
  // Flags are bits and choices are made with masks, so that no branch
  // depends on the text: what a test does not need is read all the same (it
  // lies at most kPastEnd - 1 to the right, where everything is known or
  // padded) and ignored.

  // First what the text alone decides. Each position needs the matches and
  // stops of a few positions to its right, never their answers.
  auto first_pass = [&](int p, const PositionStep& step) {
    const uint32_t stop = stop_of[t[p]];
    heads[p] = step.head;
    stops[p] = static_cast<uint8_t>(stop);
    const uint32_t final = step.finals >> (kFinalField + kLengthBit) & 3;
    const uint32_t cluster = step.finals >> (kClusterField + kLengthBit) & 3;
    const uint32_t final_stops = stops[p + static_cast<int>(final)] >> 1;
    const uint32_t cluster_stops = stops[p + static_cast<int>(cluster)] >> 1;
    finals[p] = (step.finals & ((1u << PositionSteps::kRowShift) - 1)) | (stop & kEndsHere) |
                final_stops << (kFinalField + kStopsBit) |
                cluster_stops << (kClusterField + kStopsBit);
    // The initial fails when nothing or a boundary follows it.
    const uint32_t initial = step.head >> kLengthShift & 3;
    const int q = p + static_cast<int>(initial);
    const uint32_t initial_fails = stops[q] & kStopAfterLetter & step.head >> 1;
    begins[p] = ((step.head & 0xFFFF) + (heads[q] >> 16)) & ~initial_fails;
  };
  int p = filled_ - 1;
  // Only the last character of the line may be followed by its NUL.
  if (p == end_ - 1 && p >= at) {
    first_pass(p, table.at(t + p, rest));
    --p;
  }
  for (; p >= at; --p) first_pass(p, table.at_within(t + p, rest));

  // Then the answers, from the right. Those a position reads lie at most
  // kPastEnd - 1 to its right; they are kept as bits of two registers (bit d:
  // the position d to the right parsed, parsed with an initial), so that one
  // answer waits for the next only a few instructions.
  uint32_t parsed_after = 0;
  uint32_t initial_after = 0;
  for (int d = static_cast<int>(kPastEnd) - 1; d >= 1; --d) {
    uint32_t right = answers[filled_ - 1 + d];  // known, or past the end
    parsed_after = (parsed_after | (right & kParsed)) << 1;
    initial_after = (initial_after | (right & kWithInitial) >> 1) << 1;
  }
  for (int p = filled_ - 1; p >= at; --p) {
    const uint32_t begin = begins[p];
    const uint32_t r = begin >> kLengthShift & 7;
    const uint32_t after = finals[p + static_cast<int>(r)];
    // The syllable ends after its vowel when nothing follows, a boundary
    // follows or the rest begins a syllable of its own.
    const uint32_t ends = (after | parsed_after >> r) & 1;
    // Otherwise the first final, single before cluster, after which nothing
    // follows, a boundary follows or a syllable with an initial follows.
    const uint32_t fin = after >> kFinalField;
    const uint32_t final_takes =
        fin & (fin >> kStopsBit | initial_after >> (r + (fin >> kLengthBit & 3))) & 1;
    const uint32_t clu = after >> kClusterField;
    const uint32_t cluster_takes =
        clu & (clu >> kStopsBit | initial_after >> (r + (clu >> kLengthBit & 3))) & 1;
    const uint32_t parsed = begin & (ends | final_takes | cluster_takes) & kBeginOk;
    const uint32_t with_initial = parsed & begin >> 1;
    const uint32_t no_end = ends ^ 1;
    answers[p] = static_cast<uint8_t>(parsed | with_initial << 1 | (no_end & final_takes) << 2 |
                                      (no_end & (final_takes ^ 1)) << 3);
    parsed_after = (parsed_after | parsed) << 1;
    initial_after = (initial_after | with_initial) << 1;
  }
  if (at < filled_) filled_ = at;
}

}  // namespace muntal
