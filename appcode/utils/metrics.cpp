/*
 * Keeps density and font scale as process-wide atomics, both 1 until set, so threads may read and
 * write them without a lock.
 */
#include "appcode/utils/metrics.h"

#include <atomic>

namespace rvx {
namespace {
std::atomic<double> g_density{1.0};
std::atomic<double> g_font_scale{1.0};
}  // namespace

double density() { return g_density.load(); }
void set_density(double value) { g_density.store(value); }
double font_scale() { return g_font_scale.load(); }
void set_font_scale(double value) { g_font_scale.store(value); }

}  // namespace rvx
