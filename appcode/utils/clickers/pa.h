#pragma once
#include <memory>

#include "appcode/utils/clickers/base.h"

namespace rvx {

// The click engine that drives the PortAudio module (desktops and the kiosk device).
class RytmoClickerPA final : public RytmoClickerNative {
public:
    struct Token {};
    explicit RytmoClickerPA(Token) : RytmoClickerNative(backend()) {}

    static const NativeBackendInfo& backend();
    // Loads "rytmoclicker_pa" on first use (banner and BackendLoadError when missing), then returns the
    // live engine of this class, initialised again, or a new one.
    static std::shared_ptr<RytmoClickerPA> create() { return create_engine<RytmoClickerPA>(); }
};

}  // namespace rvx
