/*
 * Two timers make up the repeat: a one-shot delay and, if the key is still held when it fires, an
 * interval timer that runs until the release cancels both.
 */
#include "appcode/views/metronome/hold_repeat.h"

#include "appcode/utils/misc.h"

namespace rvx {

void HoldRepeat::schedule_start(std::function<void()> func) {
    pending_start_.cancel();
    pending_start_ = Clock::instance().schedule_once(
        [this, func = std::move(func)]() { start_hold_button(func); }, hold_button_delay, guard_);
}

void HoldRepeat::start_hold_button(std::function<void()> func) {
    debug_print("self.hold_button_loop", hold_button_loop_.is_active() ? "<ClockEvent>" : "None");
    // Overwriting a running event would lose the handle that stop_hold_button() needs to cancel
    // it.
    if (hold_button_loop_.is_active()) return;
    if (!button_hold_) return;
    hold_button_loop_ = Clock::instance().schedule_interval(std::move(func), repeat_interval, guard_);
}

void HoldRepeat::stop_hold_button() {
    debug_print("loop killed");
    button_hold_ = false;
    pending_start_.cancel();
    pending_start_ = ClockEvent();
    if (hold_button_loop_.is_active()) hold_button_loop_.cancel();
    hold_button_loop_ = ClockEvent();
}

}  // namespace rvx
