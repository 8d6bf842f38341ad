#include <gtest/gtest.h>

#include "appcode/views/settings/tile_columns.h"

using rvx::tile_columns;

namespace {

struct ColumnsCase {
    double width_px;
    double density;
    int cols;
};

class TileColumns : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(TileColumns, FollowTheWindowWidth) {
    const ColumnsCase& c = GetParam();
    EXPECT_EQ(tile_columns(c.width_px, c.density), c.cols) << c.width_px << " px at density " << c.density;
}

INSTANTIATE_TEST_SUITE_P(
    Widths, TileColumns,
    ::testing::Values(ColumnsCase{800, 1, 6},       // desktop: 800 // 123 = 6, rows of 6 and 4
                      ColumnsCase{480, 1, 6},       // kiosk: 480 // 70 = 6
                      ColumnsCase{300, 1, 7},       // 300 // 40 = 7
                      ColumnsCase{1080, 2.625, 5},  // phone: 1080 // 445.75 = 2, dp(2) = 5.25 -> 5
                      ColumnsCase{456, 1, 6}, ColumnsCase{1920, 1, 6},
                      ColumnsCase{66, 1, 66},  // the narrowest window with a tile width (1 px)
                      // dp of the quotient rounded half to even: 10.5 -> 10, 9.5 -> 10.
                      ColumnsCase{150, 0.5, 10}, ColumnsCase{190, 0.5, 10},
                      // Too narrow for a positive tile width, or no width: one column, no division by zero.
                      ColumnsCase{65, 1, 1}, ColumnsCase{10, 1, 1}, ColumnsCase{0, 1, 1}, ColumnsCase{-20, 1, 1},
                      ColumnsCase{800, 0, 1}));

}  // namespace
