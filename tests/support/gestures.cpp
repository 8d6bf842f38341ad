/*
 * Plays slow drags on a widget, by finger or by mouse, for content moved by a QScroller. Both
 * kinds share one template that sets the path and timing and leaves sending the events to three
 * callables. Two times run side by side: the manual clock is advanced by hand, while short real
 * waits let the event loop and the scroller's animation proceed.
 */
#include "support/gestures.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScroller>
#include <QTest>
#include <QWidget>

#include "appcode/utils/clock.h"
#include "support/test_support.h"

namespace rvx::test {

namespace {

// Lets the scroller, which moves the content on its own animation ticks, follow an input.
void run_a_frame_or_two() { QTest::qWait(20); }

void send_mouse(QWidget* w, QEvent::Type type, QPoint in_window) {
    const QPoint pos = w->mapFrom(w->window(), in_window);
    // Qt names no changed button for a move, though the left one is still held; on release the
    // left button is the one that changed and none remains held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Calls at(window position) for the press, each move and the lift of a slow drag.
template <class Press, class Move, class Lift>
void drag(QWidget* w, QPoint from, QPoint by, int steps, ManualClock& clock, double step_seconds, double hold_seconds,
          Press press, Move move, Lift lift) {
    const QPoint start = w->mapTo(w->window(), from);
    press(start);
    for (int i = 1; i <= steps; ++i) {
        clock.advance(step_seconds);
        run_a_frame_or_two();
        // Multiplying before dividing makes the last move land exactly on the end: by = (0, -100)
        // in 4 steps gives -25, -50, -75, -100.
        move(start + by * i / steps);
    }
    run_a_frame_or_two();
    // Passes between the last move and the lift without any motion, on the manual clock only.
    clock.advance(hold_seconds);
    lift(start + by);
}

}  // namespace

QPointingDevice* touch_device() {
    // Created on the first call and shared afterwards, so press, moves and release come from the
    // same device.
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

void finger_drag(QWidget* w, QPoint from, QPoint by, int steps, ManualClock& clock, double step_seconds,
                 double hold_seconds) {
    QWidget* window = w->window();
    // Each temporary touch sequence sends its event when it is destroyed at the end of the
    // statement. Point id 0 ties the separate events into one touch.
    drag(
        w, from, by, steps, clock, step_seconds, hold_seconds,
        [window](QPoint at) { QTest::touchEvent(window, touch_device()).press(0, at, window); },
        [window](QPoint at) { QTest::touchEvent(window, touch_device()).move(0, at, window); },
        [window](QPoint at) { QTest::touchEvent(window, touch_device()).release(0, at, window); });
}

void mouse_drag(QWidget* w, QPoint from, QPoint by, int steps, ManualClock& clock, double step_seconds,
                double hold_seconds) {
    drag(
        w, from, by, steps, clock, step_seconds, hold_seconds,
        [w](QPoint at) { send_mouse(w, QEvent::MouseButtonPress, at); },
        [w](QPoint at) { send_mouse(w, QEvent::MouseMove, at); },
        [w](QPoint at) { send_mouse(w, QEvent::MouseButtonRelease, at); });
}

bool scroller_rests(QWidget* viewport, int timeout_ms) {
    // QScroller::scroller creates a scroller if the viewport has none, and a new one is inactive,
    // so such a viewport counts as resting.
    return wait_until([viewport] { return QScroller::scroller(viewport)->state() == QScroller::Inactive; },
                      timeout_ms);
}

}  // namespace rvx::test
