#pragma once
#include <string>
#include <utility>
#include <vector>

#include "appcode/utils/json.h"

namespace rvx {

// What the song editor starts with for a song's field map (empty for a new song), and how its
// click pattern follows the count-to.

// The count-to drop-down's first entry (shown text, value): the stored count when it is set and
// not 0, kept within 1..12 (above 12 gives 12, below 1 gives 1); otherwise ("4", 4).
std::pair<std::string, int> initial_count_to(const Json& data);
// The division drop-down's first entry (label, value): the stored division when it is one of the
// six offered; otherwise ("4", 4), the division the song is played with.
std::pair<std::string, int> initial_division(const Json& data);
// The pattern the editor shows: the stored click_order when it is a list of integers that is not
// empty, otherwise [2, 1, 1, 1]; then fitted to count (see resized_pattern), so a stored song
// whose metre and pattern disagree opens with a pattern of its metre.
std::vector<int> initial_click_order(const Json& data, int count);
// The pattern after a new count-to: longer adds normal beats (1) at the end, shorter drops the
// last beats, equal (or a count below 1) leaves it as it is.
std::vector<int> resized_pattern(const std::vector<int>& clicks, int count);

}  // namespace rvx
