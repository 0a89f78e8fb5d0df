// A hash index over a constant table of NUL-terminated spellings, built at
// compile time, that finds the position of an exact spelling in a few compares.
// The syllable table and the stand-alone letter table use it for their lookups.
// Every spelling is at most 8 bytes, so each is kept packed in one 64-bit key:
// a lookup packs the text once and compares whole keys, touching neither the
// table's strings nor more than one or two slots.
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
  // The longest spelling an index can hold.
  static constexpr int kMaxLength = 8;

  constexpr SpellingIndex(const char* const* spellings, int count) {
    for (int16_t& slot : positions_) slot = -1;
    for (int i = 0; i < count; ++i) {
      uint64_t key = 0;
      int length = pack(spellings[i], &key);
      // A longer spelling cannot be packed; this stops the build.
      if (length > kMaxLength) throw "spelling longer than an index key";
      if (length > max_length_) max_length_ = length;
      for (uint32_t slot = hash(key);; slot = (slot + 1) & (kSlots - 1)) {
        if (positions_[slot] < 0) {
          positions_[slot] = static_cast<int16_t>(i);
          keys_[slot] = key;
          break;
        }
        // A later duplicate must not shadow the first entry, as in a walk.
        if (keys_[slot] == key) break;
      }
    }
  }

  constexpr int find(const char* text) const {
    uint64_t key = 0;
    // Anything longer than the longest spelling cannot match; packing stops
    // early, so a long run of text costs no more than a short one.
    if (pack(text, &key) > max_length_) return -1;
    for (uint32_t slot = hash(key); positions_[slot] >= 0; slot = (slot + 1) & (kSlots - 1)) {
      if (keys_[slot] == key) return positions_[slot];
    }
    return -1;
  }

 private:
  // The first bytes of `text`, up to its NUL, into `key` (first byte lowest);
  // the length, or kMaxLength + 1 when the text is longer than a key holds.
  static constexpr int pack(const char* text, uint64_t* key) {
    uint64_t k = 0;
    int n = 0;
    for (; n < kMaxLength && text[n] != '\0'; ++n) {
      k |= uint64_t{static_cast<unsigned char>(text[n])} << (8 * n);
    }
    if (n == kMaxLength && text[n] != '\0') return kMaxLength + 1;
    *key = k;
    return n;
  }

  static constexpr int slot_bits() {
    int bits = 0;
    while ((1 << bits) < kSlots) ++bits;
    return bits;
  }

  // Multiplicative hashing: the top bits of the key times an odd constant.
  static constexpr uint32_t hash(uint64_t key) {
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - slot_bits()));
  }

  int max_length_ = 0;
  uint64_t keys_[kSlots] = {};
  int16_t positions_[kSlots] = {};
};

}  // namespace muntal
