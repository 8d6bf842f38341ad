#pragma once
#include <QObject>
#include <functional>

#include "appcode/utils/clock.h"

namespace rvx {

// Press-and-hold repeat of the tempo keys: a delayed start, then one step every interval while the
// key stays held. Runs on Clock::instance().
class HoldRepeat {
public:
    static constexpr double hold_button_delay = 0.5;
    static constexpr double repeat_interval = 0.1;

    explicit HoldRepeat(QObject* guard) : guard_(guard) {}

    // A press: the hold begins.
    void press() { button_hold_ = true; }
    // Arms the delayed start of repeating func. A start still pending from an earlier press is
    // dropped, so only the key held now can start a repeat.
    void schedule_start(std::function<void()> func);
    // The delayed start: repeats func when the key is still held and no repeat runs yet.
    void start_hold_button(std::function<void()> func);
    // Ends the hold: no repeat runs and no delayed start is left pending.
    void stop_hold_button();

    bool button_hold() const { return button_hold_; }
    bool repeating() const { return hold_button_loop_.is_active(); }
    bool start_pending() const { return pending_start_.is_active(); }

private:
    QObject* guard_;
    bool button_hold_ = false;
    ClockEvent pending_start_;
    ClockEvent hold_button_loop_;
};

}  // namespace rvx
