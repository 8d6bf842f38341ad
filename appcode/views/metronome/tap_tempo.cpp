/*
 * Turns a series of taps into a tempo. Each tap restarts the reset timer and adds a time stamp;
 * once enough stamps are held, the mean gap is divided into 60 and the result goes to the
 * set_tempo callback. A pause as long as the reset delay empties the series.
 */
#include "appcode/views/metronome/tap_tempo.h"

#include <cmath>

namespace rvx {

std::optional<double> py_floordiv(double a, double b) {
    if (b == 0.0) return std::nullopt;
    // CPython's float floor division: divide what is left after the remainder, then floor.
    double mod = std::fmod(a, b);
    double div = (a - mod) / b;
    if (mod != 0.0) {
        // Floor rounds down, not towards zero, so a remainder of the opposite sign to b takes one
        // more off.
        if ((b < 0) != (mod < 0)) div -= 1.0;
    }
    double floordiv;
    if (div != 0.0) {
        floordiv = std::floor(div);
        // Corrects a quotient that rounding left just under a whole number.
        if (div - floordiv > 0.5) floordiv += 1.0;
    } else {
        floordiv = std::copysign(0.0, a / b);
    }
    return floordiv;
}

std::optional<double> calculate_avarage_tap_tempo(const std::vector<double>& stamps) {
    if (stamps.size() < 2) return std::nullopt;
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < stamps.size(); ++i) sum += stamps[i + 1] - stamps[i];
    const double mean = sum / static_cast<double>(stamps.size() - 1);
    // Stamps 0, 0.5 and 1.0 give a mean of 0.5 and a tempo of 120.
    return py_floordiv(60.0, mean);
}

TapTempo::TapTempo(QObject* guard, std::function<void(double)> set_tempo, std::function<void()> on_tap_tempo_slots)
    : guard_(guard), set_tempo_(std::move(set_tempo)), on_tap_tempo_slots_(std::move(on_tap_tempo_slots)) {}

void TapTempo::set_slots(std::vector<double> stamps) {
    tap_tempo_slots_ = std::move(stamps);
    if (on_tap_tempo_slots_) on_tap_tempo_slots_();
}

void TapTempo::set_taptempo_precision(bool precise) {
    tap_tempo_count_ = precise ? 4 : 2;
    set_slots({});
}

void TapTempo::tap_tempo_button() {
    // Without this, the timer of an earlier tap could empty the series in the middle of tapping.
    if (tap_tempo_reser_timer_event_) tap_tempo_reser_timer_event_.cancel();
    auto stamps = tap_tempo_slots_;
    stamps.push_back(Clock::instance().monotonic());
    set_slots(std::move(stamps));
    // The series is not cut at the count, so further taps average over all stamps since the last
    // reset.
    if (static_cast<int>(tap_tempo_slots_.size()) >= tap_tempo_count_) {
        // Equal stamps give no tempo: the tempo stays and the series goes on.
        if (auto tempo = calculate_avarage_tap_tempo(tap_tempo_slots_); tempo && set_tempo_) set_tempo_(*tempo);
    }
    tap_tempo_reser_timer_event_ =
        Clock::instance().schedule_once([this]() { _reset_tap_tempo(); }, tap_tempo_reser_delay, guard_);
}

void TapTempo::_reset_tap_tempo() {
    set_slots({});
    tap_tempo_reser_timer_event_ = ClockEvent();
}

}  // namespace rvx
