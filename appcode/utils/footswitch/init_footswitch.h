#pragma once
#include <memory>

#include "appcode/utils/footswitch/base.h"
#include "appcode/utils/json.h"

namespace rvx {

// A new, unconnected driver for MainApp.device: Android's for "android", the do-nothing one for
// "ios", the RtMidi one for every other kind.
std::shared_ptr<FootswitchBase> init_footswitch();

// A footswitch counts as configured when its settings hold a non-empty label.
bool footswitch_configured(const Json& settings);

}  // namespace rvx
