/*
 * Debug lines replace device work: start() connects at once, nothing opens, and because
 * has_connection() stays false, disconnect() never reaches the close step.
 */
#include "appcode/utils/footswitch/ios.h"

#include "appcode/utils/misc.h"

namespace rvx {

void FootswitchDummy::start() {
    debug_print("Dummy start footswitch called.");
    connect();
}

void FootswitchDummy::_open_connection() { debug_print("Dummy connect called."); }

void FootswitchDummy::_close_connection() { debug_print("Dummy close called."); }

std::vector<DeviceRecord> FootswitchDummy::_discover_devices() {
    debug_print("Dummy discover footswitch called.");
    return {};
}

}  // namespace rvx
