/*
 * Runs callbacks once after a delay or at intervals, on real time through QTimer (QtClock) or on a
 * time that moves only in advance() (ManualClock). Both fill the same shared State, which the
 * ClockEvent handle points to, so cancel() works alike on either. animate() builds on monotonic()
 * and the two schedule calls, and so runs on both. Clock::instance() picks the clock that was set,
 * else the Qt one.
 */
#include "appcode/utils/clock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace rvx {

struct ClockEvent::State {
    bool active = true;
    bool repeat = false;
    // Tells "no guard was given" from "the guard is gone", as the QPointer is null in both cases.
    bool has_guard = false;
    double period = 0.0;
    double deadline = 0.0;
    // Settles ties between equal deadlines in ManualClock.
    std::uint64_t order = 0;
    std::function<void()> fn;
    QPointer<QObject> guard;
    QPointer<QTimer> timer;
    std::shared_ptr<State> linked;  // cancelled with this one (the frames of an animation)
};

namespace {
// Follows linked events too, so links must not form a circle. deleteLater() is used because the
// cancel may come from inside the timer's own callback.
void cancel_state(ClockEvent::State& s) {
    s.active = false;
    if (s.timer) {
        s.timer->stop();
        s.timer->deleteLater();
    }
    if (auto linked = s.linked) cancel_state(*linked);
}
}  // namespace

void ClockEvent::cancel() {
    if (state_) cancel_state(*state_);
}

bool ClockEvent::is_active() const { return state_ && state_->active; }

namespace {
QtClock& qt_clock() {
    static QtClock clock;
    return clock;
}
std::atomic<Clock*> g_clock{nullptr};

bool guard_gone(const ClockEvent::State& s) { return s.has_guard && s.guard.isNull(); }
}  // namespace

Clock& Clock::instance() {
    Clock* c = g_clock.load();
    return c ? *c : qt_clock();
}

// Returns the clock set before so the caller can put it back; nullptr brings back the Qt clock.
// The pointer is not owned and must stay valid while set.
Clock* Clock::set_instance(Clock* clock) { return g_clock.exchange(clock); }

// Progress comes from elapsed time, not from a frame count, so late frames skip ahead: 0.5 s into
// a 2 s animation gives 0.25. The frames use this clock, which must outlive them.
ClockEvent Clock::animate(double seconds, std::function<void(double)> step, std::function<void()> done,
                          QObject* guard) {
    seconds = std::max(0.0, seconds);
    const double start = monotonic();
    auto shared_step = std::make_shared<std::function<void(double)>>(std::move(step));
    ClockEvent frames = schedule_interval(
        [this, shared_step, start, seconds] {
            const double progress = seconds > 0 ? std::clamp((monotonic() - start) / seconds, 0.0, 1.0) : 1.0;
            if (*shared_step) (*shared_step)(progress);
        },
        FRAME_SECONDS, guard);
    ClockEvent end = schedule_once(
        [shared_step, frames, done = std::move(done)]() mutable {
            // Stopped first, so no frame follows the closing step at exactly 1.0.
            frames.cancel();
            if (*shared_step) (*shared_step)(1.0);
            if (done) done();
        },
        seconds, guard);
    // The caller holds only the end event; cancelling it stops the frames as well, and neither the
    // closing step nor done runs.
    end.state()->linked = frames.state();
    return end;
}

