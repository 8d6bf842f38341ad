#pragma once
#include <QObject>
#include <functional>
#include <optional>
#include <vector>

#include "appcode/utils/clock.h"

namespace rvx {

// Floor division of two doubles as Python's `//` computes it: the floor of the exact quotient,
// so 60 // 0.2 is 299 (0.2 is stored slightly above 0.2). nullopt for a zero divisor.
std::optional<double> py_floordiv(double a, double b);

// Tempo of a tap series (at least two stamps): 60 // (sum of the intervals / their number).
// nullopt when the mean interval is zero (all stamps equal).
std::optional<double> calculate_avarage_tap_tempo(const std::vector<double>& stamps);

// Tap tempo: taps are stamped on the clock's monotonic time base, so setting the wall clock back
// cannot produce a negative or huge interval. A series ends tap_tempo_reser_delay after its last tap.
class TapTempo {
public:
    static constexpr double tap_tempo_reser_delay = 2.0;

    // set_tempo receives every tempo the series yields (not clamped: the tab bounds it);
    // on_tap_tempo_slots runs after every change of the stamp list.
    TapTempo(QObject* guard, std::function<void(double)> set_tempo, std::function<void()> on_tap_tempo_slots);

    void set_taptempo_precision(bool precise);
    void tap_tempo_button();
    void _reset_tap_tempo();

    const std::vector<double>& tap_tempo_slots() const { return tap_tempo_slots_; }
    int tap_tempo_count() const { return tap_tempo_count_; }
    bool series_open() const { return !tap_tempo_slots_.empty(); }

private:
    void set_slots(std::vector<double> stamps);

    QObject* guard_;
    std::function<void(double)> set_tempo_;
    std::function<void()> on_tap_tempo_slots_;
    std::vector<double> tap_tempo_slots_;
    int tap_tempo_count_ = 2;
    ClockEvent tap_tempo_reser_timer_event_;
};

}  // namespace rvx
