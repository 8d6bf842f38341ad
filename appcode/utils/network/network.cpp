/*
 * Queries the host for "android" alone; other names, even unknown ones, give true.
 */
#include "appcode/utils/network/network.h"

#include "appcode/utils/network/android.h"

namespace rvx {

bool is_network_enabled(const std::string& device) {
    if (device == "android") return is_network_enabled_android();
    return true;
}

}  // namespace rvx
