#pragma once
#include <array>

namespace rvx {

// Corners x1, y1, x2, y2, x3, y3 (y up) of one half of the rectangle (x, y, w, h) cut along its
// diagonal from lower-left to upper-right: the upper-left half when left_side, else the lower-right
// one. Both run clockwise.
std::array<double, 6> triangle_points(bool left_side, double x, double y, double w, double h);

// Whether (px, py) lies strictly inside the clockwise triangle tri (as triangle_points gives):
// a point on any edge is outside.
bool point_in_triangle(double px, double py, const std::array<double, 6>& tri);

}  // namespace rvx
