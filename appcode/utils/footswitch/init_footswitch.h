#pragma once
#include <memory>

#include "appcode/utils/footswitch/base.h"

namespace rvx {

// A new, unconnected driver for MainApp.device: Android's for "android", the do-nothing one for
// "ios", the RtMidi one for every other kind.
std::shared_ptr<FootswitchBase> init_footswitch();

}  // namespace rvx
