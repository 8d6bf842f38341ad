/*
 * Supplies the iOS engine's name, module name and missing-module banner, built once on first call.
 */
#include "appcode/utils/clickers/apple.h"

namespace rvx {

const NativeBackendInfo& RytmoClickerIos::backend() {
    static const NativeBackendInfo info{"IOS Rytmoclicker", "rytmoclicker_apple", "=========== no rytmoclicker_apple module ==========="};
    return info;
}

}  // namespace rvx
