// Pure logic of the metronome tab: bounds, steps, dial and triangle geometry, the selectors'
// double-tap guard, training patterns and the footswitch table.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "appcode/views/metronome/footswitch_commands.h"
#include "appcode/views/metronome/joystick_behaviour.h"
#include "appcode/views/metronome/selector_guard.h"
#include "appcode/views/metronome/stepping.h"
#include "appcode/views/metronome/training.h"
#include "appcode/views/metronome/triangle_geometry.h"
#include "support/test_support.h"

using namespace rvx;
using Pattern = std::vector<int>;

TEST(Bounds, ClampToNearerBound) {
    struct Case { long long in; int tempo; int count; };
    const Case cases[] = {
        {120, 120, 12}, {301, 300, 12}, {1000, 300, 12}, {300, 300, 12}, {30, 30, 12},
        {29, 30, 12},   {-5, 30, 1},    {13, 30, 12},    {0, 30, 1},     {1, 30, 1}, {12, 30, 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clamp_tempo(c.in), c.tempo) << c.in;
        // A number already within 1..12 must come back unchanged, so the count column decides only
        // for those outside: 13 and 301 give 12, 0 and -5 give 1.
        EXPECT_EQ(clamp_count(c.in), c.in >= 1 && c.in <= 12 ? c.in : c.count) << c.in;
    }
}

TEST(Bounds, OnlyTheSixDivisions) {
    // The range takes in numbers below, between and beyond the offered ones, so a plain check of
    // lower and upper bound would fail at 5 or 7.
    for (int d = -1; d <= 20; ++d) {
        const bool offered = d == 3 || d == 4 || d == 6 || d == 8 || d == 12 || d == 16;
        EXPECT_EQ(is_allowed_division(d), offered) << d;
    }
}

