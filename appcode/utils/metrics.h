#pragma once

namespace rvx {

// Density-independent pixels: 1 on the desktop; tests and mobile platforms set another density.
double density();
void set_density(double value);
double font_scale();
void set_font_scale(double value);

inline double dp(double value) { return value * density(); }
inline double sp(double value) { return value * density() * font_scale(); }

}  // namespace rvx
