#pragma once

namespace rvx {

// The bounds of tempo, metre and division that both playing tabs apply.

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

}  // namespace rvx
