// Effects on the dots of a banner line. With an effect on (or vertical
// setting), the banner turns each finished block into its dots -- a raster of
// rows x columns -- changes them in the order the options were given, and
// hands the renderer a block whose glyphs are that raster, so that every form
// draws every effect and its decoder reads it back. Without one, nothing here
// runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "banner/dots.h"
#include "banner/layout.h"
#include "banner/renderer.h"
#include "banner/vertical.h"
#include "base/option_state.h"
#include "base/output.h"
#include "typeface/typeface.h"

namespace muntal {

// One effect; `padding` is the border's blank dots inside the frame.
void apply_effect(const EffectStep& step, int padding, DotRaster& raster);
// The options' effects from `first` on, in their order.
void apply_effects(const OptionState& options, DotRaster& raster, int first = 0);

// Sets the dots of the glyphs of `block` into `raster` (made as tall as its
// typeface and as wide as the block), the top left at (0, 0).
void rasterise_block(const BlockLayout& block, const DotScale& scale, DotRaster& raster);

// A typeface of the strips of a raster, at most kMaxGlyphWidth dots each;
// its glyphs are numbered from 0, left to right.
class RasterTypeface final : public Typeface {
 public:
  explicit RasterTypeface(const DotRaster& raster);
  GlyphId find(char32_t) const override { return kNoGlyph; }
  GlyphShape shape(GlyphId glyph) const override {
    return strips_[static_cast<size_t>(glyph)].shape(widths_[static_cast<size_t>(glyph)]);
  }
  int strips() const { return static_cast<int>(strips_.size()); }

 private:
  std::vector<PackedDots> strips_;
  std::vector<int> widths_;
};

// The rows a raster is cut to: a renderer draws at most kMaxGlyphHeight.
void limit_raster(DotRaster& raster);

// The banner's dot stage: effects and vertical setting between the layout
// and the renderer.
class DotStage {
 public:
  explicit DotStage(const OptionState& options) : options_(options) {}
  ~DotStage();
  // Whether the settings ask for the stage.
  static bool wanted(const OptionState& options) {
    return options.effect_count > 0 || options.setting != Setting::horizontal;
  }
  bool vertical() const { return options_.setting != Setting::horizontal; }

  // A finished block of the layout. Across, it is drawn at once; vertically
  // it goes on the column of the input line.
  // `code_points` names the characters the glyphs draw (for vertical setting).
  void block(const BlockLayout& block, const DotScale& scale,
             const std::unordered_map<GlyphId, char32_t>& code_points, Renderer& renderer,
             Output& out);
  // Vertically: the input line ends, and so does its column.
  void line_end(Renderer& renderer, Output& out);
  // Draws what is held (before text passed through, at the end).
  void finish(Renderer& renderer, Output& out);

 private:
  // Draws `raster` (the effects not yet applied) and `text` after it.
  void draw(DotRaster& raster, const std::string& text, Renderer& renderer, Output& out);
  void draw_group(Renderer& renderer, Output& out);
  // Puts a finished column in the group, drawing the group first when the
  // column does not fit beside it.
  void add_column(VerticalColumn&& column, Renderer& renderer, Output& out);

  const OptionState& options_;
  DotRaster raster_;  // the block across, while it is drawn
  int gap_rows_ = 1;  // under the block across (BlockLayout::gap_rows)
  // Vertical setting: the columns of the group under construction, the
  // first the rightmost, and the column of the current line.
  std::vector<VerticalColumn> columns_;
  VerticalColumn current_{};
  bool column_open_ = false;
  long group_dots_ = 0;  // dots across the group's columns and the gaps between them
  DotScale scale_{};
  InkCell ink_{};
  bool ink_known_ = false;
  int height_ = 0;  // of the typeface of the last block
};

}  // namespace muntal
