/*
 * Switches between stacked screens by fading a picture of the old one out over the new one.
 * set_current() makes the new screen current at once and lays a veil over it; the animation lowers
 * the veil's opacity, and finish_transition() removes it and tells the screen that it has entered.
 * Until then entering_ holds the screen still owed that call.
 */
#include "appcode/views/screen_manager.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>

namespace rvx {

namespace {

bool is_input(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Gesture:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

}  // namespace

Screen::Screen(const QString& name, QWidget* parent) : QWidget(parent) { setObjectName(name); }

ScreenManager::ScreenManager(QWidget* parent) : QStackedWidget(parent) { setObjectName("sm"); }

void ScreenManager::add_widget(Screen* screen) { addWidget(screen); }

void ScreenManager::remove_widget(Screen* screen) {
    if (!screen || indexOf(screen) < 0) return;
    // removeWidget() does not delete the screen. The deletion is deferred so that a handler
    // running inside the screen, such as its back button's, can return first.
    removeWidget(screen);
    screen->hide();
    // The veil of a running fade holds the removed screen's picture; the widget itself can go.
    screen->deleteLater();
}

Screen* ScreenManager::get_screen(const QString& name) const {
    for (int i = 0; i < count(); ++i) {
        auto* s = qobject_cast<Screen*>(widget(i));
        if (s && s->name() == name) return s;
    }
    return nullptr;
}

QString ScreenManager::current() const {
    const Screen* s = current_screen();
    return s ? s->name() : QString();
}

Screen* ScreenManager::current_screen() const { return qobject_cast<Screen*>(currentWidget()); }

bool ScreenManager::transition_running() const { return fade_.is_active(); }

void ScreenManager::set_current(const QString& name) {
    Screen* next = get_screen(name);
    if (!next || next == current_screen()) return;
    // A switch during a fade completes the interrupted one first, so that its screen still gets
    // on_enter() before it is left.
    if (fade_.is_active()) {
        fade_.cancel();
        finish_transition();
    }
    QWidget* previous = currentWidget();
    // The first screen added becomes current without set_current(), so nothing has marked it yet.
    // Without this its input would be dropped during the fade back to it.
    if (auto* left = qobject_cast<Screen*>(previous)) left->has_entered_ = true;
    QPixmap picture;
    // Taken while the old screen is still current. A hidden manager or a zero duration leaves the
    // picture null, and the switch then completes without a fade.
    if (previous && isVisible() && transition.duration > 0) picture = previous->grab();
    setCurrentWidget(next);
    entering_ = next;
    if (picture.isNull()) {
        finish_transition();
        return;
    }
    // Fade the picture of the previous screen out over the new one.
    auto* veil = new QLabel(this);
    veil->setPixmap(picture);
    veil->setGeometry(rect());
    // The veil covers the whole manager, so clicks must pass through it to a screen that has
    // entered before.
    veil->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* effect = new QGraphicsOpacityEffect(veil);
    effect->setOpacity(1.0);
    veil->setGraphicsEffect(effect);
    veil->show();
    veil->raise();
    veil_ = veil;
    // A new screen is built (init) only at the fade's end: until then its input is held off.
    if (!next->has_entered_) qApp->installEventFilter(this);
    // The effect dies with the veil; the guarded pointer turns a later animation step into a
    // no-op.
    QPointer<QGraphicsOpacityEffect> veil_effect(effect);
    fade_ = Clock::instance().animate(
        transition.duration,
        [veil_effect](double progress) {
            if (veil_effect) veil_effect->setOpacity(1.0 - progress);
        },
        [this] { finish_transition(); }, this);
}

bool ScreenManager::eventFilter(QObject* watched, QEvent* e) {
    if (entering_ && !entering_->has_entered_ && is_input(e->type()) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == entering_ || entering_->isAncestorOf(widget)) return true;
    }
    return QStackedWidget::eventFilter(watched, e);
}

void ScreenManager::finish_transition() {
    // Qt ignores this call when the filter was not installed, as on a return to a screen already
    // entered.
    qApp->removeEventFilter(this);
    if (veil_) veil_->deleteLater();
    veil_ = nullptr;
    fade_ = ClockEvent();
    if (Screen* s = entering_) {
        // All fade state is cleared before on_enter(), so a set_current() called from there starts
        // a fresh transition.
        entering_ = nullptr;
        s->has_entered_ = true;
        s->on_enter();
        emit s->entered();
    }
}

}  // namespace rvx
