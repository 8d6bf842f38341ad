#pragma once
#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QEvent;
class QWidget;

namespace rvx {

// Makes a scroll area whose content is made of widgets (tiles, buttons) move by dragging the
// content, with a finger or the left mouse button, the way RecycleList scrolls: the area's
// QScroller is fed by hand from the events of the watched widgets. The widget under the touch gets
// its press as usual; once the touch drags the content it is let go (no longer down) and gets
// neither move nor release, so a drag never acts as a tap. A touch that stops a running flick
// only stops it.
class DragScroll : public QObject {
    Q_OBJECT
public:
    explicit DragScroll(QAbstractScrollArea* area);

    // Feeds the scroller from w's presses, moves and releases (w inside the area's content).
    void watch(QWidget* w);
    bool dragging() const { return dragged_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Each returns whether the event is taken from the watched widget.
    bool press(QWidget* w, const QPointF& local);
    bool move(QWidget* w, const QPointF& local);
    bool release(QWidget* w, const QPointF& local);
    void cancel();
    QPointF in_viewport(QWidget* w, const QPointF& local) const;

    QAbstractScrollArea* area_;
    QPointer<QWidget> pressed_;
    bool active_ = false;
    bool dragged_ = false;
    bool stops_flick_ = false;
};

}  // namespace rvx
