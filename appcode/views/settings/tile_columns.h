#pragma once

namespace rvx {

// The settings grid's column count for a window width_px pixels wide at the given display density:
// max_tile_width = dp(width) // 6 - dp(10), columns = dp(width // max_tile_width) rounded half to
// even (// is floor division on reals). A window too narrow for a positive tile width (at density 1,
// under 66 px), or of no width at all, gets one column.
int tile_columns(double width_px, double density);

}  // namespace rvx
