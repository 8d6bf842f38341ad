/*
 * Clamps tempo and count as long long before the cast to int, so huge input cannot wrap; a
 * division is allowed when it has a label.
 */
#include "appcode/utils/metronome_bounds.h"

#include "appcode/const.h"

namespace rvx {

int clamp_tempo(long long value) {
    return static_cast<int>(clamp_bounded<long long>(value, MetronomeConst::MINIMUM_TEMPO, MetronomeConst::MAXIMUM_TEMPO));
}

int clamp_count(long long value) {
    return static_cast<int>(clamp_bounded<long long>(value, MetronomeConst::MINIMUM_COUNT, MetronomeConst::MAXIMUM_COUNT));
}

bool is_allowed_division(int division) { return MetronomeConst::division_label(division) != nullptr; }

}  // namespace rvx
