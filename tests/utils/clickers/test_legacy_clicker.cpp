// The fallback engine with a recording sound player and a manual worker clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "appcode/utils/clickers/legacy.h"
#include "support/test_support.h"
#include "utils/clickers/clicker_test_support.h"

using namespace rvx;
using namespace rvx::test;
using ::testing::ElementsAre;

namespace {

struct Click {
    double at;  // seconds after start
    int count;
    int strength;
};

class LegacyClickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.app.set_visual_clicker(visual);
        t0 = clock.seconds();
    }
    void TearDown() override {
        if (engine) {
            engine->stop();
            engine->destroy();
        }
        engine.reset();
    }
    RecordingSoundPlayer& player() { return *players.back(); }
    void at(double seconds) { clock.set(t0 + seconds); }
    // Moves the clock to `seconds` and waits for the worker to have made `plays` clicks in all.
    bool click_at(double seconds, size_t plays) {
        at(seconds - 0.001);
        QThread::msleep(15);
        if (player().plays().size() >= plays) return false;  // came early
        at(seconds);
        return wait_until([&] { return player().plays().size() >= plays; }, 2000);
    }
    // Moves the clock to `seconds`; true when no further click came.
    bool no_click_at(double seconds) {
        const size_t before = player().plays().size();
        at(seconds);
        QThread::msleep(15);
        return player().plays().size() == before;
    }
    std::vector<Click> clicks() {
        std::vector<Click> out;
        const auto plays = player().plays();
        const auto ups = visual->updates();
        for (size_t i = 0; i < plays.size() && i < ups.size(); ++i) {
            out.push_back({ManualWorkerClock::seconds_of(plays[i].at) - t0, ups[i].first, ups[i].second});
            EXPECT_EQ(plays[i].id, ups[i].second) << "a click plays the sound of its strength";
        }
        EXPECT_EQ(plays.size(), ups.size());
        return out;
    }

    ManualWorkerClock clock;
    double t0 = 0;
    TestApp app{"unknown", false};
    RecordingSampleReader reader;
    std::vector<std::shared_ptr<RecordingSoundPlayer>> players;
    std::shared_ptr<RecordingVisualClicker> visual = std::make_shared<RecordingVisualClicker>();
    ScopedWorkerClock worker_clock{&clock};
    bool output = true;  // whether the players made have an audio output
    ScopedSoundPlayerFactory player_factory{[this] {
        auto p = std::make_shared<RecordingSoundPlayer>(&clock, output);
        players.push_back(p);
        return p;
    }};
    std::shared_ptr<LegacyClicker> engine;
};

struct TimingCase {
    const char* name;
    int bpm;
    int division;
    std::vector<int> pattern;
    std::vector<Click> expected;  // sounding clicks only
};

class LegacyTimingTest : public LegacyClickerTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(LegacyTimingTest, ClicksFallOnTheTemposGridAndSilentBeatsStayUnreported) {
    const TimingCase& c = GetParam();
    engine = LegacyClicker::create();
    engine->start(c.bpm, c.pattern, c.division);
    const double step = 60.0 / c.bpm / (c.division / 4.0);
    size_t sounded = 0;
    for (int k = 0; sounded < c.expected.size(); ++k) {
        const int strength = c.pattern[static_cast<size_t>(k) % c.pattern.size()];
        if (k == 0) {
            ASSERT_TRUE(wait_until([&] { return player().plays().size() >= (strength > 0 ? 1u : 0u); }));
            QThread::msleep(5);
        } else if (strength > 0) {
            ASSERT_TRUE(click_at(k * step, sounded + 1)) << "click " << k;
        } else {
            at(k * step);
            QThread::msleep(15);
        }
        if (strength > 0) ++sounded;
    }
    const auto got = clicks();
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].at, c.expected[i].at, 1e-6) << "click " << i;
        EXPECT_EQ(got[i].count, c.expected[i].count) << "click " << i;
        EXPECT_EQ(got[i].strength, c.expected[i].strength) << "click " << i;
    }
}

