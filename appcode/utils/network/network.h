#pragma once
#include <string>

namespace rvx {

// Whether a network connection is available: on "android" the host's connectivity service is
// asked (is_network_enabled_android); every other device kind answers true at once. Raises nothing.
bool is_network_enabled(const std::string& device);

}  // namespace rvx
