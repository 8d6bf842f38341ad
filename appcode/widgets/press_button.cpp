/*
 * Makes a push button handle touches itself, giving the pressed, released and clicked signals a
 * mouse would, and keeps exceptions of bound handlers out of Qt's event loop. event() follows a
 * touch from begin to end through touch_active_, and run_guarded() wraps what bind_press() and
 * bind_release() connect.
 */
#include "appcode/widgets/press_button.h"

#include <QEvent>
#include <QPointer>
#include <exception>

#include "appcode/utils/application.h"
#include "appcode/widgets/touch.h"

namespace rvx {

void run_guarded(const std::function<void()>& fn) {
    if (!fn) return;
    try {
        fn();
    } catch (...) {
        report_escaped_error(std::current_exception());
    }
}

PressButton::PressButton(QWidget* parent) : QPushButton(parent) {
    setAttribute(Qt::WA_AcceptTouchEvents);
}

PressButton::PressButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAttribute(Qt::WA_AcceptTouchEvents);
}

QMetaObject::Connection PressButton::bind_press(std::function<void()> fn) {
    return connect(this, &QAbstractButton::pressed, this, [fn = std::move(fn)] { run_guarded(fn); });
}

// Bound to clicked, not released, so letting go outside the button does not run fn.
QMetaObject::Connection PressButton::bind_release(std::function<void()> fn) {
    return connect(this, &QAbstractButton::clicked, this, [fn = std::move(fn)] { run_guarded(fn); });
}

bool PressButton::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::TouchBegin:
        if (!isEnabled() || !touch_inside(this, e)) {
            e->ignore();
            return false;
        }
        touch_active_ = true;
        setDown(true);
        e->accept();
        emit pressed();
        return true;
    case QEvent::TouchUpdate:
        // Sliding off only lifts the button and sliding back presses it again, with no signal
        // either way.
        if (const auto pos = first_touch_point(e); touch_active_ && pos) setDown(rect().contains(pos->toPoint()));
        e->accept();
        return true;
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        const bool inside = e->type() == QEvent::TouchEnd && touch_inside(this, e);
        const bool was_active = touch_active_;
        // Cleared before the signals go out, so a handler that runs events finds the touch
        // finished. A cancel gives released without clicked.
        touch_active_ = false;
        setDown(false);
        e->accept();
        if (was_active) {
            QPointer<PressButton> self(this);  // a handler may delete the button
            emit released();
            if (self && inside) emit clicked(isChecked());
        }
        return true;
    }
    default:
        return QPushButton::event(e);
    }
}

}  // namespace rvx
