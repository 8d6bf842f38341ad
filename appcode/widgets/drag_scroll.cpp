#include "appcode/widgets/drag_scroll.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScroller>
#include <QTouchEvent>
#include <optional>

#include "appcode/utils/clock.h"

namespace rvx {

namespace {

// Input times for the scroller's velocity, in milliseconds on the program's clock.
qint64 input_time() { return static_cast<qint64>(Clock::instance().monotonic() * 1000.0); }

std::optional<QPointF> first_point(QEvent* e) {
    auto* te = static_cast<QTouchEvent*>(e);
    if (te->points().isEmpty()) return std::nullopt;
    return te->points().first().position();
}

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
    return QPointF(w->mapTo(area_->viewport(), local.toPoint()));
}

bool DragScroll::press(QWidget* w, const QPointF& local) {
    QScroller* scroller = QScroller::scroller(area_->viewport());
    active_ = true;
    dragged_ = false;
    stops_flick_ = scroller->state() == QScroller::Scrolling;
    pressed_ = w;
    scroller->handleInput(QScroller::InputPress, in_viewport(w, local), input_time());
    // A touch that stops a flick is nobody's press; the content's own ground takes its touches.
    return stops_flick_ || !qobject_cast<QAbstractButton*>(w);
}

bool DragScroll::move(QWidget* w, const QPointF& local) {
    if (!active_) return false;
    QScroller* scroller = QScroller::scroller(area_->viewport());
    scroller->handleInput(QScroller::InputMove, in_viewport(w, local), input_time());
    if (!dragged_ && scroller->state() == QScroller::Dragging) {
        dragged_ = true;
        if (auto* button = qobject_cast<QAbstractButton*>(pressed_.data())) button->setDown(false);
    }
    return dragged_ || stops_flick_;
}

bool DragScroll::release(QWidget* w, const QPointF& local) {
    if (!active_) return false;
    active_ = false;
    QScroller* scroller = QScroller::scroller(area_->viewport());
    const bool dragging = scroller->state() == QScroller::Dragging;
    scroller->handleInput(QScroller::InputRelease, in_viewport(w, local), input_time());
    const bool taken = dragged_ || dragging || stops_flick_;
    if (taken)
        if (auto* button = qobject_cast<QAbstractButton*>(pressed_.data())) button->setDown(false);
    dragged_ = false;
    return taken;
}

void DragScroll::cancel() {
    if (!active_) return;
    active_ = false;
    dragged_ = false;
    QScroller::scroller(area_->viewport())->stop();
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
        if (auto pos = first_point(e); pos && !leaves_to_mouse(w, *pos)) taken = press(w, *pos);
        break;
    case QEvent::TouchUpdate:
        if (auto pos = first_point(e)) taken = move(w, *pos);
        break;
    case QEvent::TouchEnd:
        if (auto pos = first_point(e)) {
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
