#pragma once
#include "appcode/utils/footswitch/base.h"

namespace rvx {

// The driver of the platform without footswitch support: opens nothing, finds nothing.
class FootswitchDummy : public FootswitchBase {
public:
    FootswitchDummy() : FootswitchBase("DUMMY") {}
    void start() override;

protected:
    std::vector<DeviceRecord> _discover_devices() override;
    void _open_connection() override;
    void _close_connection() override;
};

}  // namespace rvx
