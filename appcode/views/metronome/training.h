#pragma once
#include <random>
#include <vector>

namespace rvx {

// An accent followed by normal clicks, length beats in all (clamped to 1..12).
std::vector<int> click_pattern_of_length(int length);
// A pattern whose length is drawn uniformly from 1..MAXIMUM_COUNT.
std::vector<int> random_click_pattern(std::mt19937& generator);
// The process's generator, seeded by the system once.
std::mt19937& training_random_generator();

}  // namespace rvx
