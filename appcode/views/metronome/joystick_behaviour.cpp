/*
 * Turns finger positions around a centre into step proposals and a border line. touch_down sets
 * the reference angle, each touch_move measures from the previous event and banks the turn until
 * it reaches rotation_step, and active_edge_points maps a dial angle onto the rectangle's outline.
 */
#include "appcode/views/metronome/joystick_behaviour.h"

#include <cmath>
#include <numbers>

namespace rvx {

double py_mod(double a, double b) {
    double mod = std::fmod(a, b);
    if (mod != 0.0) {
        // fmod follows the sign of a: -1.6 mod 1.5 comes out as -0.1, and adding b lifts it to
        // 1.4.
        if ((b < 0) != (mod < 0)) mod += b;
    } else {
        mod = std::copysign(0.0, b);
    }
    return mod;
}

double calculate_angle(double cx, double cy, double x, double y) {
    return std::atan2(y - cy, x - cx) * 180.0 / std::numbers::pi;
}

double normalize_angle(double angle) {
    double a = py_mod(angle, 360.0);
    if (a < 0) a += 360.0;
    return a;
}

std::vector<double> active_edge_points(double angle, double x, double y, double w, double h, double length,
                                       double offset) {
    const double perimeter = 2.0 * (w + h);
    if (perimeter <= 0.0) return {};
    // Distance travelled along the border. With w 100, h 50 and offset 60, angle 60 gives 50 + 60
    // = 110, which is 10 down the right side; a length of 50 then runs 40 to the bottom corner and
    // the excess e = 10 continues left along the bottom.
    const double p = py_mod(py_mod(angle, 360.0) / 360.0 * perimeter + offset, perimeter);
    const double L = length;
    double sx, sy, ex, ey;
    if (p <= w) {
        sx = x + p, sy = y + h, ex = sx + L, ey = sy;
        if (ex > x + w) {
            const double e = ex - (x + w);
            return {sx, sy, x + w, y + h, x + w, y + h, x + w, y + h - e};
        }
    } else if (p <= w + h) {
        sx = x + w, sy = y + h - (p - w), ex = sx, ey = sy - L;
        if (ey < y) {
            const double e = y - ey;
            return {sx, sy, x + w, y, x + w, y, x + w - e, y};
        }
    } else if (p <= 2 * w + h) {
        sx = x + w - (p - w - h), sy = y, ex = sx - L, ey = sy;
        if (ex < x) {
            const double e = x - ex;
            return {sx, sy, x, y, x, y, x, y + e};
        }
    } else {
        sx = x, sy = y + (p - 2 * w - h), ex = sx, ey = sy + L;
        if (ey > y + h) {
            const double e = ey - (y + h);
            return {sx, sy, x, y + h, x, y + h, x + e, y + h};
        }
    }
    return {sx, sy, ex, ey};
}

void JoystickDial::touch_down(double touch_angle) {
    angle_offset = touch_angle;
    cumulative_rotation = 0.0;
    enable_drag = true;
}

int JoystickDial::touch_move(double new_angle) {
    if (!enable_drag) return 0;
    double diff = new_angle - angle_offset;
    // Takes the short way across the ±180 seam: from 170 to -170 the raw difference is -340,
    // corrected to a counter-clockwise 20.
    if (diff > 180.0)
        diff -= 360.0;
    else if (diff < -180.0)
        diff += 360.0;
    cumulative_rotation -= diff;
    int step = 0;
    if (std::abs(cumulative_rotation) >= rotation_step) {
        step = cumulative_rotation >= 0 ? 1 : -1;
        // Only the remainder carries over: a total of 4.0 proposes one step up and leaves 1.0.
        cumulative_rotation = py_mod(cumulative_rotation, rotation_step);
    }
    angle = normalize_angle(angle - diff);
    angle_offset = new_angle;
    return step;
}

}  // namespace rvx
