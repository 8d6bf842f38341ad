#pragma once
#include <vector>

namespace rvx {

// Floored modulo as Python's `%` on floats: the result has the sign of b (-1.6 % 1.5 == 1.4).
double py_mod(double a, double b);

// Direction in degrees (-180..180, counter-clockwise from +x, y up) of (x, y) seen from (cx, cy).
double calculate_angle(double cx, double cy, double x, double y);
// The angle brought into [0, 360).
double normalize_angle(double angle);

// The border line of the dial, in y-up coordinates of a widget at (x, y) of size w x h: from the
// position that angle gives along the border (clockwise from the top-left corner, shifted by
// offset) for length pixels, turning at most one corner. Four numbers, or eight when it turns a
// corner; empty for a widget without border.
std::vector<double> active_edge_points(double angle, double x, double y, double w, double h, double length,
                                       double offset = 60.0);

// State of the rotary dial: accumulates turn about the widget's centre and proposes half steps.
struct JoystickDial {
    static constexpr double rotation_step = 1.5;  // degrees per value step
    double cumulative_rotation = 0.0;            // clockwise positive
    double angle = 0.0;                          // dial position in [0, 360), clockwise up
    double angle_offset = 0.0;                   // touch angle at the previous event
    bool enable_drag = false;

    // A touch-down inside the widget at touch_angle arms the dial.
    void touch_down(double touch_angle);
    // A move to new_angle while armed: +1 for a step up, -1 for a step down, 0 for none.
    // At most one step per move.
    int touch_move(double new_angle);
    void touch_up() { enable_drag = false; }
};

}  // namespace rvx
