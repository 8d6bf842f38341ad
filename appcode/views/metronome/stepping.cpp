/*
 * Works out single steps on values passed in and returns the result, leaving the caller to store
 * it. The pattern's length is the beat count, so changing the count means dropping or adding a
 * beat at the end.
 */
#include "appcode/views/metronome/stepping.h"

#include <algorithm>

#include "appcode/const.h"

namespace rvx {

std::optional<std::vector<int>> less_count(const std::vector<int>& clicks) {
    if (static_cast<int>(clicks.size()) <= MetronomeConst::MINIMUM_COUNT) return std::nullopt;
    // Earlier beats keep their strengths: {3, 1, 2} becomes {3, 1}.
    return std::vector<int>(clicks.begin(), clicks.end() - 1);
}

std::optional<std::vector<int>> more_count(const std::vector<int>& clicks) {
    if (static_cast<int>(clicks.size()) >= MetronomeConst::MAXIMUM_COUNT) return std::nullopt;
    std::vector<int> out = clicks;
    out.push_back(1);  // a new beat is a normal one
    return out;
}

namespace {
// Position of division in the division sequence, or -1.
int division_index(const std::vector<int>& seq, int division) {
    auto it = std::find(seq.begin(), seq.end(), division);
    return it == seq.end() ? -1 : static_cast<int>(it - seq.begin());
}
}  // namespace

std::optional<int> less_division(int division) {
    const auto seq = MetronomeConst::get_supported_divisions();
    const int i = division_index(seq, division);
    // Covers both the first entry (0) and a division not in the sequence (-1).
    if (i <= 0) return std::nullopt;
    return seq[i - 1];
}

std::optional<int> more_division(int division) {
    const auto seq = MetronomeConst::get_supported_divisions();
    const int i = division_index(seq, division);
    // The unknown case needs its own test, since -1 + 1 would otherwise pick the first entry.
    if (i < 0 || i + 1 >= static_cast<int>(seq.size())) return std::nullopt;
    return seq[i + 1];
}

}  // namespace rvx
