#pragma once
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include "appcode/const.h"
#include "appcode/utils/clock.h"

class QLabel;

namespace rvx {

// A screen of the screen manager: found by its name; told when it has become current.
class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(const QString& name, QWidget* parent = nullptr);
    QString name() const { return objectName(); }
    // Runs when the screen has become the current one, at the end of its enter transition.
    virtual void on_enter() {}
    // The screen has been on show with its input: its on_enter() has run, or it was current from the
    // start (the first screen added).
    bool has_entered() const { return has_entered_; }

signals:
    void entered();

private:
    friend class ScreenManager;
    bool has_entered_ = false;
};


// Holds the screens by name and fades from one to the next (Clock::animate, so a ManualClock drives
// the fade in tests). A screen takes no input until its first on_enter() has run at the end of its
// fade: presses, touches, wheel turns and keys meant for it during that fade are dropped.
class ScreenManager : public QStackedWidget {
    Q_OBJECT
public:
    explicit ScreenManager(QWidget* parent = nullptr);

    void add_widget(Screen* screen);
    // Removes screen from the manager; it is deleted once its fade-out (if any) has ended.
    void remove_widget(Screen* screen);
    Screen* get_screen(const QString& name) const;
    QString current() const;
    Screen* current_screen() const;
    // Makes the named screen current with the current transition.
    void set_current(const QString& name);
    bool has_screen(const QString& name) const { return get_screen(name) != nullptr; }
    bool transition_running() const;

    FadeTransition transition;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void finish_transition();
    QPointer<QLabel> veil_;
    ClockEvent fade_;
    QPointer<Screen> entering_;
};

}  // namespace rvx
