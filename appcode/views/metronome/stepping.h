#pragma once
#include <optional>
#include <vector>

namespace rvx {

// A bounded number's assignment: above the maximum stores the maximum, anything else outside
// [minimum, maximum] the minimum.
template <typename T>
T clamp_bounded(T value, T minimum, T maximum) {
    if (value >= minimum && value <= maximum) return value;
    return value > maximum ? maximum : minimum;
}

int clamp_tempo(long long value);
int clamp_count(long long value);
bool is_allowed_division(int division);

// One step of the pattern, the division or the tempo; nullopt when the value stays (at a bound).
std::optional<std::vector<int>> less_count(const std::vector<int>& clicks);
std::optional<std::vector<int>> more_count(const std::vector<int>& clicks);
std::optional<int> less_division(int division);
std::optional<int> more_division(int division);

}  // namespace rvx
