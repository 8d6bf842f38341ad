/*
 * Builds click patterns, 2 for the leading accent and 1 for the other beats, at a given or a
 * random length.
 */
#include "appcode/views/metronome/training.h"

#include "appcode/const.h"
#include "appcode/views/metronome/stepping.h"

namespace rvx {

std::vector<int> click_pattern_of_length(int length) {
    std::vector<int> out(static_cast<std::size_t>(clamp_count(length)), 1);
    // The clamp leaves at least one element to write: length 0 gives {2}, 3 gives {2, 1, 1}.
    out[0] = 2;
    return out;
}

std::vector<int> random_click_pattern(std::mt19937& generator) {
    std::uniform_int_distribution<int> length(MetronomeConst::MINIMUM_COUNT, MetronomeConst::MAXIMUM_COUNT);
    return click_pattern_of_length(length(generator));
}

std::mt19937& training_random_generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

}  // namespace rvx
