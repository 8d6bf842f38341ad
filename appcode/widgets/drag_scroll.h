#pragma once
#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QEvent;
class QWidget;

namespace rvx {

// The one scroll gesture: makes a scroll area move by dragging its content, with a finger or the
// left mouse button. The area's QScroller is fed by hand from the events of the watched widgets (the
// area's viewport itself, or the widgets of its content: tiles, buttons). A touch lifted without
// dragging is a tap; a touch that stops a running flick only stops it. A watched button gets its
// press as usual; once the touch drags the content it is let go (no longer down) and gets neither
// move nor release, so a drag never acts as a tap.
class DragScroll : public QObject {
    Q_OBJECT
public:
    explicit DragScroll(QAbstractScrollArea* area);

    // Feeds the scroller from w's presses, moves and releases (w the viewport or inside it).
    void watch(QWidget* w);
    bool dragging() const { return dragged_; }

signals:
    // Positions are in the viewport's coordinates. Every press is followed by exactly one tapped()
    // or touch_cancelled().
    void touch_down(const QPoint& pos);                 // a press that stops no flick
    void tapped(const QPoint& down, const QPoint& up);  // lifted without dragging
    void touch_cancelled();  // the touch became a drag, stopped a flick or was cancelled: no tap

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Each returns whether the event is taken from the watched widget.
    bool press(QWidget* w, const QPointF& local);
    bool move(QWidget* w, const QPointF& local);
    bool release(QWidget* w, const QPointF& local);
    void cancel();
    void let_go_of_button();
    QPointF in_viewport(QWidget* w, const QPointF& local) const;

    QAbstractScrollArea* area_;
    QPointer<QWidget> pressed_;
    QPoint down_;
    bool active_ = false;
    bool dragged_ = false;
    bool stops_flick_ = false;
};

}  // namespace rvx
