#pragma once
#include <QPushButton>
#include <functional>

namespace rvx {

// Runs fn; an exception that escapes it goes where Application::notify sends one
// (report_escaped_error), caught here already so that it never unwinds the Qt widget code that
// called the handler. The binding path of buttons, lists and popups.
void run_guarded(const std::function<void()>& fn);

// A push button that acts on the touch-down: pressed() fires once when a mouse button or a touch
// goes down on it; released() and clicked() follow when it is lifted (clicked() only inside).
// A touch is handled as a touch, so the mouse event Qt would synthesise from it never arrives.
class PressButton : public QPushButton {
    Q_OBJECT
public:
    explicit PressButton(QWidget* parent = nullptr);
    explicit PressButton(const QString& text, QWidget* parent = nullptr);

    // Handlers run guarded (see run_guarded).
    QMetaObject::Connection bind_press(std::function<void()> fn);
    QMetaObject::Connection bind_release(std::function<void()> fn);

protected:
    bool event(QEvent* e) override;

private:
    bool touch_active_ = false;
};

}  // namespace rvx
