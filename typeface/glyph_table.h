// A table from a small number (a code point, a glyph number) to a value made
// once and kept (or taken out again), that many threads read without a lock
// while one at a time adds to it: chunks of entries made when first touched, each entry an atomic
// pointer that is set once. The typefaces that rasterise as they go keep
// their glyphs here, so that drawing in parallel does not queue on a lock.
#pragma once

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace muntal {

template <typename T, size_t kChunkBits = 8, size_t kChunks = (size_t{1} << 13)>
class GlyphTable {
 public:
  static constexpr size_t kCapacity = kChunks << kChunkBits;

  GlyphTable() = default;
  ~GlyphTable() {
    for (auto& chunk : chunks_) {
      Chunk* c = chunk.load(std::memory_order_relaxed);
      if (c == nullptr) continue;
      for (auto& entry : c->entries) delete entry.load(std::memory_order_relaxed);
      delete c;
    }
  }
  GlyphTable(const GlyphTable&) = delete;
  GlyphTable& operator=(const GlyphTable&) = delete;

  // The value at `key`, or null when none was set (or `key` is past the
  // capacity). Needs no lock.
  const T* get(size_t key) const {
    if (key >= kCapacity) return nullptr;
    const Chunk* chunk = chunks_[key >> kChunkBits].load(std::memory_order_acquire);
    if (chunk == nullptr) return nullptr;
    return chunk->entries[key & kChunkMask].load(std::memory_order_acquire);
  }

  // Sets the value at `key` once; the caller holds mutex(). False when
  // `key` is past the capacity (the value is then dropped).
  bool set(size_t key, std::unique_ptr<T> value) {
    if (key >= kCapacity) return false;
    std::atomic<Chunk*>& slot = chunks_[key >> kChunkBits];
    Chunk* chunk = slot.load(std::memory_order_relaxed);
    if (chunk == nullptr) {
      chunk = new Chunk();
      slot.store(chunk, std::memory_order_release);
    }
    std::atomic<T*>& entry = chunk->entries[key & kChunkMask];
    if (entry.load(std::memory_order_relaxed) != nullptr) return true;
    entry.store(value.release(), std::memory_order_release);
    return true;
  }

  // Takes the value at `key` out of the table (null when none was set); the
  // caller holds mutex(), and keeps the value alive for as long as readers
  // may still use what they read before.
  std::unique_ptr<T> take(size_t key) {
    if (key >= kCapacity) return nullptr;
    Chunk* chunk = chunks_[key >> kChunkBits].load(std::memory_order_relaxed);
    if (chunk == nullptr) return nullptr;
    return std::unique_ptr<T>(
        chunk->entries[key & kChunkMask].exchange(nullptr, std::memory_order_acq_rel));
  }

  // The lock of the writers.
  std::mutex& mutex() const { return mutex_; }

 private:
  static constexpr size_t kChunkMask = (size_t{1} << kChunkBits) - 1;
  struct Chunk {
    std::atomic<T*> entries[size_t{1} << kChunkBits] = {};
  };
  std::atomic<Chunk*> chunks_[kChunks] = {};
  mutable std::mutex mutex_;
};

// The same for numbers: each entry a number set once, read without a lock;
// `kUnset` until then.
template <size_t kChunkBits = 8, size_t kChunks = (size_t{1} << 13)>
class NumberTable {
 public:
  static constexpr int32_t kUnset = INT32_MIN;
  static constexpr size_t kCapacity = kChunks << kChunkBits;

  NumberTable() = default;
  ~NumberTable() {
    for (auto& chunk : chunks_) delete chunk.load(std::memory_order_relaxed);
  }
  NumberTable(const NumberTable&) = delete;
  NumberTable& operator=(const NumberTable&) = delete;

  int32_t get(size_t key) const {
    if (key >= kCapacity) return kUnset;
    const Chunk* chunk = chunks_[key >> kChunkBits].load(std::memory_order_acquire);
    if (chunk == nullptr) return kUnset;
    return chunk->entries[key & kChunkMask].load(std::memory_order_acquire);
  }

  // The caller holds mutex(); a key past the capacity is not kept.
  void set(size_t key, int32_t value) {
    if (key >= kCapacity) return;
    std::atomic<Chunk*>& slot = chunks_[key >> kChunkBits];
    Chunk* chunk = slot.load(std::memory_order_relaxed);
    if (chunk == nullptr) {
      chunk = new Chunk();
      for (auto& entry : chunk->entries) entry.store(kUnset, std::memory_order_relaxed);
      slot.store(chunk, std::memory_order_release);
    }
    chunk->entries[key & kChunkMask].store(value, std::memory_order_release);
  }

  std::mutex& mutex() const { return mutex_; }

 private:
  static constexpr size_t kChunkMask = (size_t{1} << kChunkBits) - 1;
  struct Chunk {
    std::atomic<int32_t> entries[size_t{1} << kChunkBits];
  };
  std::atomic<Chunk*> chunks_[kChunks] = {};
  mutable std::mutex mutex_;
};

}  // namespace muntal
