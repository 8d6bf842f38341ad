#pragma once
#include <memory>
#include <string>

#include "appcode/utils/clickers/base.h"
#include "appcode/utils/clickers/visual.h"

namespace rvx {

struct NativeBackendInfo;

// The native module whose engine is the best for device (without the preference
// legacy_clicker_engine); none for a device that has only the fallback engine.
const NativeBackendInfo* best_native_module(const std::string& device);

// The click engine for the running application's device and the preference legacy_clicker_engine,
// created (or the live one of its class, initialised again). Loads the engine's native module only
// now. Errors (a missing module, a missing sound file) reach the caller. Main thread.
std::shared_ptr<RytmoClickerBase> get_best_clicker();

}  // namespace rvx
