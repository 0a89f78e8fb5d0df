// The state a banner keeps for setting text with a shaper
// (banner/text_setting.cc): each distinct run's glyphs and clusters, laid out
// once per banner (so that lines drawn on several threads never wait on one
// another for a word they have seen), and the scratch of one paragraph.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "typeface/shaper.h"

namespace muntal {

// A cluster of a shaped run: characters HarfBuzz drew as one (a base and its
// marks, a ligature) and their glyphs.
struct ShapedCluster {
  uint32_t first = 0;  // its characters, from the run's start
  uint32_t end = 0;
  uint32_t glyph_begin = 0;  // its glyphs in the run's visual order
  uint32_t glyph_end = 0;
  long advance = 0;    // the font's, in 64ths of a dot
  long ink_right = 0;  // where its last dot ends from its pen, in 64ths; 0 without ink
};

struct ShapedRun {
  std::vector<ShapedGlyph> glyphs;      // visual order, clusters from the run's start
  std::vector<ShapedCluster> clusters;  // logical order
};

// One unit of a paragraph's layout: a cluster, a space, or a piece of plain
// text.
enum class UnitKind : uint8_t { ink, space, plain };
struct LayoutUnit {
  UnitKind kind = UnitKind::ink;
  uint8_t level = 0;  // bidirectional level of its first character
  size_t first = 0;   // its characters in the paragraph
  size_t end = 0;
  ShapedGlyph* glyphs = nullptr;  // ink: its glyphs, in the run kept
  size_t glyph_count = 0;
  long advance = 0;    // ink and space: in 64ths of a dot, spacing and cell added
  long natural = 0;    // ink: the font's own advance
  long spacing = 0;    // ink and space: the letter spacing in it
  long ink_right = 0;  // ink: where its last dot ends, from its pen, in 64ths
  long columns = 0;    // plain: terminal columns
  BreakChance chance = BreakChance::none;  // after its last character
};

// A glyph placed in the line being composed: its dots at a column and a row.
struct PlacedBitmap {
  const GlyphBitmap* bitmap;
  long x;
  long top;
};

// A paragraph's source: for each character its bytes in the input, and
// whether they are plain text whatever the fonts have.
struct SourceBytes {
  uint32_t offset = 0;
  uint32_t length = 0;
  bool plain = false;
};

struct TextSetting {
  std::u32string text;
  std::vector<SourceBytes> sources;
  std::string source_text;
  std::vector<PlacedBitmap> placed;
  // Runs by face, direction, script and characters.
  std::unordered_map<std::u32string, ShapedRun> runs;
  std::unordered_map<std::u32string, ShapedRun> old_runs;
  std::u32string key;
  std::vector<ShapedGlyph> shaped;
  std::vector<int> faces;
  std::vector<uint32_t> scripts;
  std::vector<uint8_t> levels;
  std::vector<BreakChance> chances;
  std::vector<LayoutUnit> units;
  std::vector<size_t> order;
};

}  // namespace muntal
