/*
 * Supplies the AAudio engine's name, module name and missing-module banner, built once on first
 * call.
 */
#include "appcode/utils/clickers/aaudio.h"

namespace rvx {

const NativeBackendInfo& RytmoClickerAAUDIO::backend() {
    static const NativeBackendInfo info{"AAUDIO Rytmoclicker", "rytmoclicker_aaudio", "============ no rytmoclicker_aaudio module ============"};
    return info;
}

}  // namespace rvx
