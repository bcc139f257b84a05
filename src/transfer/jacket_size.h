// The target size of a jacket picture within the display's 160 x 128 dots,
// and the side that follows when the picture's proportions are kept.
#pragma once

#include <optional>

namespace varnel {

constexpr int kJacketMinSide = 8;
constexpr int kJacketMaxWidth = 160;
constexpr int kJacketMaxHeight = 128;
constexpr int kJacketDefaultSide = 128;

// The other side for a changed one, keeping the picture's proportions:
// changed / changedOriginal x otherOriginal, cut to whole dots and held
// within kJacketMinSide and otherMax. Nothing without a picture (an original
// side of 0).
std::optional<int> RatioSide(int changed, int changedOriginal, int otherOriginal, int otherMax);

} // namespace varnel