static ClockEvent qt_schedule(std::function<void()> fn, double seconds, QObject* guard, bool repeat) {
    auto state = std::make_shared<ClockEvent::State>();
    state->repeat = repeat;
    state->fn = std::move(fn);
    state->guard = guard;
    state->has_guard = guard != nullptr;
    auto* timer = new QTimer(guard);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeat);
    // Rounds to whole milliseconds, 0.0166 s to 17, and turns negative delays into 0.
    timer->setInterval(std::max(0, static_cast<int>(seconds * 1000.0 + 0.5)));
    state->timer = timer;
    // The timer's connections own the state, so the event runs also when no handle is kept.
    QObject::connect(timer, &QTimer::timeout, timer, [s = state, timer]() {
        if (!s->active) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (!s->repeat) {
            // Set before the callback, so the event already reads as inactive inside it.
            s->active = false;
            timer->deleteLater();
        }
        auto fn = s->fn;  // the callback may cancel or drop the event
        fn();
    });
    // The guard is the timer's parent, so its end deletes the timer and this marks the handle
    // inactive.
    QObject::connect(timer, &QObject::destroyed, [s = state]() { s->active = false; });
    timer->start();
    return ClockEvent(state);
}

ClockEvent QtClock::schedule_once(std::function<void()> fn, double seconds, QObject* guard) {
    return qt_schedule(std::move(fn), seconds, guard, false);
}

ClockEvent QtClock::schedule_interval(std::function<void()> fn, double seconds, QObject* guard) {
    return qt_schedule(std::move(fn), seconds, guard, true);
}

double QtClock::monotonic() const {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct ManualClock::Impl {
    std::vector<std::shared_ptr<ClockEvent::State>> events;
    std::uint64_t next_order = 0;
};

ManualClock::ManualClock() : impl_(std::make_unique<Impl>()) {}
ManualClock::~ManualClock() = default;

ClockEvent ManualClock::add(std::function<void()> fn, double seconds, QObject* guard, bool repeat) {
    auto state = std::make_shared<ClockEvent::State>();
    state->repeat = repeat;
    state->period = seconds;
    state->deadline = now_ + seconds;
    state->order = impl_->next_order++;
    state->fn = std::move(fn);
    state->guard = guard;
    state->has_guard = guard != nullptr;
    impl_->events.push_back(state);
    return ClockEvent(state);
}

ClockEvent ManualClock::schedule_once(std::function<void()> fn, double seconds, QObject* guard) {
    return add(std::move(fn), seconds, guard, false);
}

ClockEvent ManualClock::schedule_interval(std::function<void()> fn, double seconds, QObject* guard) {
    return add(std::move(fn), seconds, guard, true);
}

// Runs due events one by one in deadline order, with now_ at each one's deadline. From 0, an
// interval of 0.5 and advance(1.2) give calls at 0.5 and 1.0, and now_ ends at 1.2.
void ManualClock::advance(double seconds) {
    const double target = now_ + seconds;
    // Absorbs rounding: 0.1 added three times is slightly above 0.3 and would otherwise miss a
    // target of 0.3.
    constexpr double eps = 1e-9;
    for (;;) {
        auto& ev = impl_->events;
        // Repeated each round, since a callback may cancel events or destroy guards.
        ev.erase(std::remove_if(ev.begin(), ev.end(),
                                [](const auto& s) { return !s->active || guard_gone(*s); }),
                 ev.end());
        auto due = std::min_element(ev.begin(), ev.end(), [](const auto& a, const auto& b) {
            return a->deadline != b->deadline ? a->deadline < b->deadline : a->order < b->order;
        });
        if (due == ev.end() || (*due)->deadline > target + eps) break;
        // A copy of the pointer, as the callback may add events and move the vector's contents.
        auto s = *due;
        now_ = std::max(now_, s->deadline);
        if (s->repeat) {
            s->deadline += s->period > 0 ? s->period : eps;
            // A fresh number puts the repeat behind events already waiting for the same moment.
            s->order = impl_->next_order++;
        } else {
            s->active = false;
        }
        auto fn = s->fn;
        fn();
    }
    now_ = target;
}

// Filters again because dead events stay in the list until the next advance().
int ManualClock::pending() const {
    return static_cast<int>(std::count_if(impl_->events.begin(), impl_->events.end(),
                                          [](const auto& s) { return s->active && !guard_gone(*s); }));
}

}  // namespace rvx
