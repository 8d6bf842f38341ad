#pragma once
#include <QRectF>
#include <array>
#include <functional>

namespace rvx {

// Corners x1, y1, x2, y2, x3, y3 (y up) of one half of the rectangle (x, y, w, h) cut along its
// diagonal from lower-left to upper-right: the upper-left half when left_side, else the lower-right
// one. Both run clockwise.
std::array<double, 6> triangle_points(bool left_side, double x, double y, double w, double h);

// Whether (px, py) lies strictly inside the clockwise triangle tri (as triangle_points gives):
// a point on any edge is outside.
bool point_in_triangle(double px, double py, const std::array<double, 6>& tri);

// How a triangle's text is set: its font size and its padding from the corner it stands in.
struct TriangleText {
    double font_size = 0;
    double pad_x = 0;
    double pad_y = 0;
};

// What the text must keep to: the setting it has where it fits, the least padding and font size
// it may take, its distance from the diagonal, and how far short of the corners the diagonal's
// drawn line ends.
struct TriangleTextRule {
    TriangleText wanted;
    double least_pad = 0;
    double least_font = 0;
    double clearance = 0;
    double line_inset = 0;
};

// The ink of the text at a font size (y down), relative to the corner it is set in: the top-left
// corner of its line for the upper-left half, the bottom-right corner for the lower-right half.
using TextInk = std::function<QRectF(double font_size)>;

// The setting of the text of one half of a w x h rectangle (y down; left_side as triangle_points)
// at which its ink lies inside its own half, the clearance away from the diagonal and from the
// drawn line: `wanted` where that fits; else the padding shrinks towards least_pad, and then the
// font, a pixel at a time, towards least_font (the least of both where nothing fits).
TriangleText fit_triangle_text(bool left_side, double w, double h, const TextInk& ink, const TriangleTextRule& rule);

}  // namespace rvx
