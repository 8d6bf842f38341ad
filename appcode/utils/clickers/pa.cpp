/*
 * Holds the name, library and banner of the PortAudio engine, built on first use.
 */
#include "appcode/utils/clickers/pa.h"

namespace rvx {

const NativeBackendInfo& RytmoClickerPA::backend() {
    static const NativeBackendInfo info{"PortAudio Rytmoclicker", "rytmoclicker_pa", "============ no rytmoclicker_pa module ============"};
    return info;
}

}  // namespace rvx
