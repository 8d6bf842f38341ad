#include "appcode/widgets/drag_scroll.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScroller>

#include "appcode/utils/clock.h"
#include "appcode/widgets/touch.h"

namespace rvx {

namespace {

// Input times for the scroller's velocity, in milliseconds on the program's clock.
qint64 input_time() { return static_cast<qint64>(Clock::instance().monotonic() * 1000.0); }

// A touch on a button inside w that takes no touches itself (a check box) is left to the mouse
// events Qt makes of it once w declines the touch; that button is watched too, so the scroller
// still gets the gesture.
bool leaves_to_mouse(QWidget* w, const QPointF& pos) {
    auto* button = qobject_cast<QAbstractButton*>(w->childAt(pos.toPoint()));
    return button && !button->testAttribute(Qt::WA_AcceptTouchEvents);
}

}  // namespace

DragScroll::DragScroll(QAbstractScrollArea* area) : QObject(area), area_(area) {
    QScroller::scroller(area_->viewport());
}

void DragScroll::watch(QWidget* w) {
    // A button keeps its own choice: one that takes no touches (a check box) gets the mouse events
    // Qt makes of a touch, which the filter sees as well; given touches it would miss every tap.
    if (!qobject_cast<QAbstractButton*>(w)) w->setAttribute(Qt::WA_AcceptTouchEvents);
    w->installEventFilter(this);
}

QPointF DragScroll::in_viewport(QWidget* w, const QPointF& local) const {
    return w->mapTo(area_->viewport(), local);
}

void DragScroll::let_go_of_button() {
    if (auto* button = qobject_cast<QAbstractButton*>(pressed_.data())) button->setDown(false);
}

// The signals go last: a handler may change or delete the area.

bool DragScroll::press(QWidget* w, const QPointF& local) {
    QScroller* scroller = QScroller::scroller(area_->viewport());
    const QPointF pos = in_viewport(w, local);
    active_ = true;
    dragged_ = false;
    stops_flick_ = scroller->state() == QScroller::Scrolling;
    pressed_ = w;
    down_ = pos.toPoint();
    scroller->handleInput(QScroller::InputPress, pos, input_time());
    // A touch that stops a flick is nobody's press; the content's own ground takes its touches.
    const bool taken = stops_flick_ || !qobject_cast<QAbstractButton*>(w);
    if (!stops_flick_) emit touch_down(down_);
    return taken;
}

bool DragScroll::move(QWidget* w, const QPointF& local) {
    if (!active_) return false;
    QScroller* scroller = QScroller::scroller(area_->viewport());
    scroller->handleInput(QScroller::InputMove, in_viewport(w, local), input_time());
    const bool starts_drag = !dragged_ && scroller->state() == QScroller::Dragging;
    if (starts_drag) {
        dragged_ = true;
        let_go_of_button();
    }
    const bool taken = dragged_ || stops_flick_;
    if (starts_drag) emit touch_cancelled();
    return taken;
}

bool DragScroll::release(QWidget* w, const QPointF& local) {
    if (!active_) return false;
    active_ = false;
    QScroller* scroller = QScroller::scroller(area_->viewport());
    const QPointF pos = in_viewport(w, local);
    const bool dragging = scroller->state() == QScroller::Dragging;
    scroller->handleInput(QScroller::InputRelease, pos, input_time());
    const bool was_dragged = dragged_;
    dragged_ = false;
    const bool taken = was_dragged || dragging || stops_flick_;
    if (taken) let_go_of_button();
    if (!taken) emit tapped(down_, pos.toPoint());
    else if (!was_dragged) emit touch_cancelled();
    return taken;
}

void DragScroll::cancel() {
    if (!active_) return;
    active_ = false;
    const bool was_dragged = dragged_;
    dragged_ = false;
    QScroller::scroller(area_->viewport())->stop();
    if (!was_dragged) emit touch_cancelled();
}

bool DragScroll::eventFilter(QObject* watched, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    bool taken = false;
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton) taken = press(w, me->position());
        break;
    }
    case QEvent::MouseMove:
        taken = move(w, static_cast<QMouseEvent*>(e)->position());
        break;
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton) taken = release(w, me->position());
        break;
    }
    case QEvent::TouchBegin:
        if (auto pos = first_touch_point(e); pos && !leaves_to_mouse(w, *pos)) taken = press(w, *pos);
        break;
    case QEvent::TouchUpdate:
        if (auto pos = first_touch_point(e)) taken = move(w, *pos);
        break;
    case QEvent::TouchEnd:
        if (auto pos = first_touch_point(e)) {
            taken = release(w, *pos);
        } else {
            cancel();
        }
        break;
    case QEvent::TouchCancel:
        cancel();
        break;
    default:
        break;
    }
    if (taken) e->accept();
    return taken;
}

}  // namespace rvx
