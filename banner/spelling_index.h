// A hash index over a constant table of NUL-terminated spellings, built at
// compile time, that finds the position of an exact spelling in a few compares.
// The syllable table and the stand-alone letter table use it for their lookups.
#pragma once

#include <cstdint>

namespace muntal {

// Index over `count` spellings; `kSlots` must be a power of two larger than the
// count. find() gives what a walk from the first entry gives: the position of
// the first entry equal to the text, byte for byte, or -1.
template <int kSlots>
class SpellingIndex {
  static_assert((kSlots & (kSlots - 1)) == 0, "slot count must be a power of two");

 public:
  constexpr SpellingIndex(const char* const* spellings, int count) : spellings_(spellings) {
    for (int16_t& slot : slots_) slot = -1;
    for (int i = 0; i < count; ++i) {
      int length = 0;
      uint32_t slot = hash(spellings[i], &length);
      if (length > max_length_) max_length_ = length;
      for (;; slot = (slot + 1) & (kSlots - 1)) {
        if (slots_[slot] < 0) {
          slots_[slot] = static_cast<int16_t>(i);
          break;
        }
        // A later duplicate must not shadow the first entry, as in a walk.
        if (equal(spellings[slots_[slot]], spellings[i])) break;
      }
    }
  }

  constexpr int find(const char* text) const {
    int length = 0;
    uint32_t slot = hash(text, &length, max_length_ + 1);
    // Anything longer than the longest spelling cannot match; stop hashing it
    // early so that a long run of text costs no more than a short one.
    if (length > max_length_) return -1;
    for (; slots_[slot] >= 0; slot = (slot + 1) & (kSlots - 1)) {
      if (equal(spellings_[slots_[slot]], text)) return slots_[slot];
    }
    return -1;
  }

 private:
  // FNV-1a over at most `limit` bytes; `length` receives the bytes hashed.
  static constexpr uint32_t hash(const char* text, int* length, int limit = 1 << 30) {
    uint32_t h = 2166136261u;
    int n = 0;
    for (; n < limit && text[n] != '\0'; ++n) {
      h = (h ^ static_cast<unsigned char>(text[n])) * 16777619u;
    }
    *length = n;
    return (h ^ (h >> 15)) & (kSlots - 1);
  }

  static constexpr bool equal(const char* a, const char* b) {
    for (; *a == *b; ++a, ++b) {
      if (*a == '\0') return true;
    }
    return false;
  }

  const char* const* spellings_;
  int max_length_ = 0;
  int16_t slots_[kSlots] = {};
};

}  // namespace muntal
