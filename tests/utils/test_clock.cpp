/*
 * Fixes the behaviour of the two clocks and of run_on_main_thread. With ManualClock time moves
 * only through advance(), so callbacks run inside that call and can be counted exactly. QtClock
 * runs in real time, so its tests wait for a condition and accept at least a number of calls. Work
 * can end early in two ways: through the returned ClockEvent, or by destroying the QObject passed
 * as a guard.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <memory>
#include <vector>

#include "appcode/utils/clock.h"
#include "appcode/utils/decorators.h"
#include "support/test_support.h"

using namespace rvx;

TEST(ManualClock, RunsDueCallbacksInDeadlineOrder) {
    ManualClock clock;
    std::vector<int> order;
    // Scheduled out of order on purpose: the order of the runs must come from the deadlines, not
    // from the calls.
    clock.schedule_once([&] { order.push_back(2); }, 0.2);
    clock.schedule_once([&] { order.push_back(1); }, 0.1);
    clock.schedule_once([&] { order.push_back(3); }, 0.3);
    clock.advance(0.25);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // The time is now 0.25 + 0.05 = 0.3, and a callback due exactly then must run.
    clock.advance(0.05);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(clock.pending(), 0);
}

TEST(ManualClock, IntervalRepeatsUntilCancelled) {
    ManualClock clock;
    int fired = 0;
    ClockEvent ev = clock.schedule_interval([&] { ++fired; }, 0.1);
    // Due at 0.1, 0.2, 0.3, 0.4 and 0.5, so one advance makes up for five periods.
    clock.advance(0.55);
    EXPECT_EQ(fired, 5);
    ev.cancel();
    clock.advance(1.0);
    EXPECT_EQ(fired, 5);
    EXPECT_FALSE(ev.is_active());
}

TEST(ManualClock, CallbackMayCancelItsOwnInterval) {
    ManualClock clock;
    int fired = 0;
    // Declared first so that the callback can reach the handle, which is assigned only afterwards.
    // Without the cancel at the second run, 10 s would give ten.
    ClockEvent ev;
    ev = clock.schedule_interval([&] { if (++fired == 2) ev.cancel(); }, 1.0);
    clock.advance(10.0);
    EXPECT_EQ(fired, 2);
}

TEST(ManualClock, DestroyedGuardDropsTheCallback) {
    ManualClock clock;
    int fired = 0;
    auto guard = std::make_unique<QObject>();
    clock.schedule_once([&] { ++fired; }, 0.1, guard.get());
    // The guard dies while the callback is still waiting, so the callback must go without being
    // run.
    guard.reset();
    clock.advance(1.0);
    EXPECT_EQ(fired, 0);
}

TEST(ManualClock, AnimationStepsEveryFrameAndEndsExactlyOnTime) {
    ManualClock clock;
    std::vector<double> steps;
    int done = 0;
    ClockEvent fade = clock.animate(0.2, [&](double p) { steps.push_back(p); }, [&] { ++done; });
    EXPECT_TRUE(fade.is_active());
    clock.advance(0.1);
    // Six steps in 0.1 s are 60 frames a second, and 0.1 of 0.2 s puts the last step at 0.5.
    ASSERT_EQ(steps.size(), 6u);  // one a frame
    EXPECT_NEAR(steps.back(), 0.5, 1e-9);
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]);
    clock.advance(0.1);  // the end: exactly 0.2 s after the start, whatever the frames
    // Compared exactly, unlike the halfway value: the last step has to be 1.0 itself, not a
    // rounded sum of frames.
    EXPECT_EQ(steps.back(), 1.0);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(fade.is_active());
    const size_t seen = steps.size();
    clock.advance(1.0);
    EXPECT_EQ(steps.size(), seen);
    EXPECT_EQ(clock.pending(), 0);
}

TEST(ManualClock, CancelledOrGuardedAnimationStopsItsFramesAndItsEnd) {
    ManualClock clock;
    int steps = 0, done = 0;
    ClockEvent fade = clock.animate(0.2, [&](double) { ++steps; }, [&] { ++done; });
    clock.advance(0.05);
    const int seen = steps;
    fade.cancel();
    clock.advance(1.0);
    EXPECT_EQ(steps, seen);
    EXPECT_EQ(done, 0);

    auto guard = std::make_unique<QObject>();
    clock.animate(0.2, [&](double) { ++steps; }, [&] { ++done; }, guard.get());
    guard.reset();
    clock.advance(1.0);
    // The guard went before the first frame, so the count also shows that animate() makes no step
    // at once.
    EXPECT_EQ(steps, seen);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(clock.pending(), 0);
}

TEST(QtClock, AnimationReachesItsEnd) {
    QtClock clock;
    // Starts outside the range of progress, so 1.0 can only come from a step.
    double last = -1;
    bool done = false;
    clock.animate(0.05, [&](double p) { last = p; }, [&] { done = true; });
    ASSERT_TRUE(test::wait_until([&] { return done; }));
    EXPECT_EQ(last, 1.0);
}

TEST(QtClock, OnceFiresWithoutAKeptHandleAndIntervalStopsOnCancel) {
    QtClock clock;
    int once = 0, repeat = 0;
    clock.schedule_once([&] { ++once; }, 0.01);
    ClockEvent ev = clock.schedule_interval([&] { ++repeat; }, 0.005);
    ASSERT_TRUE(test::wait_until([&] { return once == 1 && repeat >= 3; }));
    ev.cancel();
    const int seen = repeat;
    // The condition is never true, so this just lets time pass, enough for several 5 ms periods
    // had the interval survived.
    test::wait_until([] { return false; }, 50);
    EXPECT_EQ(repeat, seen);
    EXPECT_EQ(once, 1);
}

TEST(QtClock, MonotonicAdvances) {
    QtClock clock;
    const double a = clock.monotonic();
    test::wait_until([] { return false; }, 20);
    EXPECT_GT(clock.monotonic(), a);
}

TEST(RunOnMainThread, AlwaysQueuedAndDroppedWithItsGuard) {
    auto guard = std::make_unique<QObject>();
    int ran = 0;
    run_on_main_thread(guard.get(), [&] { ++ran; });
    EXPECT_EQ(ran, 0);  // queued, also from the main thread
    test::process_events();
    EXPECT_EQ(ran, 1);
    run_on_main_thread(guard.get(), [&] { ++ran; });
    // Destroyed between queueing and delivery, the case in which a callback would otherwise reach
    // a dead object.
    guard.reset();
    test::process_events();
    EXPECT_EQ(ran, 1);
}