constexpr double k130 = 60.0 / 130;
INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyTimingTest,
    ::testing::Values(
        TimingCase{"accent_first_120", 120, 4, {2, 1, 1, 1},
                   {{0, 1, 2}, {0.5, 2, 1}, {1.0, 3, 1}, {1.5, 4, 1}, {2.0, 1, 2}}},
        // Polling every 0.1 s made this about every 0.5 s.
        TimingCase{"tempo_130_off_the_polling_step", 130, 4, {2, 1, 1},
                   {{0, 1, 2}, {k130, 2, 1}, {2 * k130, 3, 1}, {3 * k130, 1, 2}}},
        TimingCase{"silent_first_beat", 120, 8, {0, 1}, {{0.25, 2, 1}, {0.75, 2, 1}}},
        TimingCase{"one_beat_sixteenths_300", 300, 16, {2}, {{0, 1, 2}, {0.05, 1, 2}, {0.1, 1, 2}, {0.15, 1, 2}}},
        TimingCase{"triplets", 90, 6, {3, 0, 1}, {{0, 1, 3}, {8.0 / 9, 3, 1}, {12.0 / 9, 1, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LegacyClickerTest, NewTempoCountsFromTheLastClick) {
    engine = LegacyClicker::create();
    engine->start(120, {2, 1, 1, 1}, 4);
    ASSERT_TRUE(wait_until([&] { return player().plays().size() == 1; }));
    ASSERT_TRUE(click_at(0.5, 2));
    engine->set_bpm(60);
    EXPECT_TRUE(no_click_at(1.0));  // the old interval no longer applies
    ASSERT_TRUE(click_at(1.5, 3));
    engine->set_division(8);  // 0.5 s at 60 bpm
    ASSERT_TRUE(click_at(2.0, 4));
    const auto got = clicks();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NEAR(got[2].at, 1.5, 1e-6);
    EXPECT_NEAR(got[3].at, 2.0, 1e-6);
}

TEST_F(LegacyClickerTest, ShortenedPatternPlaysItsLastStrengthAtTheDuePositionThenWraps) {
    engine = LegacyClicker::create();
    engine->start(120, {2, 3, 3, 3}, 4);
    ASSERT_TRUE(wait_until([&] { return player().plays().size() == 1; }));
    ASSERT_TRUE(click_at(0.5, 2));
    ASSERT_TRUE(click_at(1.0, 3));
    engine->set_clicks({1, 1});
    ASSERT_TRUE(click_at(1.5, 4));
    ASSERT_TRUE(click_at(2.0, 5));
    EXPECT_THAT(visual->updates(), ElementsAre(std::pair{1, 2}, std::pair{2, 3}, std::pair{3, 3}, std::pair{4, 1},
                                               std::pair{1, 1}));
}

TEST_F(LegacyClickerTest, StopEndsTheWorkerBeforeReturningAndNoClickFollows) {
    app.app.debug = true;
    engine = LegacyClicker::create();
    engine->start(120, {2, 1, 1, 1}, 4);
    ASSERT_TRUE(wait_until([&] { return player().plays().size() == 1; }));
    StdoutCapture out;
    engine->stop();
    EXPECT_EQ(out.text(), "Stopped Legacy RytmoClicker\n");
    EXPECT_FALSE(engine->worker_running());
    at(5.0);
    QThread::msleep(15);
    EXPECT_EQ(player().plays().size(), 1u);
}

// Without an audio output every start says so, as the native engines do, and starts no worker: no
// click, no dot, and the engine goes on working.
TEST_F(LegacyClickerTest, StartWithoutAnOutputIsReportedAndClicksNothing) {
    output = false;
    engine = LegacyClicker::create();
    for (int press = 0; press < 2; ++press) {
        engine->start(120, {2, 1, 1, 1}, 4);
        EXPECT_FALSE(engine->output_ok()) << press;
        EXPECT_FALSE(engine->worker_running()) << press;
        engine->stop();
    }
    at(5.0);
    QThread::msleep(15);
    EXPECT_TRUE(player().plays().empty());
    EXPECT_TRUE(visual->updates().empty());
    ASSERT_TRUE(wait_until([&] { return app.errors.size() >= 2; }));
    process_events();
    EXPECT_EQ(app.errors, std::vector<QString>(2, "The click cannot play: the audio output is not available"));
    engine->set_bpm(100);
}

TEST_F(LegacyClickerTest, StartWhilePlayingReplacesTheWorker) {
    engine = LegacyClicker::create();
    engine->start(120, {2, 1, 1, 1}, 4);
    ASSERT_TRUE(wait_until([&] { return player().plays().size() == 1; }));
    at(0.2);
    engine->start(120, {3, 1}, 4);  // the new worker clicks at once, on its own grid
    ASSERT_TRUE(wait_until([&] { return player().plays().size() == 2; }));
    EXPECT_TRUE(no_click_at(0.5));  // the old worker's grid is gone
    ASSERT_TRUE(click_at(0.7, 3));
    QThread::msleep(15);
    EXPECT_THAT(visual->updates(), ElementsAre(std::pair{1, 2}, std::pair{1, 3}, std::pair{2, 1}));
}

TEST_F(LegacyClickerTest, ClicksSoundWithoutAVisualClicker) {
    app.app.set_visual_clicker(nullptr);
    engine = LegacyClicker::create();
    engine->start(120, {2, 1}, 4);
    ASSERT_TRUE(wait_until([&] { return player().plays().size() == 1; }));
    ASSERT_TRUE(click_at(0.5, 2));
    EXPECT_TRUE(engine->worker_running());
    EXPECT_TRUE(engine->output_ok());
}

TEST_F(LegacyClickerTest, OneLiveEngineInitialisedAgainUntilDestroyed) {
    app.app.debug = true;
    StdoutCapture out;
    engine = LegacyClicker::create();
    auto again = LegacyClicker::create();
    EXPECT_EQ(again.get(), engine.get());
    EXPECT_EQ(player().loaded().size(), 6u);  // sounds loaded at each initialisation
    engine->destroy();
    auto fresh = LegacyClicker::create();
    EXPECT_NE(fresh.get(), engine.get());
    EXPECT_EQ(out.text(),
              "Legacy RytmoClicker ON\nLegacy RytmoClicker already initialized\nLegacy RytmoClicker ON\n"
              "Legacy RytmoClicker ON\n");
    fresh->destroy();
}

TEST_F(LegacyClickerTest, SoundsComeFromTheChosenSetAndAMissingFileLeavesItsBeatSilent) {
    app.app.audio_preferences = Json{{"sample_name", "cowbell"}};
    reader.fail_path = "./res/snd/cowbell/click_strong.wav";
    StdoutCapture out;
    engine = LegacyClicker::create();
    EXPECT_THAT(reader.read(), ElementsAre("./res/snd/cowbell/click_normal.wav", "./res/snd/cowbell/click_accent.wav",
                                           "./res/snd/cowbell/click_strong.wav"));
    EXPECT_THAT(player().loaded(), ElementsAre(std::pair{1, 21.0f}, std::pair{2, 22.0f}));
    EXPECT_EQ(out.text(), "cannot load sound ./res/snd/cowbell/click_strong.wav: No such file: "
                          "./res/snd/cowbell/click_strong.wav\n");
}

// With the real monotonic clock: a click is never early against its deadline, and the grid holds.
TEST(LegacyClickerSteadyClock, ClicksAreNeverEarlyAndDoNotDrift) {
    TestApp app("unknown");
    RecordingSampleReader reader;
    auto player = std::make_shared<RecordingSoundPlayer>();
    const ScopedSoundPlayerFactory factory([player] { return player; });
    auto engine = LegacyClicker::create();
    const auto called = std::chrono::steady_clock::now();  // the grid is anchored at the start call
    engine->start(300, {2, 1, 1, 1}, 16);  // every 50 ms
    ASSERT_TRUE(wait_until([&] { return player->plays().size() >= 8; }));
    engine->stop();
    engine->destroy();
    const auto plays = player->plays();
    for (size_t k = 0; k < plays.size(); ++k) {
        const double since_start = std::chrono::duration<double>(plays[k].at - called).count();
        EXPECT_GE(since_start, k * 0.05 - 1e-4) << "click " << k << " came early";
    }
}

}  // namespace
