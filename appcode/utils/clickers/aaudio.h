#pragma once
#include <memory>

#include "appcode/utils/clickers/base.h"

namespace rvx {

// The click engine that drives the Android AAudio module.
class RytmoClickerAAUDIO final : public RytmoClickerNative {
public:
    struct Token {};
    explicit RytmoClickerAAUDIO(Token) : RytmoClickerNative(backend()) {}

    static const NativeBackendInfo& backend();
    // Loads "rytmoclicker_aaudio" on first use (banner and BackendLoadError when missing), then returns the
    // live engine of this class, initialised again, or a new one.
    static std::shared_ptr<RytmoClickerAAUDIO> create() { return create_engine<RytmoClickerAAUDIO>(); }
};

}  // namespace rvx
