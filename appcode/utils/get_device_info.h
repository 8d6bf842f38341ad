#pragma once
#include <string>

namespace rvx {

// The device language as a supported upper-case code ("EN", "PL", "DE"); "EN" otherwise.
std::string get_device_language();
std::string get_device_name();
double get_screen_density();

}  // namespace rvx
