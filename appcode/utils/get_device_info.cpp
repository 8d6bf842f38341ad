#include "appcode/utils/get_device_info.h"

namespace rvx {
// Placeholder until the device information lands.
std::string get_device_language() { return "EN"; }
std::string get_device_name() { return {}; }
double get_screen_density() { return 1.0; }
}  // namespace rvx
