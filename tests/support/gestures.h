#pragma once
// Touch and mouse gestures as a user makes them, for the widgets that scroll (lists, tile areas,
// the preferences screen).
#include <QPoint>

class QPointingDevice;
class QWidget;

namespace rvx {
class ManualClock;
}

namespace rvx::test {

// The touch screen that the finger gestures use.
QPointingDevice* touch_device();

// A finger down at `from` (coordinates of w), moved by `by` in all in `steps` equal moves, each
// `step_seconds` later on clock with the event loop running between them, then held `hold_seconds`
// and lifted where it stopped. The finger moves steadily over the window, whatever scrolls under
// it; slow and held before lifting, it is a drag that no flick follows.
void finger_drag(QWidget* w, QPoint from, QPoint by, int steps, ManualClock& clock, double step_seconds = 0.05,
                 double hold_seconds = 0.5);
// The same drag with the left mouse button, every event sent to w (the widget the button went
// down on) at the pointer's place in w at that moment.
void mouse_drag(QWidget* w, QPoint from, QPoint by, int steps, ManualClock& clock, double step_seconds = 0.05,
                double hold_seconds = 0.5);
// Runs the event loop until the scroller of viewport has come to rest (a flick has run out).
bool scroller_rests(QWidget* viewport, int timeout_ms = 5000);

}  // namespace rvx::test
