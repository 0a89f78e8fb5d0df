// The width table and its lookup: a binary search over sorted ranges, with
// ASCII answered at once.
#include "banner/char_width.h"

#include <algorithm>
#include <iterator>

namespace muntal {

namespace {

struct WidthRange {
  uint32_t first;
  uint32_t last;
  int columns;
};

constexpr WidthRange kWidthRanges[] = {
#include "banner/char_width_table.inc"
};

}  // namespace

int char_columns(uint32_t code) {
  if (code < kWidthRanges[0].first) return 1;  // ASCII and the rest of Latin
  const WidthRange* end = std::end(kWidthRanges);
  const WidthRange* range =
      std::upper_bound(std::begin(kWidthRanges), end, code,
                       [](uint32_t c, const WidthRange& r) { return c < r.first; });
  if (range == std::begin(kWidthRanges)) return 1;
  --range;
  return code <= range->last ? range->columns : 1;
}

}  // namespace muntal
