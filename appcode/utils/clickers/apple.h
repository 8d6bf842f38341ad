#pragma once
#include <memory>

#include "appcode/utils/clickers/base.h"

namespace rvx {

// The click engine that drives the iOS module. The pattern is always handed over as a copy.
class RytmoClickerIos final : public RytmoClickerNative {
public:
    struct Token {};
    explicit RytmoClickerIos(Token) : RytmoClickerNative(backend()) {}

    static const NativeBackendInfo& backend();
    // Loads "rytmoclicker_apple" on first use (banner and BackendLoadError when missing), then returns the
    // live engine of this class, initialised again, or a new one.
    static std::shared_ptr<RytmoClickerIos> create() { return create_engine<RytmoClickerIos>(); }
};

}  // namespace rvx
