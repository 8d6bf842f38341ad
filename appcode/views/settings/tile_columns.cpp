#include "appcode/views/settings/tile_columns.h"

#include <cmath>

namespace rvx {

int tile_columns(double width_px, double density) {
    const double max_tile_width = std::floor(width_px * density / 6) - 10 * density;
    // The division below needs a positive tile width.
    if (!(max_tile_width > 0) || !(width_px > 0)) return 1;
    // The pixel width is divided, not dp(width); dp scales the quotient.
    const double cols = std::nearbyint(std::floor(width_px / max_tile_width) * density);  // half to even
    return cols < 1 ? 1 : static_cast<int>(cols);
}

}  // namespace rvx
