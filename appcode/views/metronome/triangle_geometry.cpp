#include "appcode/views/metronome/triangle_geometry.h"

#include <cmath>

namespace rvx {

std::array<double, 6> triangle_points(bool left_side, double x, double y, double w, double h) {
    if (left_side) return {x, y + h, x + w, y + h, x, y};
    return {x + w, y, x, y, x + w, y + h};
}

namespace {
// Distance of p from the line through a and b, negative on the side of the origin when a is the
// lower-left end (y down).
double distance_from_line(const QPointF& a, const QPointF& b, const QPointF& p) {
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    if (length == 0) return 0;
    return (d.x() * (p.y() - a.y()) - d.y() * (p.x() - a.x())) / length;
}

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

TriangleText fit_triangle_text(bool left_side, double w, double h, const TextInk& ink, const TriangleTextRule& rule) {
    const double inset = rule.line_inset;
    const QPointF diagonal[2] = {{0, h}, {w, 0}};
    const QPointF drawn[2] = {{inset, h - inset}, {w - inset, inset}};
    // The ink's corner nearest the diagonal decides: bottom-right of the upper-left half's text,
    // top-left of the lower-right half's.
    const double side = left_side ? -1 : 1;
    const auto fits = [&](const TriangleText& t) {
        const QRectF r = ink(t.font_size);
        const QPointF corner = left_side ? QPointF(t.pad_x + r.right(), t.pad_y + r.bottom())
                                         : QPointF(w - t.pad_x + r.left(), h - t.pad_y + r.top());
        return side * distance_from_line(diagonal[0], diagonal[1], corner) >= rule.clearance &&
               side * distance_from_line(drawn[0], drawn[1], corner) >= rule.clearance;
    };
    constexpr int kPadSteps = 10;
    for (double font = rule.wanted.font_size; font >= rule.least_font; font -= 1) {
        for (int step = kPadSteps; step >= 0; --step) {
            const double share = static_cast<double>(step) / kPadSteps;
            const TriangleText t{font, rule.least_pad + share * (rule.wanted.pad_x - rule.least_pad),
                                 rule.least_pad + share * (rule.wanted.pad_y - rule.least_pad)};
            if (fits(t)) return t;
        }
    }
    return {rule.least_font, rule.least_pad, rule.least_pad};
}

}  // namespace rvx
