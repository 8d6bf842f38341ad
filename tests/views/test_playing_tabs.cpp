// What the metronome and the concert tab do alike, as one typed test over both: an engine whose
// output cannot sound, an engine the application replaced, and the screen lock.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "appcode/utils/clickers/legacy.h"
#include "appcode/utils/clickers/native.h"
#include "appcode/utils/footswitch/base.h"
#include "appcode/utils/platform.h"
#include "appcode/widgets/beat_dot_row.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/flashing_point.h"
#include "appcode/widgets/screen_lock.h"
#include "utils/clickers/real_pa_support.h"
#include "views/concert/concert_fixture.h"
#include "views/metronome/metronome_fixture.h"

using namespace rvx;
using namespace rvx::test;

namespace {

// What one press of a footswitch function shows on a tab, and 3 s later (Case::pedal_state()).
struct PedalEffect {
    const char* function;
    const char* after_press;
    const char* three_seconds_later;
};

// Each tab's side of the cases: what makes it playable, a change of its metre with the start that
// follows it, what a step pedal changes, and its play and lock buttons.
class MetronomeCase : public MetronomeTest {
protected:
    void make_playable() {}
    void change_metre() { tab->set_current_tempo(130); }
    static constexpr const char* changed_start = "start(130, [2, 1, 1, 1], 4)";
    QString stepped_value() const { return QString::number(tab->current_tempo()); }
    static constexpr const char* after_a_step = "121";
    SymbolLabelToggleButton* play_button() const { return tab->ids().button_metronome_play_pause; }
    SymbolLabelToggleButton* lock_button() const { return tab->ids().button_metronome_lock; }
    // The footswitch functions the tab offers: what one press shows, and 3 s later.
    void make_ready_for_pedals() {}
    std::string pedal_state() const {
        return std::to_string(tab->current_tempo()) + (tab->play() ? " playing" : " stopped") +
               (tab->tap_tempo().series_open() ? " tapping" : "");
    }
    static std::vector<PedalEffect> pedal_effects() {
        return {{"f_play", "120 playing", "120 playing"},
                {"f_minus", "119 stopped", "119 stopped"},
                {"f_plus", "121 stopped", "121 stopped"},
                {"f_tap_tempo", "120 stopped tapping", "120 stopped"}};  // the series ends after 2 s
    }
    void play_fast() {
        tab->set_current_tempo(300);
        tab->set_division(16);
    }
    bool a_dot_lit() const {
        for (const FlashingPointLabel* dot : tab->ids().layout_metronome_flashing_points->dots())
            if (dot->lighted_up()) return true;
        return false;
    }
};

class ConcertCase : public ConcertTest {
protected:
    void make_playable() { load_three(); }
    void change_metre() { tab->button_plus(); }
    static constexpr const char* changed_start = "start(150, [3, 1], 8)";
    QString stepped_value() const { return counter(); }
    static constexpr const char* after_a_step = "2/3";
    SymbolLabelToggleButton* play_button() const { return tab->ids().button_concert_play_pause; }
    SymbolLabelToggleButton* lock_button() const { return tab->ids().button_concert_lock; }
    // The second of three songs, so both steps have somewhere to go.
    void make_ready_for_pedals() {
        if (!gig) gig = load_three();
        tab->load_playlist(*gig);
        tab->button_plus();
    }
    std::string pedal_state() const { return counter().toStdString() + (tab->play() ? " playing" : " stopped"); }
    static std::vector<PedalEffect> pedal_effects() {
        return {{"f_play", "2/3 playing", "2/3 playing"},
                {"f_minus", "1/3 stopped", "1/3 stopped"},
                {"f_plus", "3/3 stopped", "3/3 stopped"}};
    }
    std::optional<Playlist> gig;
    void play_fast() {
        tab->load_playlist(add_playlist("Fast", add_songs({{.name = "Fast", .tempo_normal = 300, .division = 16}})));
    }
    bool a_dot_lit() const { return tab->ids().layout_concert_flashing_point->lighted_up(); }
};

template <class Case>
class PlayingTabsTest : public Case {};

struct TabName {
    template <class Case>
    static std::string GetName(int) {
        return std::is_same_v<Case, MetronomeCase> ? "Metronome" : "Concert";
    }
};

using Tabs = ::testing::Types<MetronomeCase, ConcertCase>;
TYPED_TEST_SUITE(PlayingTabsTest, Tabs, TabName);

const QColor kWhite = QColor::fromRgbF(1, 1, 1, 1);
const QColor kRed = QColor::fromRgbF(1, 0, 0, 1);

// The PortAudio engine over the stand-in module, whose output stream does not play.
TYPED_TEST(PlayingTabsTest, EngineThatCannotSoundReportsAndLeavesTheTabStopped) {
    this->make_playable();
    const ScopedModuleFolder folder(RVX_FAKE_CLICKER_DIR);
    RecordingSampleReader samples;
    FakeModule module("rytmoclicker_pa");
    const ScopedSoundPlayerFactory no_output([] { return std::make_shared<RecordingSoundPlayer>(nullptr, false); });
    this->app->audio_preferences = Json{{"sample_name", "default"}};
    // The PortAudio engine over the stand-in module whose stream does not play, and the fallback
    // engine with a sound player that found no output.
    struct Case {
        const char* engine;
        std::function<std::shared_ptr<RytmoClickerBase>()> make;
        std::function<bool()> left_running;
    };
    std::shared_ptr<LegacyClicker> fallback;
    const Case cases[] = {
        {"PortAudio",
         [&] {
             module.reset(/*stream_ok=*/0);
             return RytmoClickerPA::create();
         },
         [&] {
             int starts = 0, stops = 0;
             for (const std::string& call : module.calls()) {
                 starts += call.rfind("startMetronome", 0) == 0;
                 stops += call.rfind("stopMetronome", 0) == 0;
             }
             EXPECT_EQ(starts, 2);
             return stops != 2;
         }},
        {"fallback", [&] { return fallback = LegacyClicker::create(); }, [&] { return fallback->worker_running(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        this->errors.clear();
        auto silent = c.make();
        this->app->AudioClickerClass = silent;
        this->tab->init();
        for (int press = 0; press < 2; ++press) {
            this->tab->play_pause();
            EXPECT_FALSE(this->tab->play()) << press;
            EXPECT_FALSE(this->play_button()->enabled()) << press;
            EXPECT_EQ(this->play_button()->icon(), QString(QChar(0xF04B))) << press;
        }
        // Each press tells why (the shell's error box shows one box at a time).
        ASSERT_TRUE(wait_until([&] { return this->errors.size() >= 2; }));
        EXPECT_EQ(this->errors, std::vector<QString>(2, "The click cannot play: the audio output is not available"));
        EXPECT_FALSE(c.left_running()) << "the engine is not left running";
        this->app->AudioClickerClass.reset();
        silent->destroy();
    }
}

// The tab holds its engine weakly: an engine the application replaced is gone at once, the tab
// toggles without a click, and the new engine is taken at the next showing, not before.
TYPED_TEST(PlayingTabsTest, EngineReplacedIsForgottenUntilTheNextShowing) {
    this->make_playable();
    auto fresh = std::make_shared<RecordingEngine>();
    const std::weak_ptr<RecordingEngine> replaced = this->engine;
    this->app->AudioClickerClass = fresh;
    this->engine.reset();
    EXPECT_TRUE(replaced.expired()) << "the tab keeps no engine alive";
    this->change_metre();
    this->tab->play_pause();
    EXPECT_TRUE(this->tab->play());
    this->tab->play_pause();
    EXPECT_FALSE(this->tab->play());
    EXPECT_TRUE(fresh->take().empty()) << "the new engine waits for the next showing";
    this->tab->init();
    this->tab->play_pause();
    EXPECT_EQ(fresh->take(), Calls{this->changed_start});
}

// play_changed tells each change of play once, on either tab; a stop is carried out in full also
// on a stopped tab, and tells nothing there.
TYPED_TEST(PlayingTabsTest, PlayChangedTellsEachChangeOfPlayOnce) {
    this->make_playable();
    std::vector<bool> told;
    QObject::connect(this->tab.get(), &PlayingTab::play_changed, this->tab.get(), [&](bool play) { told.push_back(play); });
    struct Step {
        std::optional<bool> force_stop;
        bool play;
        std::vector<bool> told;
    };
    const Step steps[] = {
        {true, false, {}}, {std::nullopt, true, {true}}, {false, false, {false}},  // force_stop false toggles
        {std::nullopt, true, {true}}, {true, false, {false}}, {true, false, {}},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(++n);
        told.clear();
        this->tab->play_pause(s.force_stop);
        EXPECT_EQ(this->tab->play(), s.play);
        EXPECT_EQ(told, s.told);
        const Calls calls = this->engine->take();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].substr(0, 5), s.play ? "start" : "stop(");
    }
}

// One press of a controller pedal as each kind sends it: a momentary pedal 127 down and 0 up, a
// trigger pedal 127 and nothing on release, a latching pedal 127 on one press and 0 on the next.
// A control change at 0 is a release, so the latching pedal's press that sends it does nothing.
struct PedalPress {
    const char* kind;
    std::vector<int> values;
    bool acts;
};
const PedalPress kPedalPresses[] = {
    {"momentary", {127, 0}, true},
    {"trigger", {127}, true},
    {"latching, latched", {127}, true},
    {"latching, released", {0}, false},
};

// Every press of a controller pedal acts once, and nothing runs on after it (no hold repeat).
TYPED_TEST(PlayingTabsTest, EachControllerPedalPressActsOnceAndNothingRunsOn) {
    const std::map<std::string, int> controller{{"f_play", 60}, {"f_minus", 61}, {"f_plus", 62}, {"f_tap_tempo", 63}};
    this->app->footswitch_settings =
        Json::parse(R"({"midi_mapping": {"f_play": 188, "f_minus": 189, "f_plus": 190, "f_tap_tempo": 191}})");
    for (const PedalEffect& effect : TypeParam::pedal_effects()) {
        for (const PedalPress& press : kPedalPresses) {
            SCOPED_TRACE(std::string(effect.function) + ", " + press.kind);
            this->renew_tab();
            this->make_ready_for_pedals();
            this->app->set_current_tab(this->tab.get());
            const std::string before = this->pedal_state();
            std::thread([&] {  // the MIDI input thread
                for (int value : press.values)
                    FootswitchBase::parse_commands(
                        RytmoMidiMessage{0, "control_change", controller.at(effect.function), value}, "midi");
            }).join();
            process_events();
            EXPECT_EQ(this->pedal_state(), press.acts ? effect.after_press : before);
            this->clock.advance(3.0);
            EXPECT_EQ(this->pedal_state(), press.acts ? effect.three_seconds_later : before);
        }
    }
}

// The system suspending the program (the mobile systems' background) stops the click on Android
// unless android_keep_clicking is on; the program's return hides Android's system bars again. The
// settings tab, which plays nothing, is left alone.
TYPED_TEST(PlayingTabsTest, ASuspensionStopsTheClickOnlyOnAndroidWithoutKeepClicking) {
    struct Case {
        const char* device;
        bool keep_clicking;
        bool stops;
        bool hides_bars;
    };
    const Case cases[] = {{"android", false, true, true},
                          {"android", true, false, true},
                          {"ios", false, false, false},
                          {"linux", false, false, false}};
    this->make_playable();
    QWidget settings_tab;
    for (const Case& c : cases) {
        for (QWidget* current : {static_cast<QWidget*>(this->tab.get()), &settings_tab}) {
            const bool on_show = current == this->tab.get();
            SCOPED_TRACE(std::string(c.device) + (c.keep_clicking ? ", keeps clicking" : "") +
                         (on_show ? "" : ", settings tab on show"));
            ScopedRecordingPlatform platform;
            this->app->device = c.device;
            this->app->preferences["android_keep_clicking"] = c.keep_clicking;
            this->app->set_current_tab(current);
            if (!this->tab->play()) this->tab->play_pause();
            ASSERT_TRUE(this->tab->play());
            emit qApp->applicationStateChanged(Qt::ApplicationSuspended);
            EXPECT_EQ(this->tab->play(), !(c.stops && on_show));
            emit qApp->applicationStateChanged(Qt::ApplicationActive);
            const std::vector<std::string> bars{"run_on_ui_thread", "hide_system_bars"};
            EXPECT_EQ(platform.calls, c.hides_bars ? bars : std::vector<std::string>{});
        }
    }
    this->app->set_current_tab(nullptr);
    EXPECT_TRUE(this->errors.empty());
}

// Mended: the stop queued the dark row of dots before the engine handed over the clicks rendered
// before it, and one of them lit a dot of the new row, which stayed lit.
TYPED_TEST(PlayingTabsTest, EveryDotIsDarkAfterAStop) {
    this->play_fast();
    RecordingSampleReader samples;
    this->app->audio_preferences = Json{{"sample_name", "default"}};
    // The stand-in module reports a click from another thread inside every stop; the real library
    // on ALSA's unpaced null device renders clicks up to the stop.
    FakeModule module("rytmoclicker_pa");
    struct Case {
        const char* engine;
        QString folder;
        int rounds;
    };
    const Case cases[] = {{"stand-in", QStringLiteral(RVX_FAKE_CLICKER_DIR), 2},
#ifndef __SANITIZE_ADDRESS__  // ALSA's plugins, unloaded at every close, look leaked to the leak checker
                          {"real", real_pa_dir(), 100}
#endif
    };
    const std::function<void()> stops[] = {[&] { this->tab->play_pause(); }, [&] { this->tab->play_pause(true); }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        if (c.folder == real_pa_dir() && !QLibrary(real_pa_dir() + "/rytmoclicker_pa").load()) continue;
        const ScopedModuleFolder folder(c.folder);
        module.reset(1, 1000.0);  // a click at the start, the next ones far off
        module.clicks_in_stop(3);
        use_alsa_default("pcm.!default { type null }");
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_DEFAULT_SERVER", "rvx-no-such-server", 1);
        auto engine = RytmoClickerPA::create();
        this->app->AudioClickerClass = engine;
        this->tab->init();
        int lit_after_stop = 0;
        for (int round = 0; round < c.rounds; ++round) {
            for (const auto& stop : stops) {
                this->tab->play_pause();
                ASSERT_TRUE(this->tab->play());
                ASSERT_TRUE(wait_until([&] { return this->a_dot_lit(); })) << "the clicks show while playing";
                stop();
                ASSERT_FALSE(this->tab->play());
                process_events();
                lit_after_stop += this->a_dot_lit();
            }
        }
        EXPECT_EQ(lit_after_stop, 0) << "of " << 2 * c.rounds << " stops";
        this->app->AudioClickerClass.reset();
        engine->destroy();
    }
    module.reset();
}

// The application's lock overlay covers the window; its unlock control unlocks the tab. The
// footswitch keeps working under the lock.
TYPED_TEST(PlayingTabsTest, LockAndUnlockThroughTheOverlayWhileTheFootswitchWorks) {
    MainApp* app = this->app.get();
    app->main_root = this->tab.get();  // the tab is the window here
    this->make_playable();
    app->footswitch_settings = Json::parse(R"({"midi_mapping": {"f_plus": 62}})");
    app->set_current_tab(this->tab.get());
    QTest::mouseClick(this->lock_button(), Qt::LeftButton);
    EXPECT_TRUE(this->tab->locked());
    EXPECT_TRUE(app->screen_locked());
    EXPECT_EQ(app->lock_caller.data(), this->tab.get());
    EXPECT_EQ(this->lock_button()->color(), kRed);
    QPointer<ScreenLock> lock = qobject_cast<ScreenLock*>(app->pop.data());
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->is_open());
    EXPECT_EQ(lock->geometry(), this->tab->rect());
    std::thread([] {  // the step pedal, pressed and let go, from the MIDI input thread
        FootswitchBase::parse_commands(RytmoMidiMessage{0, "note_on", 62, 100}, "midi");
        FootswitchBase::parse_commands(RytmoMidiMessage{0, "note_off", 62, 0}, "midi");
    }).join();
    process_events();
    EXPECT_EQ(this->stepped_value(), this->after_a_step);
    QTest::mousePress(lock->unlock_button(), Qt::LeftButton);
    EXPECT_FALSE(app->screen_locked());
    EXPECT_TRUE(!lock || !lock->is_open());
    EXPECT_FALSE(this->tab->locked());
    EXPECT_EQ(app->lock_caller.data(), nullptr);
    EXPECT_EQ(this->lock_button()->color(), kWhite);
}

}  // namespace
