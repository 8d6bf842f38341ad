#pragma once
#include <optional>
#include <vector>

#include "appcode/views/metre_state.h"

namespace rvx {

// One step of the pattern, the division or the tempo; nullopt when the value stays (at a bound).
std::optional<std::vector<int>> less_count(const std::vector<int>& clicks);
std::optional<std::vector<int>> more_count(const std::vector<int>& clicks);
std::optional<int> less_division(int division);
std::optional<int> more_division(int division);

}  // namespace rvx
