#include "appcode/utils/input_panel.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

namespace rvx {

void release_input_panel_windows() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (QByteArray(window->metaObject()->className()).startsWith("QtVirtualKeyboard::")) window->destroy();
}

}  // namespace rvx
