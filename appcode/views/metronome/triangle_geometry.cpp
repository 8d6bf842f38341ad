#include "appcode/views/metronome/triangle_geometry.h"

namespace rvx {

std::array<double, 6> triangle_points(bool left_side, double x, double y, double w, double h) {
    if (left_side) return {x, y + h, x + w, y + h, x, y};
    return {x + w, y, x, y, x + w, y + h};
}

namespace {
double sign(double ux, double uy, double vx, double vy, double wx, double wy) {
    return (ux - wx) * (vy - wy) - (vx - wx) * (uy - wy);
}
}  // namespace

bool point_in_triangle(double px, double py, const std::array<double, 6>& t) {
    const bool first = sign(px, py, t[0], t[1], t[2], t[3]) < 0.0;
    const bool second = sign(px, py, t[2], t[3], t[4], t[5]) < 0.0;
    const bool third = sign(px, py, t[4], t[5], t[0], t[1]) < 0.0;
    // Clockwise corners: strictly inside is three negative signs. Requiring them (rather than
    // three equal signs) keeps a collapsed, zero-size triangle from taking every point.
    return first && second && third;
}

}  // namespace rvx
