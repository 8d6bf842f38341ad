#include "appcode/views/base_screen.h"

#include <QColor>
#include <QPalette>

#include "appcode/utils/main_app.h"
#include "appcode/views/screen_helper.h"

namespace rvx {

RvxScreen::RvxScreen(const QString& name, QWidget* parent) : Screen(name, parent) {
    app = MainApp::get_running_app();
    paint_screen_background(this);
}

void paint_screen_background(QWidget* screen) {
    screen->setAutoFillBackground(true);
    QPalette pal = screen->palette();
    pal.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    pal.setColor(QPalette::WindowText, Qt::white);
    screen->setPalette(pal);
}

void RvxScreen::on_enter() {
    if (!initialized) init();
}

void RvxScreen::back() { ScreenHelper::close(); }

}  // namespace rvx
