#include "appcode/utils/network/android.h"

#include <exception>

#include "appcode/utils/misc.h"
#include "appcode/utils/platform.h"

namespace rvx {

bool is_network_enabled_android() {
    try {
        return Platform::instance().is_network_connected();
    } catch (const std::exception& e) {
        debug_print("network state query failed:", e.what());
    } catch (...) {
        debug_print("network state query failed");
    }
    return false;
}

}  // namespace rvx