TEST(Stepping, CountSteps) {
    struct Case { Pattern in; std::optional<Pattern> less, more; };
    // A step past either end gives no pattern at all: one beat has nothing less and twelve have
    // nothing more. The round brackets in Pattern(12, 1) matter, as they make twelve ones, where
    // braces would make the two values 12 and 1.
    const Case cases[] = {
        {{2, 1, 1, 1}, Pattern{2, 1, 1}, Pattern{2, 1, 1, 1, 1}},
        {{2, 3, 0, 3}, Pattern{2, 3, 0}, Pattern{2, 3, 0, 3, 1}},
        {{2}, std::nullopt, Pattern{2, 1}},
        {Pattern(12, 1), Pattern(11, 1), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(less_count(c.in), c.less);
        EXPECT_EQ(more_count(c.in), c.more);
    }
    // The strength of a removed beat is not kept.
    EXPECT_EQ(more_count(*less_count({2, 3, 0, 3})), (Pattern{2, 3, 0, 1}));
}

TEST(Stepping, DivisionStepsDoNotWrap) {
    // A step goes to the neighbour in the offered list, not to the next number: 8 leads to 6 and
    // 12. The value 5 is not in the list and has no step either way.
    const std::map<int, std::pair<std::optional<int>, std::optional<int>>> cases = {
        {3, {std::nullopt, 4}}, {4, {3, 6}}, {6, {4, 8}}, {8, {6, 12}}, {12, {8, 16}}, {16, {12, std::nullopt}},
        {5, {std::nullopt, std::nullopt}},
    };
    for (const auto& [d, expected] : cases) {
        EXPECT_EQ(less_division(d), expected.first) << d;
        EXPECT_EQ(more_division(d), expected.second) << d;
    }
}

TEST(Dial, FlooredModuloAndNormalisation) {
    // The result takes the sign of the divisor: -1.6 is two steps of 1.5 below 1.4, so 1.4 is
    // left, where std::fmod would give -0.1.
    EXPECT_NEAR(py_mod(1.6, 1.5), 0.1, 1e-12);
    EXPECT_NEAR(py_mod(-1.6, 1.5), 1.4, 1e-12);
    EXPECT_DOUBLE_EQ(normalize_angle(-30), 330);
    EXPECT_DOUBLE_EQ(normalize_angle(370), 10);
    EXPECT_DOUBLE_EQ(normalize_angle(360), 0);
    // y up: a point above the centre is at 90 degrees, below at -90.
    EXPECT_DOUBLE_EQ(calculate_angle(50, 50, 50, 80), 90);
    // This angle is left signed and is not brought into 0..360; normalize_angle does that
    // separately, with 360 itself becoming 0.
    EXPECT_DOUBLE_EQ(calculate_angle(50, 50, 50, 20), -90);
    EXPECT_DOUBLE_EQ(calculate_angle(50, 50, 20, 50), 180);
}

TEST(Dial, MovesAccumulateAndStep) {
    // Clockwise turns lower the angle and add to the remainder, and reaching 1.5 either way makes
    // a step. From 1.2, a turn of 0.4 gives 1.6: one step up with 0.1 left. A turn of 10 is still
    // one step, and what remains is 10 modulo 1.5, which is 1.0. Across the seam the shorter way
    // counts: 179 to -179 is 2 degrees counter-clockwise, so -2 leaves 1.0.
    struct Case { const char* what; double start_acc; double from, to; int step; double acc_after; };
    const Case cases[] = {
        {"clockwise 0.4 from 1.2", 1.2, 10.0, 9.6, +1, 0.1},
        {"counter-clockwise 0.4 from -1.2", -1.2, 10.0, 10.4, -1, 1.4},
        {"one step per move however large", 0.0, 20.0, 10.0, +1, 1.0},
        {"below the step: nothing", 0.0, 10.0, 9.0, 0, 1.0},
        {"179 to -179 is 2 degrees counter-clockwise", 0.0, 179.0, -179.0, -1, 1.0},
        {"-179 to 179 is 2 degrees clockwise", 0.0, -179.0, 179.0, +1, 0.5},
    };
    for (const auto& c : cases) {
        JoystickDial dial;
        dial.touch_down(c.from);
        // Set after the press, so each row starts from its own remainder.
        dial.cumulative_rotation = c.start_acc;
        EXPECT_EQ(dial.touch_move(c.to), c.step) << c.what;
        EXPECT_NEAR(dial.cumulative_rotation, c.acc_after, 1e-9) << c.what;
        // Each move is measured from where the last one ended, not from the point of the press.
        EXPECT_DOUBLE_EQ(dial.angle_offset, c.to) << c.what;
    }
}

TEST(Dial, AngleFollowsTurnAndSurvivesDrags) {
    JoystickDial dial;
    EXPECT_EQ(dial.touch_move(30.0), 0) << "not armed";
    dial.touch_down(0.0);
    dial.touch_move(-10.0);  // 10 degrees clockwise
    EXPECT_DOUBLE_EQ(dial.angle, 10.0);
    dial.touch_up();
    EXPECT_EQ(dial.touch_move(-50.0), 0);
    dial.touch_down(90.0);
    // The dial keeps its angle between drags, and pressing at 90 does not make it jump: 10 minus
    // 20 is -10, shown as 350.
    dial.touch_move(110.0);  // 20 counter-clockwise
    EXPECT_DOUBLE_EQ(dial.angle, 350.0);
    // After -1.6 -> 1.4, a clockwise 0.1 steps up at once.
    JoystickDial d2;
    d2.touch_down(0.0);
    d2.cumulative_rotation = -1.2;
    EXPECT_EQ(d2.touch_move(0.4), -1);
    EXPECT_EQ(d2.touch_move(0.3), +1);
}

// The line is a stretch of the widget's outline, 100 long and followed clockwise. The outline
// measures 600, and the start moves along it by 600 * angle / 360 from x = 60 on the top edge. At
// 45 degrees that is 60 + 75 = 135, so 65 lies on the top and the other 35 runs down the right
// side to y = 65. At 90 degrees the start is 10 below the top-right corner.
TEST(Dial, BorderLine) {
    struct Case { double angle; std::vector<double> points; };
    // A 200 x 100 widget at the origin, segment 100.
    const Case cases[] = {
        {0, {60, 100, 160, 100}},
        {45, {135, 100, 200, 100, 200, 100, 200, 65}},
        {90, {200, 90, 200, 0, 200, 0, 190, 0}},
        {180, {140, 0, 40, 0}},
        {270, {0, 10, 0, 100, 0, 100, 10, 100}},
    };
    for (const auto& c : cases) {
        const auto pts = active_edge_points(c.angle, 0, 0, 200, 100, 100);
        // The number of points depends on whether the line turns a corner: four values for a
        // straight line, eight for a bent one. The sizes must agree before the points are compared
        // one by one.
        ASSERT_EQ(pts.size(), c.points.size()) << c.angle;
        for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_NEAR(pts[i], c.points[i], 1e-9) << c.angle << " #" << i;
    }
    // Offset position: the same shape moved.
    const auto moved = active_edge_points(0, 10, 20, 200, 100, 100);
    EXPECT_EQ(moved, (std::vector<double>{70, 120, 170, 120}));
    // A flat widget: a line near the top-right corner runs on past the bottom-right corner.
    const auto flat = active_edge_points(0, 0, 0, 200, 20, 100, 190);
    // The last argument moves the start at angle 0 to x = 190. Ten units fit on the top edge and
    // the other 90 go straight down from y = 20 to -70, though the side is only 20 high.
    EXPECT_EQ(flat, (std::vector<double>{190, 20, 200, 20, 200, 20, 200, -70}));
    EXPECT_TRUE(active_edge_points(45, 0, 0, 0, 0, 0).empty());
}

TEST(Triangles, CornersRunClockwise) {
    // Both triangles begin at their right angle, here the top-left corner (10, 70) and below it
    // the bottom-right corner (110, 20). Swapping two corners would reverse the direction.
    EXPECT_EQ(triangle_points(true, 10, 20, 100, 50), (std::array<double, 6>{10, 70, 110, 70, 10, 20}));
    EXPECT_EQ(triangle_points(false, 10, 20, 100, 50), (std::array<double, 6>{110, 20, 10, 20, 110, 70}));
}

TEST(Triangles, HitTestByExactArea) {
    // Rectangle 0,0 .. 100 x 50, diagonal from (0,0) to (100,50); y up.
    const auto upper_left = triangle_points(true, 0, 0, 100, 50);
    const auto lower_right = triangle_points(false, 0, 0, 100, 50);
    struct Case { double x, y; bool in_upper_left, in_lower_right; };
    // Only points strictly inside count. The diagonal runs along y = x / 2, so (50, 25) and (20,
    // 10) belong to neither triangle, and a touch can never hit both.
    const Case cases[] = {
        {10, 40, true, false},    {90, 10, false, true},   {50, 25.0001, true, false}, {50, 24.9999, false, true},
        {50, 25, false, false},   {0, 0, false, false},    {100, 50, false, false},    {20, 10, false, false},  // diagonal
        {0, 30, false, false},    {40, 50, false, false},  {100, 20, false, false},    {60, 0, false, false},   // border
        {-1, 40, false, false},   {101, 10, false, false}, {50, 60, false, false},     {50, -5, false, false},  // outside
    };
    for (const auto& c : cases) {
        EXPECT_EQ(point_in_triangle(c.x, c.y, upper_left), c.in_upper_left) << c.x << "," << c.y;
        EXPECT_EQ(point_in_triangle(c.x, c.y, lower_right), c.in_lower_right) << c.x << "," << c.y;
    }
    // A collapsed triangle takes nothing.
    EXPECT_FALSE(point_in_triangle(0, 0, triangle_points(true, 0, 0, 0, 0)));
}

TEST(Selectors, DoubleTapGuard) {
    struct Case { bool enabled, pref, last_is_self; bool select, remember; };
    // With the preference on, the first press only marks the selector as last and a second press
    // on the same one selects it. With it off, one press selects. A selector that is already
    // enabled neither selects nor becomes the last one.
    const Case cases[] = {
        {true, false, false, false, false}, {true, true, true, false, false},  // the selected one: nothing
        {false, false, false, true, true},  {false, false, true, true, true},
        {false, true, false, false, true},  {false, true, true, true, true},
    };
    for (const auto& c : cases) {
        const auto r = decide_selector_press(c.enabled, c.pref, c.last_is_self);
        EXPECT_EQ(r.select, c.select);
        EXPECT_EQ(r.remember_as_last, c.remember);
    }
}

// Every draw from 1 to 12 gives that many beats, an accent then normal clicks.
TEST(Training, PatternOfLength) {
    for (int r = 1; r <= 12; ++r) {
        Pattern expected(static_cast<std::size_t>(r), 1);
        expected[0] = 2;
        EXPECT_EQ(click_pattern_of_length(r), expected) << r;
    }
    EXPECT_EQ(click_pattern_of_length(4), (Pattern{2, 1, 1, 1}));
}

TEST(Training, EveryLengthEquallyLikely) {
    // The fixed seed gives the same draws on each run, so the tolerance below cannot fail by
    // chance now and then.
    std::mt19937 gen(12345);
    std::map<std::size_t, int> seen;
    const int draws = 12000;
    for (int i = 0; i < draws; ++i) {
        const Pattern p = random_click_pattern(gen);
        ASSERT_EQ(p.front(), 2);
        ++seen[p.size()];
    }
    // Lengths are the map's keys, ordered and distinct, so twelve of them with 1 first and 12 last
    // can only be all lengths from 1 to 12.
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_EQ(seen.begin()->first, 1u);
    EXPECT_EQ(seen.rbegin()->first, 12u);
    for (const auto& [length, n] : seen) EXPECT_NEAR(n, draws / 12, 150) << length;  // ~5 sigma
}

namespace {
struct Recorder {
    std::vector<std::string> calls;
    // The callbacks hold a pointer to this recorder, so it has to stay in place and outlive any
    // table built from them.
    MetronomeCommands ops() {
        return {[this] { calls.push_back("play_pause"); }, [this] { calls.push_back("button_minus"); },
                [this] { calls.push_back("button_plus"); }, [this] { calls.push_back("stop_hold_button"); },
                [this] { calls.push_back("tap_tempo_button"); }};
    }
};
}  // namespace

TEST(FootswitchTable, FunctionsMapToOperations) {
    struct Case { const char* function; const char* start; const char* stop; };
    // A null stop stands for a handler that exists and does nothing. Plus and minus are held
    // buttons, so letting go of the footswitch has to end the hold.
    const Case cases[] = {
        {"f_play", "play_pause", nullptr},
        {"f_minus", "button_minus", "stop_hold_button"},
        {"f_plus", "button_plus", "stop_hold_button"},
        {"f_tap_tempo", "tap_tempo_button", nullptr},
    };
    Recorder rec;
    const CommandMapping table = build_command_mapping(rec.ops());
    EXPECT_EQ(table.size(), 4u);
    for (const auto& c : cases) {
        const auto& handlers = table.at(c.function);
        // The record is emptied before each handler, so every comparison covers one press or one
        // release alone.
        rec.calls.clear();
        handlers.at("start")();
        EXPECT_EQ(rec.calls, std::vector<std::string>{c.start}) << c.function;
        rec.calls.clear();
        handlers.at("stop")();
        EXPECT_EQ(rec.calls, c.stop ? std::vector<std::string>{c.stop} : std::vector<std::string>{}) << c.function;
    }
}
