#include "appcode/utils/input_panel.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QRect>
#include <QWindow>
#include <algorithm>

namespace rvx {

void release_input_panel_windows() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (QByteArray(window->metaObject()->className()).startsWith("QtVirtualKeyboard::")) window->destroy();
}

int input_panel_lift(const QRect& area, const QRect& keep, const QRect& panel) {
    const QRect shown = keep.intersected(area);
    if (panel.isEmpty() || shown.isEmpty()) return 0;
    if (panel.right() < shown.left() || panel.left() > shown.right()) return 0;
    const int needed = shown.y() + shown.height() - panel.y();
    const int room = shown.y() - area.y();
    return std::clamp(needed, 0, std::max(0, room));
}

}  // namespace rvx
