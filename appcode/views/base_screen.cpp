#include "appcode/views/base_screen.h"

#include <QColor>
#include <QPalette>

#include "appcode/utils/main_app.h"
#include "appcode/views/screen_helper.h"

namespace rvx {

RvxScreen::RvxScreen(const QString& name, QWidget* parent) : Screen(name, parent) {
    app = MainApp::get_running_app();
    // The window's dark ground, as under the hub.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    setPalette(pal);
}

void RvxScreen::on_enter() {
    if (!initialized) init();
}

void RvxScreen::back() { ScreenHelper::close(); }

}  // namespace rvx
