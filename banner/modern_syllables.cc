// The syllable index of every modern syllable, worked out once from the
// spellings of the syllable table: a KS X 1001 syllable's spelling names its
// parts, so its Unicode offset; the offsets that no table entry takes are
// numbered on from 2350 in Unicode order.
#include "banner/modern_syllables.h"

#include <array>
#include <cstring>

#include "banner/syllable_table.h"

namespace muntal {

namespace {

// The canonical spellings of the parts, in Unicode's order.
constexpr const char* kInitialSpellings[kInitialCount] = {"k",  "kk", "n",  "t",  "tt", "r", "m",
                                                          "p",  "pp", "s",  "ss", "",   "j", "jj",
                                                          "ch", "kh", "th", "ph", "h"};
constexpr const char* kVowelSpellings[kVowelCount] = {"a",  "ae", "ya", "yae", "eo", "e",   "yeo",
                                                      "ye", "o",  "wa", "wae", "oe", "yo",  "u",
                                                      "wo", "we", "wi", "yu",  "eu", "eui", "i"};
constexpr const char* kFinalSpellings[kFinalCount] = {
    "",    "k",  "kk", "ks", "n",  "nj", "nh", "t",  "l", "lk", "lm", "lp", "ls", "lth",
    "lph", "lh", "m",  "p",  "ps", "s",  "ss", "ng", "j", "ch", "kh", "th", "ph", "h"};

constexpr int kMaxSpelling = 8;  // initial 2 + vowel 3 + final 3, as "kkwaelth"

// Vowel spellings are made of these letters only, and consonant spellings of
// none of them, so a spelling splits into its three parts at the first and
// the last vowel letter.
bool is_vowel_letter(char c) {
  return c != '\0' && std::strchr("aeiouwy", c) != nullptr;
}

// Position of the part spelled by [begin, end) in `spellings`, or -1.
int find_part(const char* const* spellings, int count, const char* begin, const char* end) {
  size_t length = static_cast<size_t>(end - begin);
  for (int i = 0; i < count; ++i) {
    if (std::strlen(spellings[i]) == length && std::memcmp(spellings[i], begin, length) == 0) {
      return i;
    }
  }
  return -1;
}

// Unicode offset of the syllable with this canonical spelling, or -1.
int offset_of_spelling(const char* spelling) {
  const char* vowel = spelling;
  while (*vowel != '\0' && !is_vowel_letter(*vowel)) ++vowel;
  const char* final = vowel;
  while (is_vowel_letter(*final)) ++final;
  const char* end = final + std::strlen(final);
  int i = find_part(kInitialSpellings, kInitialCount, spelling, vowel);
  int v = find_part(kVowelSpellings, kVowelCount, vowel, final);
  int f = find_part(kFinalSpellings, kFinalCount, final, end);
  if (i < 0 || v < 0 || f < 0) return -1;
  return syllable_offset_of({i, v, f});
}

struct ModernSyllableMap {
  std::array<int16_t, kModernSyllableCount> index_of_offset;
  std::array<int16_t, kModernSyllableCount> offset_of_index;
};

const ModernSyllableMap& modern_syllable_map() {
  static const ModernSyllableMap map = [] {
    ModernSyllableMap m;
    m.index_of_offset.fill(-1);
    for (int i = 0; i < kSyllableCount; ++i) {
      int offset = offset_of_spelling(SyllableTable[i]);
      m.index_of_offset[static_cast<size_t>(offset)] = static_cast<int16_t>(i);
    }
    int next = kSyllableCount;
    for (int offset = 0; offset < kModernSyllableCount; ++offset) {
      int16_t& index = m.index_of_offset[static_cast<size_t>(offset)];
      if (index < 0) index = static_cast<int16_t>(next++);
      m.offset_of_index[static_cast<size_t>(index)] = static_cast<int16_t>(offset);
    }
    return m;
  }();
  return map;
}

// The CP949 extension: trail bytes per lead byte, and where the leads whose
// high trails are EUC-KR's begin.
constexpr int kFirstCp949Lead = 0x81;
constexpr int kFirstShortLead = 0xA1;
constexpr int kLongLeadTrails = 26 + 26 + 126;  // 0x41-0x5A, 0x61-0x7A, 0x81-0xFE
constexpr int kShortLeadTrails = 26 + 26 + 32;  // 0x41-0x5A, 0x61-0x7A, 0x81-0xA0

// Position of a trail byte among 0x41-0x5A, 0x61-0x7A, 0x81-0xFE, or -1.
int cp949_trail_position(int trail) {
  if (trail >= 0x41 && trail <= 0x5A) return trail - 0x41;
  if (trail >= 0x61 && trail <= 0x7A) return 26 + trail - 0x61;
  if (trail >= 0x81 && trail <= 0xFE) return 52 + trail - 0x81;
  return -1;
}

int cp949_trail_at(int position) {
  if (position < 26) return 0x41 + position;
  if (position < 52) return 0x61 + position - 26;
  return 0x81 + position - 52;
}

}  // namespace

int modern_syllable_index(int offset) {
  if (offset < 0 || offset >= kModernSyllableCount) return -1;
  return modern_syllable_map().index_of_offset[static_cast<size_t>(offset)];
}

int modern_syllable_offset(int index) {
  if (index < 0 || index >= kModernSyllableCount) return -1;
  return modern_syllable_map().offset_of_index[static_cast<size_t>(index)];
}

int lookup_modern_syllable(const char* spelling) {
  // Longer than any canonical spelling: not one, however long it is.
  for (int n = 0; spelling[n] != '\0'; ++n) {
    if (n == kMaxSpelling) return -1;
  }
  return modern_syllable_index(offset_of_spelling(spelling));
}

namespace {

// A part's spelling padded to 4 bytes, and its length: a syllable's spelling
// is then three stores of 4 bytes, each at the end of the one before, with no
// walk to find the ends (Hangul text spells every syllable outside KS X 1001
// so).
struct PaddedPart {
  char bytes[4];
  uint8_t length;
};
template <size_t N>
constexpr std::array<PaddedPart, N> padded_parts(const char* const (&spellings)[N]) {
  std::array<PaddedPart, N> parts{};
  for (size_t i = 0; i < N; ++i) {
    uint8_t n = 0;
    while (spellings[i][n] != '\0') {
      parts[i].bytes[n] = spellings[i][n];
      ++n;
    }
    parts[i].length = n;
  }
  return parts;
}
constexpr auto kPaddedInitials = padded_parts(kInitialSpellings);
constexpr auto kPaddedVowels = padded_parts(kVowelSpellings);
constexpr auto kPaddedFinals = padded_parts(kFinalSpellings);
// The last store begins at most at initial 2 + vowel 3 and takes 4 bytes:
// within the 9 bytes of the spelling and its NUL.
static_assert(2 + 3 + 4 <= kMaxSpelling + 1);

}  // namespace

int spell_modern_syllable(int index, char* out) {
  int offset = modern_syllable_offset(index);
  if (offset < 0) return -1;
  SyllableParts parts = syllable_parts_of(offset);
  const PaddedPart& initial = kPaddedInitials[static_cast<size_t>(parts.initial)];
  const PaddedPart& vowel = kPaddedVowels[static_cast<size_t>(parts.vowel)];
  const PaddedPart& final = kPaddedFinals[static_cast<size_t>(parts.final)];
  size_t n = 0;
  std::memcpy(out, initial.bytes, 4);
  n += initial.length;
  std::memcpy(out + n, vowel.bytes, 4);
  n += vowel.length;
  std::memcpy(out + n, final.bytes, 4);
  n += final.length;
  out[n] = '\0';
  return static_cast<int>(n);
}

bool modern_syllable_spelling(int index, char* out) {
  return spell_modern_syllable(index, out) >= 0;
}

int syllable_of_cp949_code(uint16_t code) {
  int lead = code >> 8;
  int position = cp949_trail_position(code & 0xFF);
  if (lead < kFirstCp949Lead || position < 0) return -1;
  int rank = 0;
  if (lead < kFirstShortLead) {
    rank = (lead - kFirstCp949Lead) * kLongLeadTrails + position;
  } else {
    if (position >= kShortLeadTrails) return -1;
    rank = (kFirstShortLead - kFirstCp949Lead) * kLongLeadTrails +
           (lead - kFirstShortLead) * kShortLeadTrails + position;
  }
  if (rank >= kOtherSyllableCount) return -1;
  return kSyllableCount + rank;
}

uint16_t cp949_code_of_syllable(int index) {
  int rank = index - kSyllableCount;
  if (rank < 0 || rank >= kOtherSyllableCount) return 0;
  constexpr int kLongRanks = (kFirstShortLead - kFirstCp949Lead) * kLongLeadTrails;
  int lead = 0;
  int position = 0;
  if (rank < kLongRanks) {
    lead = kFirstCp949Lead + rank / kLongLeadTrails;
    position = rank % kLongLeadTrails;
  } else {
    lead = kFirstShortLead + (rank - kLongRanks) / kShortLeadTrails;
    position = (rank - kLongRanks) % kShortLeadTrails;
  }
  return static_cast<uint16_t>(lead << 8 | cp949_trail_at(position));
}

}  // namespace muntal
