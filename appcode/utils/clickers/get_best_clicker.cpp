/*
 * Picks the click engine in two steps: best_native_module() maps the device name to a native
 * module, and get_best_clicker() creates the engine that belongs to it, with LegacyClicker as the
 * fallback.
 */
#include "appcode/utils/clickers/get_best_clicker.h"

#include <stdexcept>

#include "appcode/utils/clickers/native.h"
#include "appcode/utils/clickers/legacy.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"

namespace rvx {

const NativeBackendInfo* best_native_module(const std::string& device) {
    if (device == "raspberry" || device == "linux" || device == "macos" || device == "windows") return &PORTAUDIO_MODULE;
    if (device == "android") return &AAUDIO_MODULE;
    if (device == "ios") return &APPLE_MODULE;
    return nullptr;
}

std::shared_ptr<RytmoClickerBase> get_best_clicker() {
    const MainApp* app = MainApp::get_running_app();
    if (!app) throw std::runtime_error("get_best_clicker needs a running application");
    // Checked before the device, so the preference wins everywhere and no native module is loaded;
    // unset counts as false.
    if (get_preference("legacy_clicker_engine").value_or(false)) return LegacyClicker::create();
    const NativeBackendInfo* module = best_native_module(app->device);
    // Compared by address, so best_native_module() must return these very objects.
    if (module == &PORTAUDIO_MODULE) return RytmoClickerPA::create();
    if (module == &AAUDIO_MODULE) return RytmoClickerAAUDIO::create();
    if (module == &APPLE_MODULE) return RytmoClickerIos::create();
    return LegacyClicker::create();
}

}  // namespace rvx
