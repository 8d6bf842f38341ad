#include "appcode/widgets/screen_lock.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"

namespace rvx {

ScreenLock::ScreenLock(QWidget* root) : QWidget(root) {
    setObjectName("screen_lock");
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    unlock_button_ = new QPushButton(this);
    unlock_button_->setObjectName("screen_lock_unlock");
    unlock_button_->setFlat(true);
    unlock_button_->setFocusPolicy(Qt::NoFocus);
    // Invisible, but it still takes its touches.
    auto* effect = new QGraphicsOpacityEffect(unlock_button_);
    effect->setOpacity(0.0);
    unlock_button_->setGraphicsEffect(effect);
    connect(unlock_button_, &QPushButton::pressed, this, []() {
        if (MainApp* app = MainApp::get_running_app()) app->set_screen_locked(false);
    });
    if (root) root->installEventFilter(this);
    hide();
}

void ScreenLock::open() {
    if (QWidget* root = parentWidget()) setGeometry(root->rect());
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void ScreenLock::dismiss() { hide(); }

void ScreenLock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(0.1 * 255 + 0.5)));
}

bool ScreenLock::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ScreenLock::keyPressEvent(QKeyEvent* event) {
    // Escape (the back key) leaves the lock in place: only the hidden button unlocks.
    event->accept();
}

void ScreenLock::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ScreenLock::resizeEvent(QResizeEvent*) {
    const int side = static_cast<int>(dp(64));
    unlock_button_->setGeometry(2, height() - 2 - side, side, side);
}

}  // namespace rvx
