/*
 * Lays a faint veil over the root widget and turns a press on one unseen corner button into a
 * request to MainApp to unlock.
 */
#include "appcode/widgets/screen_lock.h"

#include <QGraphicsOpacityEffect>
#include <QPushButton>

#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"

namespace rvx {

ScreenLock::ScreenLock(QWidget* root) : Overlay(root) {
    setObjectName("screen_lock");
    set_dim_color(QColor::fromRgbF(0, 0, 0, 0.1f));
    unlock_button_ = new QPushButton(this);
    unlock_button_->setObjectName("screen_lock_unlock");
    unlock_button_->setFlat(true);
    unlock_button_->setFocusPolicy(Qt::NoFocus);
    // Invisible, but it still takes its touches.
    auto* effect = new QGraphicsOpacityEffect(unlock_button_);
    effect->setOpacity(0.0);
    unlock_button_->setGraphicsEffect(effect);
    // The press changes the app's state and leaves the overlay itself alone.
    connect(unlock_button_, &QPushButton::pressed, this, []() {
        if (MainApp* app = MainApp::get_running_app()) app->set_screen_locked(false);
    });
    set_content(unlock_button_);
}

void ScreenLock::layout_content() {
    const int side = static_cast<int>(dp(64));
    // Two pixels from both edges: with a height of 600 and a side of 64, y is 534.
    unlock_button_->setGeometry(2, height() - 2 - side, side, side);
}

}  // namespace rvx
