/*
 * Scales one side by the ratio of the other.
 */
#include "transfer/jacket_size.h"

#include <algorithm>

namespace varnel {

std::optional<int> RatioSide(int changed, int changedOriginal, int otherOriginal, int otherMax) {
    if (changedOriginal <= 0 || otherOriginal <= 0)
        return std::nullopt;
    const double ratio = double(changed) / double(changedOriginal);
    // 300 x 200 narrowed to 100 gives 66.67, cut to 66 before the clamp.
    const int side = static_cast<int>(ratio * double(otherOriginal));
    return std::clamp(side, kJacketMinSide, otherMax);
}

} // namespace varnel
