#pragma once
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "appcode/utils/scoped_hook.h"

namespace rvx {

// Handle of a scheduled callback (or of an animation); copies share one event. A default handle
// refers to nothing.
class ClockEvent {
public:
    ClockEvent() = default;
    void cancel();
    bool is_active() const;
    explicit operator bool() const { return is_active(); }

    struct State;
    explicit ClockEvent(std::shared_ptr<State> state) : state_(std::move(state)) {}
    const std::shared_ptr<State>& state() const { return state_; }

private:
    std::shared_ptr<State> state_;
};

// Schedules work on the main thread after a delay in seconds, once or repeatedly, runs animations
// and tells the monotonic time. The process-wide instance is a QTimer clock; tests install a
// ManualClock. Every delay, interval and fade of the program goes through Clock::instance().
class Clock {
public:
    // The frame interval of animations (fades): 60 frames a second.
    static constexpr double FRAME_SECONDS = 1.0 / 60;

    virtual ~Clock() = default;
    // guard: the callback is dropped (and the event cancelled) once guard is destroyed.
    virtual ClockEvent schedule_once(std::function<void()> fn, double seconds, QObject* guard = nullptr) = 0;
    virtual ClockEvent schedule_interval(std::function<void()> fn, double seconds, QObject* guard = nullptr) = 0;
    // Seconds on a monotonic time base (never the wall clock).
    virtual double monotonic() const = 0;

    // An animation of `seconds` (a fade): step(progress) runs once a frame with progress rising
    // linearly from 0 towards 1 on this clock's time; exactly `seconds` after the call step(1.0)
    // runs, then done(). Cancelling the returned event (or destroying guard) stops both; the event
    // is active until its end has come.
    ClockEvent animate(double seconds, std::function<void(double progress)> step, std::function<void()> done = {},
                       QObject* guard = nullptr);

    static Clock& instance();
    // Installs clock as the process-wide instance (not owned) and returns the one it replaced;
    // nullptr stands for the QTimer clock. Used by ScopedManualClock only.
    static Clock* set_instance(Clock* clock);
};

class QtClock : public Clock {
public:
    ClockEvent schedule_once(std::function<void()> fn, double seconds, QObject* guard = nullptr) override;
    ClockEvent schedule_interval(std::function<void()> fn, double seconds, QObject* guard = nullptr) override;
    double monotonic() const override;
};

// A clock whose time only moves through advance(); due callbacks run in deadline order.
class ManualClock : public Clock {
public:
    ManualClock();
    ~ManualClock() override;
    ClockEvent schedule_once(std::function<void()> fn, double seconds, QObject* guard = nullptr) override;
    ClockEvent schedule_interval(std::function<void()> fn, double seconds, QObject* guard = nullptr) override;
    double monotonic() const override { return now_; }
    void advance(double seconds);
    int pending() const;

private:
    ClockEvent add(std::function<void()> fn, double seconds, QObject* guard, bool repeat);
    double now_ = 0.0;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A ManualClock installed for the lifetime of the object, then the clock it replaced again.
using ScopedManualClock = ScopedInstance<ManualClock, Clock>;

}  // namespace rvx
