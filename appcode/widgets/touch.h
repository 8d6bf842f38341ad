#pragma once
#include <QPointF>
#include <optional>

class QEvent;
class QWidget;

namespace rvx {

// The one reader of touch events (TouchBegin, TouchUpdate, TouchEnd, TouchCancel); e must be one.

// The position of the event's first point in the receiver's coordinates; nullopt when it has none.
std::optional<QPointF> first_touch_point(const QEvent* e);
// Whether the event's first point lies inside w (w the receiver); false when it has no point.
bool touch_inside(const QWidget* w, const QEvent* e);
// Whether the event lifts a finger: it ends or cancels the touch, or one of its points is released
// (a second finger lifted while the first stays down).
bool touch_lifts(const QEvent* e);

}  // namespace rvx
