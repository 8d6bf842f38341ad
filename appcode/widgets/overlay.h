#pragma once
#include <QColor>
#include <QPointer>
#include <QWidget>

#include "appcode/utils/clock.h"

class QGraphicsOpacityEffect;

namespace rvx {

// Base of modal views and popups: a child widget that covers its target (the root window, a form),
// never a window of its own. While open it dims what lies beneath, takes every touch, mouse and
// wheel event that lands on it, and keeps key presses from the widgets beneath. Optionally a press
// and release outside its content, or Escape, dismiss it.
// While the on-screen keyboard is up for a text input of its own (not one of an overlay inside
// it), its content moves up until the input and the line under it are above the keyboard, and
// moves back when the keyboard goes or the focus leaves. The overlay then reaches above its
// target and its layout keeps to the target's height, so the move carries whatever the overlay's
// layout places, and the overlay still covers all of its target.
class Overlay : public QWidget {
    Q_OBJECT
public:
    static constexpr double FADE_SECONDS = 0.2;

    explicit Overlay(QWidget* parent = nullptr);
    ~Overlay() override;

    // Covers target (nullptr: the parent widget, else MainApp::main_root) and shows the overlay
    // on top of target's other children. An overlay kept on dismissal (set_delete_on_dismiss(false))
    // can be opened again; one deleted on dismissal cannot.
    void open(QWidget* target = nullptr);
    // Removes the overlay at once: hidden, dismissed() emitted, deleted later when delete_on_dismiss.
    // A focus held inside the overlay ends (it never moves on to a widget beneath). Later calls do
    // nothing.
    void dismiss();
    // Fades the overlay out over 0.2 s (linear, Clock::animate) and then calls after_close(). A call
    // while the fade runs, or after dismissal, does nothing. QWidget::close() on the overlay does the same.
    void close();
    bool is_closing() const { return closing_; }
    bool is_open() const { return open_ && !dismissed_; }
    bool is_dismissed() const { return dismissed_; }
    // Current opacity: 1 until the fade starts, 0 when it ends.
    double opacity() const;
    // How far the content stands moved up for the on-screen keyboard, in pixels (0 without it).
    int content_lift() const { return lift_; }

    // The panel inside the overlay; a touch outside it counts as outside for auto_dismiss.
    void set_content(QWidget* content) { content_ = content; }
    QWidget* content() const { return content_; }
    void set_auto_dismiss(bool on) { auto_dismiss_ = on; }
    bool auto_dismiss() const { return auto_dismiss_; }
    void set_dismiss_on_escape(bool on) { dismiss_on_escape_ = on; }
    void set_dim_color(const QColor& color);
    QColor dim_color() const { return dim_color_; }
    void set_delete_on_dismiss(bool on) { delete_on_dismiss_ = on; }

    // The open overlay on top of all others, or nullptr.
    static Overlay* topmost();

signals:
    void dismissed();

protected:
    // Called once each time the overlay starts to leave, before it fades or hides: when the
    // fade-out of close() starts, or at a dismiss() that comes without one (outside touch, Escape,
    // a direct call). Work that must not wait for the fade goes here.
    virtual void about_to_leave() {}
    // Called when the fade-out has ended; dismisses the overlay.
    virtual void after_close();
    // Positions the content when the overlay's size changes.
    virtual void layout_content() {}

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool outside_content(const QPointF& pos) const;
    // The widget under pos is one of the overlay's that takes no touches, nor does any widget
    // between it and the overlay (overlays inside excepted): it is to get the mouse events Qt
    // makes of the touch.
    bool mouse_only_child_at(const QPointF& pos) const;
    void press_at(const QPointF& pos);
    void release_at(const QPointF& pos);
    void set_opacity(double value);
    // Moves the content for the on-screen keyboard as it now stands (see the class comment).
    void follow_input_panel();
    void set_lift(int lift);
    // The overlay's geometry in its parent: the target's rectangle, reaching the lift above it.
    QRect covering_rect() const;

    QPointer<QWidget> target_;
    QPointer<QWidget> content_;
    QColor dim_color_{0, 0, 0, 0};
    bool auto_dismiss_ = false;
    bool dismiss_on_escape_ = false;
    bool delete_on_dismiss_ = true;
    bool open_ = false;
    bool closing_ = false;
    bool dismissed_ = false;
    bool pressed_outside_ = false;
    int lift_ = 0;
    bool lifting_ = false;
    ClockEvent fade_;
    QGraphicsOpacityEffect* effect_ = nullptr;
};

}  // namespace rvx
