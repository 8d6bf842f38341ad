#include "appcode/utils/clickers/get_best_clicker.h"

#include <stdexcept>

#include "appcode/utils/clickers/native.h"
#include "appcode/utils/clickers/legacy.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"

namespace rvx {

std::shared_ptr<RytmoClickerBase> get_best_clicker() {
    const MainApp* app = MainApp::get_running_app();
    if (!app) throw std::runtime_error("get_best_clicker needs a running application");
    const std::string& device = app->device;
    if (get_preference("legacy_clicker_engine").value_or(false)) return LegacyClicker::create();
    if (device == "raspberry") return RytmoClickerPA::create();
    if (device == "android") return RytmoClickerAAUDIO::create();
    if (device == "ios") return RytmoClickerIos::create();
    if (device == "linux" || device == "macos" || device == "windows") return RytmoClickerPA::create();
    return LegacyClicker::create();
}

}  // namespace rvx
