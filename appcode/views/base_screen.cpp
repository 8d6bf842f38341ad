/*
 * Sets a screen's colours at construction and leaves its content to the virtual init(), which
 * on_enter() calls while initialized is false.
 */
#include "appcode/views/base_screen.h"

#include <QColor>
#include <QPalette>

#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"
#include "appcode/views/screen_helper.h"

namespace rvx {

RvxScreen::RvxScreen(const QString& name, QWidget* parent) : Screen(name, parent) {
    app = MainApp::get_running_app();
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
}

bool RvxScreen::already_initialized() const {
    if (initialized) debug_print("already initialized");
    return initialized;
}

void RvxScreen::init() {
    if (already_initialized()) return;
    initialized = true;
}

void RvxScreen::on_enter() {
    // An override of init() has to leave initialized true, or each later entry would build the
    // content again.
    if (!initialized) init();
}

void RvxScreen::back() { ScreenHelper::close(); }

}  // namespace rvx
