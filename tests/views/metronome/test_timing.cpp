// Hold repeat and tap tempo on a manual clock.
#include <gtest/gtest.h>

#include <QObject>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "appcode/utils/clock.h"
#include "appcode/views/metronome/hold_repeat.h"
#include "appcode/views/metronome/tap_tempo.h"

using namespace rvx;

namespace {
// A tempo that the hold steps, as the tab's keys do.
struct HoldFixture : ::testing::Test {
    ScopedManualClock clock;
    QObject guard;
    HoldRepeat hold{&guard};
    int tempo = 120;
    void press_tempo(int by) {
        hold.press();
        tempo += by;
        hold.schedule_start([this, by] { tempo += by; });
    }
    void press_count() { hold.press(); }  // count and division step once, no repeat
};
}  // namespace

TEST_F(HoldFixture, HeldStepsAtPressThenEveryTenthAfterHalfASecond) {
    struct Case { double held; int expected; };
    const Case cases[] = {{0.3, 121}, {0.55, 121}, {0.65, 122}, {1.05, 126}, {2.05, 136}};
    for (const auto& c : cases) {
        tempo = 120;
        press_tempo(+1);
        clock.advance(c.held);
        hold.stop_hold_button();
        clock.advance(1.0);
        EXPECT_EQ(tempo, c.expected) << c.held;
        EXPECT_FALSE(hold.repeating());
        EXPECT_FALSE(hold.button_hold());
    }
}

TEST_F(HoldFixture, QuickTempoPressThenHeldCountPressDoesNotRepeat) {
    press_tempo(+1);
    clock.advance(0.1);
    hold.stop_hold_button();
    clock.advance(0.1);
    press_count();  // held in count mode across the first press's delayed start
    clock.advance(1.0);
    EXPECT_EQ(tempo, 121);
    EXPECT_FALSE(hold.repeating());
    hold.stop_hold_button();
}

TEST_F(HoldFixture, NewPressWithoutReleaseRepeatsOnlyItsOwnDirection) {
    press_tempo(+1);    // 121 at 0
    clock.advance(0.2);
    press_tempo(-1);    // 120 at 0.2, no release between (a footswitch start without stop)
    clock.advance(0.65);  // its own delayed start at 0.7, one step at 0.8; none from the first press
    EXPECT_EQ(tempo, 119);
    hold.stop_hold_button();
}

TEST_F(HoldFixture, StopWithoutHoldOnlyClearsTheFlag) {
    hold.stop_hold_button();
    hold.stop_hold_button();
    EXPECT_FALSE(hold.button_hold());
    EXPECT_EQ(clock.pending(), 0);
}

TEST_F(HoldFixture, DelayedStartFindsRepeatRunning) {
    press_tempo(+1);
    clock.advance(0.65);  // repeating, one step
    hold.start_hold_button([this] { tempo += 100; });
    clock.advance(0.1);
    EXPECT_EQ(tempo, 123);
    hold.stop_hold_button();
}

TEST(PyFloorDiv, MatchesPython) {
    struct Case { double a, b, q; };
    // Values from CPython's `a // b`.
    const Case cases[] = {
        {60, 0.2, 299}, {60, 0.5, 120}, {60, 0.7, 85}, {60, 0.1, 599}, {60, 0.3, 200},
        {60, 2.0, 30}, {60, -0.5, -120}, {60, -0.7, -86}, {-60, 0.7, -86}, {0, 0.5, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(py_floordiv(c.a, c.b), c.q) << c.a << " // " << c.b;
    EXPECT_EQ(py_floordiv(60, 0.0), std::nullopt);
}

TEST(TapAverage, OverAllIntervalsOfTheSeries) {
    struct Case { std::vector<double> stamps; std::optional<double> tempo; };
    const Case cases[] = {
        {{0.0, 0.5}, 120},
        {{0.0, 0.5, 1.1, 1.5}, 120},
        {{0.0, 0.7}, 85},
        {{0.0, 0.2}, 299},
        {{5.0, 5.0}, std::nullopt},            // equal stamps: no tempo, no division by zero
        {{5.0, 5.0, 5.0, 5.0}, std::nullopt},
        {{2.0, 1.0}, -60},                     // backwards stamps: negative, the tab bounds it
    };
    for (const auto& c : cases) EXPECT_EQ(calculate_avarage_tap_tempo(c.stamps), c.tempo);
}

namespace {
struct TapFixture : ::testing::Test {
    ScopedManualClock clock;
    QObject guard;
    std::vector<double> tempos;
    int slot_changes = 0;
    TapTempo tap{&guard, [this](double t) { tempos.push_back(t); }, [this] { ++slot_changes; }};
    void taps(const std::vector<double>& gaps) {
        for (double g : gaps) {
            clock.advance(g);
            tap.tap_tempo_button();
        }
    }
};
}  // namespace

// One series of taps from time 0: each tap's gap after the previous one and the tempo it sets
// (none: it sets none).
namespace {
struct Tap {
    double gap;
    std::optional<double> sets;
};
struct TapCase {
    const char* name;
    bool precise;
    std::vector<Tap> taps;
};
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

struct TapSeries : TapFixture, ::testing::WithParamInterface<TapCase> {};
}  // namespace

TEST_P(TapSeries, EachTapSetsTheTempoOfTheSeriesSoFar) {
    tap.set_taptempo_precision(GetParam().precise);
    std::vector<double> expected;
    for (const Tap& t : GetParam().taps) {
        taps({t.gap});
        if (t.sets) expected.push_back(*t.sets);
        EXPECT_EQ(tempos, expected) << "after a gap of " << t.gap;
        EXPECT_TRUE(tap.series_open());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Series, TapSeries,
    ::testing::Values(TapCase{"TwoTapsSetTheTempoAndAThirdRecomputes", false,  // the third: mean 0.6
                              {{0.0, {}}, {0.5, 120}, {0.7, 100}}},
                      TapCase{"PreciseNeedsFourTaps", true, {{0.0, {}}, {0.5, {}}, {0.6, {}}, {0.4, 120}, {0.5, 120}}},
                      TapCase{"StampsZeroAndPointTwoGive299", false, {{0.0, {}}, {0.2, 299}}},
                      TapCase{"EqualStampsKeepTheTempo", false,  // the series goes on: (0 + 0.5) / 2
                              {{0.0, {}}, {0.0, {}}, {0.5, 240}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TapFixture, SeriesEndsTwoSecondsAfterTheLastTap) {
    tap.set_taptempo_precision(false);
    taps({0.0, 1.9});  // the second tap re-arms the reset
    EXPECT_EQ(tempos, std::vector<double>{31});
    clock.advance(1.99);
    EXPECT_TRUE(tap.series_open());
    clock.advance(0.02);
    EXPECT_FALSE(tap.series_open());
    const int changes = slot_changes;
    taps({0.5});  // a new series: one stamp, no tempo
    EXPECT_EQ(tempos.size(), 1u);
    EXPECT_EQ(tap.tap_tempo_slots().size(), 1u);
    EXPECT_GT(slot_changes, changes);
}

TEST_F(TapFixture, PrecisionChangeEmptiesTheSeries) {
    tap.set_taptempo_precision(false);
    taps({0.0});
    tap.set_taptempo_precision(true);
    EXPECT_FALSE(tap.series_open());
    EXPECT_EQ(tap.tap_tempo_count(), 4);
    clock.advance(3.0);  // the old timer fires on an empty list
    EXPECT_FALSE(tap.series_open());
}
