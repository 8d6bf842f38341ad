/*
 * Answers questions about touch events through an unchecked cast to QTouchEvent; position comes
 * from the first point alone, a lift from any point.
 */
#include "appcode/widgets/touch.h"

#include <QTouchEvent>
#include <QWidget>
#include <algorithm>

namespace rvx {

std::optional<QPointF> first_touch_point(const QEvent* e) {
    const auto& points = static_cast<const QTouchEvent*>(e)->points();
    if (points.isEmpty()) return std::nullopt;
    return points.first().position();
}

bool touch_inside(const QWidget* w, const QEvent* e) {
    const auto pos = first_touch_point(e);
    // toPoint() rounds first: in a widget 100 wide, x 99.4 is inside, while 99.6 becomes 100 and
    // is outside.
    return pos && w->rect().contains(pos->toPoint());
}

bool touch_lifts(const QEvent* e) {
    if (e->type() == QEvent::TouchEnd || e->type() == QEvent::TouchCancel) return true;
    const auto& points = static_cast<const QTouchEvent*>(e)->points();
    return std::any_of(points.begin(), points.end(),
                       [](const QEventPoint& p) { return p.state() == QEventPoint::Released; });
}

}  // namespace rvx
