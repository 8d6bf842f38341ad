#include "appcode/views/base_screen.h"

#include "appcode/utils/main_app.h"
#include "appcode/views/screen_helper.h"

namespace rvx {

RvxScreen::RvxScreen(const QString& name, QWidget* parent) : Screen(name, parent) {
    app = MainApp::get_running_app();
}

void RvxScreen::on_enter() {
    if (!initialized) init();
}

void RvxScreen::back() { ScreenHelper::close(); }

}  // namespace rvx
