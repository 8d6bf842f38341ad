/*
 * Picks the driver class from the application's device kind and tells whether settings name a
 * footswitch; the driver comes back unopened, so the caller still has to run start().
 */
#include "appcode/utils/footswitch/init_footswitch.h"

#include "appcode/utils/footswitch/android.h"
#include "appcode/utils/footswitch/ios.h"
#include "appcode/utils/footswitch/rtmidi.h"
#include "appcode/utils/main_app.h"

namespace rvx {

std::shared_ptr<FootswitchBase> init_footswitch() {
    const MainApp* app = MainApp::get_running_app();
    // Without a running application the kind is empty, which selects the RtMidi driver.
    const std::string device = app ? app->device : std::string();
    if (device == "android") return std::make_shared<android::FootswitchMidiUSB>();
    if (device == "ios") return std::make_shared<FootswitchDummy>();
    return std::make_shared<rtmidi::FootswitchMidiUSB>();
}

bool footswitch_configured(const Json& settings) {
    auto it = settings.find("label");
    return it != settings.end() && it->is_string() && !it->get<std::string>().empty();
}

}  // namespace rvx
