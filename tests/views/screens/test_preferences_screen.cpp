/*
 * Clicks the switches of the preferences screen in a running application and checks that the
 * switch, app->preferences and the database agree afterwards. The stored dictionary is sparse: it
 * holds the keys that were changed, and the defaults table answers for the rest. Two rows also run
 * a hook after saving, one that redraws the tile captions and one that replaces the shared engine
 * in app->AudioClickerClass. The tests therefore note the engine and a caption before a change and
 * compare them after it, including for a change that fails and must be undone.
 */
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QTest>
#include <stdexcept>

#include "appcode/const.h"
#include "appcode/utils/clickers/base.h"
#include "appcode/utils/clickers/native.h"
#include "appcode/utils/clock.h"
#include "appcode/views/screens/preferences_screen.h"
#include "appcode/views/settings/settings_tab.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"
#include "utils/clickers/clicker_test_support.h"
#include "views/app_fixture.h"
#include "widgets/widget_fixture.h"

using namespace rvx;

namespace {

// The application is built anew for each test, so the tests that store nothing first start from
// the defaults.
class PreferencesTest : public test::RunningAppTest {
protected:
    void SetUp() override { build(); }
    ScreenPreferences* open() {
        ScreenPreferences* screen = open_screen<ScreenPreferences>("screen_preferences");
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    // The tiles' captions (they follow show_labels_on_icons).
    SettingsButton* tile() {
        // Fetched through the tab on each call rather than kept, so a check after the labels hook
        // reads the tile as it is then.
        auto* tab = qobject_cast<SettingsTabbedPanelItem*>(show_tab("tab_settings"));
        return tab->tile("preferences");
    }
    void toggle(ScreenPreferences* screen, const char* key) {
        PreferencesDescriptionSwitch* row = screen->row(key);
        // An ASSERT in a helper leaves only the helper: the test goes on and its later checks fail
        // too, with the key named here.
        ASSERT_NE(row, nullptr) << key;
        // Scrolled into view first, as a user would.
        screen->findChild<QScrollArea*>("preferences_scroll")->ensureWidgetVisible(row);
        // The click goes to the switch inside the row, not to the row itself.
        QTest::mouseClick(row->button(), Qt::LeftButton);
    }
};

TEST_F(PreferencesTest, TenRowsInTheTablesOrderShowingTheDefaults) {
    ScreenPreferences* screen = open();
    const auto& expected = DEFAULT_PREFERENCES_VALUE();
    // Has to stop the test on a mismatch, because the loop indexes rows() by the table's
    // positions.
    ASSERT_EQ(screen->rows().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        PreferencesDescriptionSwitch* row = screen->rows()[i];
        EXPECT_EQ(row->setting_name().toStdString(), expected[i].first);
        EXPECT_EQ(row->button()->isChecked(), expected[i].second) << expected[i].first;
        // switch_state stays empty until the switch is used, while isChecked already shows the
        // default. Filling the row is thus told apart from a user's change.
        EXPECT_FALSE(row->switch_state().has_value());
        EXPECT_TRUE(row->button()->isEnabled());
        EXPECT_EQ(row->text_label()->text(), (*app->trans())[row->text_label()->text_id()]);
    }
    // A key without a row gives nullptr instead of failing, which toggle relies on for its
    // message.
    EXPECT_EQ(screen->row("use_simplified_division_symbols"), nullptr);
    EXPECT_EQ(screen->row("show_labels_on_icons")->post_save(), "restart_labels");
    EXPECT_EQ(screen->row("legacy_clicker_engine")->post_save(), "reinit_clicker");
    EXPECT_TRUE(screen->initialized);
}

TEST_F(PreferencesTest, OpeningWritesNothingAndRunsNoHookWhateverIsStored) {
    // One round with nothing stored and one with three keys set against their defaults. In the
    // second round a switch has to be turned while the screen fills, which is where a hook or a
    // save could slip in.
    for (const Json& stored_prefs : {Json::object(), Json{{"legacy_clicker_engine", true}, {"enable_tempo_dial", false},
                                                          {"show_labels_on_icons", false}}}) {
        app->preferences = stored_prefs;
        SettingQueries().update_settings(Json{{"preferences", stored_prefs}});
        // Read after the test's own write above, so that any later difference comes from the
        // screen.
        const int version = data_version();
        const auto engine = app->AudioClickerClass;
        const QString caption = tile()->shown_text();
        for (int opening = 0; opening < 2; ++opening) {
            ScreenPreferences* screen = open();
            // The tempo dial is on by default and the legacy engine off; the stored set reverses
            // both. Emptiness alone therefore gives the expected position: {} means on and off,
            // the set means off and on.
            EXPECT_EQ(screen->row("enable_tempo_dial")->button()->isChecked(), stored_prefs.empty());
            EXPECT_EQ(screen->row("legacy_clicker_engine")->button()->isChecked(), !stored_prefs.empty());
            screen->init();  // a second init changes nothing
            screen->back();
            EXPECT_EQ(current_screen()->name(), "hub");
        }
        EXPECT_EQ(data_version(), version);
        // With nothing stored this must still be an empty object: the screen may not write the
        // defaults out.
        EXPECT_EQ(stored("preferences"), stored_prefs);
        EXPECT_EQ(app->AudioClickerClass, engine);
        EXPECT_EQ(tile()->shown_text(), caption);
    }
}

// A row of the defaults table: its key and its default; one change gives the other position.
using ChangeCase = std::pair<std::string, bool>;

class PreferenceChange : public PreferencesTest, public ::testing::WithParamInterface<ChangeCase> {};

// A change stores the whole dictionary, which then holds exactly that key, and runs the row's hook
// (only that row's): captions for show_labels_on_icons, a new engine for legacy_clicker_engine.
TEST_P(PreferenceChange, StoresExactlyItsKeyAndRunsItsHook) {
    const std::string& key = GetParam().first;
    // The opposite of the default is the only position one click can reach. For enable_tempo_dial,
    // on by default, after is false and the dictionary must be {"enable_tempo_dial": false}.
    const bool after = !GetParam().second;
    // The copied pointer keeps the old engine alive, so a new engine cannot take over its address
    // and pass for the same one.
    const auto engine = app->AudioClickerClass;
    const std::string engine_name = engine->name();
    const QString caption = tile()->shown_text();
    ScreenPreferences* screen = open();
    toggle(screen, key.c_str());
    EXPECT_EQ(screen->row(key.c_str())->switch_state(), after);
    EXPECT_EQ(screen->row(key.c_str())->button()->isChecked(), after);
    const Json expected = Json{{key, after}};
    EXPECT_EQ(app->preferences, expected);
    EXPECT_EQ(stored("preferences"), expected);
    // Reads the value the way the program does, with the defaults behind it, and so checks that
    // the stored key wins.
    EXPECT_EQ(get_preference(key), after);

    if (key == "show_labels_on_icons") {
        // Without labels the tile shows its icon alone; for the other keys the caption noted
        // before must be untouched.
        EXPECT_EQ(tile()->shown_text(), tile()->icon());
    } else {
        EXPECT_EQ(tile()->shown_text(), caption);
    }
    if (key == "legacy_clicker_engine") {
        EXPECT_NE(app->AudioClickerClass->name(), engine_name);
        EXPECT_EQ(app->AudioClickerClass->name(), "Legacy Rytmoclicker");
    } else {
        EXPECT_EQ(app->AudioClickerClass, engine);
    }
    // Lets pending events run first, as an error may be reported only after the click has
    // returned.
    test::process_events();
    EXPECT_TRUE(errors.empty());
}

// A key becomes part of the test's name, so keys in the defaults table must be unique and made of
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Rows, PreferenceChange, ::testing::ValuesIn(DEFAULT_PREFERENCES_VALUE()),
                         [](const auto& info) { return info.param.first; });

TEST_F(PreferencesTest, EveryChangeWritesTheWholeDictionaryOfChangedKeys) {
    ScreenPreferences* screen = open();
    toggle(screen, "precise_tap_tempo");
    toggle(screen, "enable_tempo_dial");
    toggle(screen, "precise_tap_tempo");
    // precise_tap_tempo went from false to true and back, yet its key remains with the default
    // value. Returning to a default does not remove a key, and a save keeps the keys changed
    // earlier.
    EXPECT_EQ(stored("preferences"), (Json{{"precise_tap_tempo", false}, {"enable_tempo_dial", false}}));
    // Switching the labels back on brings the captions back.
    toggle(screen, "show_labels_on_icons");
    EXPECT_EQ(tile()->shown_text(), tile()->icon());
    // Looked up again after the labels hook, instead of trusting the pointer from before it.
    screen = qobject_cast<ScreenPreferences*>(sm()->get_screen("screen_preferences"));
    toggle(screen, "show_labels_on_icons");
    EXPECT_NE(tile()->shown_text(), tile()->icon());
    EXPECT_EQ(stored("preferences").value("show_labels_on_icons", false), true);
}

// The old engine is stopped, then destroyed (its module engine released), before the new one plays.
TEST_F(PreferencesTest, ChangingTheEngineStopsARunningClick) {
    test::FakeModule module("rytmoclicker_pa");
    auto* metronome = dynamic_cast<TabPlayable*>(hub()->tab_items().front());
    ScreenPreferences* screen = open();
    // Holding the old engine here keeps the object readable after the application has let go of
    // it; the checks through native and the later name comparison depend on that.
    auto engine = app->AudioClickerClass;
    auto* native = dynamic_cast<RytmoClickerNative*>(engine.get());
    ASSERT_NE(native, nullptr);
    metronome->play_pause();  // the click runs under the open screen
    ASSERT_TRUE(metronome->play());
    // Forgets the calls made while the click was starting, so what follows contains only the
    // effects of the change.
    module.reset();
    toggle(screen, "legacy_clicker_engine");
    EXPECT_NE(app->AudioClickerClass, engine);
    EXPECT_FALSE(native->has_native_engine());
    std::vector<std::string> ends;
    for (const std::string& call : module.calls()) {
        // The operation is the text before the first space. A call without arguments has no space,
        // find then gives npos, and substr keeps the whole string.
        const std::string op = call.substr(0, call.find(' '));
        if (op == "stopMetronome" || op == "destroyAudio" || op == "release") ends.push_back(op);
    }
    // The order counts as much as the calls: stop the sound, destroy the audio, then release. A
    // second stop or release would fail as well.
    EXPECT_EQ(ends, (std::vector<std::string>{"stopMetronome", "destroyAudio", "release"}));
    toggle(screen, "legacy_clicker_engine");
    EXPECT_EQ(app->AudioClickerClass->name(), engine->name());
    // Back at the default, but the key stays stored as false.
    EXPECT_EQ(stored("preferences"), (Json{{"legacy_clicker_engine", false}}));
}

// An engine that cannot be built leaves the previous one working and the previous choice stored;
// the switch returns and the reason is shown.
TEST_F(PreferencesTest, AnEngineChangeThatFailsIsTakenBack) {
    ScreenPreferences* screen = open();
    toggle(screen, "legacy_clicker_engine");  // stored: legacy on
    ASSERT_EQ(app->AudioClickerClass->name(), "Legacy Rytmoclicker");
    // The native engine cannot read its samples now; the fallback engine reads them at play time.
    {
        // The failing reader lasts only to the closing brace, so it hits the building of the
        // native engine and not the playing at the end.
        ScopedSampleReader unreadable([](const std::string& path) -> std::vector<float> {
            throw std::runtime_error("No such file: " + path);
        });
        toggle(screen, "legacy_clicker_engine");
    }
    PreferencesDescriptionSwitch* row = screen->row("legacy_clicker_engine");
    // Checked means legacy. The click had turned it off, so the switch must have been put back by
    // the program, together with the dictionary and the database below.
    EXPECT_TRUE(row->button()->isChecked());
    EXPECT_EQ(row->switch_state(), true);
    EXPECT_EQ(app->preferences, (Json{{"legacy_clicker_engine", true}}));
    EXPECT_EQ(stored("preferences"), (Json{{"legacy_clicker_engine", true}}));
    ASSERT_NE(app->AudioClickerClass, nullptr);
    EXPECT_EQ(app->AudioClickerClass->name(), "Legacy Rytmoclicker");
    // The reason is shown later than the click returns, hence the wait; exactly one message may
    // arrive.
    ASSERT_TRUE(test::wait_until([this] { return !errors.empty(); }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].indexOf("No such file"), -1);
    // The engine plays.
    auto* metronome = dynamic_cast<TabPlayable*>(hub()->tab_items().front());
    metronome->play_pause();
    EXPECT_TRUE(metronome->play());
    metronome->play_pause(true);
}

// On the kiosk a finger drags the list, also when it goes down on a switch: the list scrolls and
// nothing is flipped or stored; a tap still flips.
TEST_F(PreferencesTest, AFingerDragScrollsTheListAndFlipsNothing) {
    // Resized before the screen opens, so that its list is laid out for the small size and has
    // something to scroll.
    root->resize(480, 320);
    ScreenPreferences* screen = open();
    ASSERT_NE(screen, nullptr);
    test::process_events();
    auto* scroll = screen->findChild<QScrollArea*>("preferences_scroll");
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "ten rows are more than the kiosk shows";
    const Json stored = app->preferences;
    // The drag runs on this clock, so its speed does not depend on how fast the test machine is.
    ScopedManualClock clock;
    PreferencesDescriptionSwitch* row = screen->row("precise_tap_tempo");
    ASSERT_NE(row, nullptr);
    QWidget* on = row->button();
    const bool state = static_cast<QAbstractButton*>(on)->isChecked();
    test::finger_drag(on, on->rect().center(), QPoint(0, -120), 12, clock);
    // The list may glide on after the finger lifts. Its position is read only once it rests.
    ASSERT_TRUE(test::scroller_rests(scroll->viewport()));
    // The finger moved 120 upwards. Half of that is enough to prove scrolling without fixing the
    // exact distance, part of which may go into recognising the drag.
    EXPECT_GT(bar->value(), 60);
    EXPECT_EQ(static_cast<QAbstractButton*>(on)->isChecked(), state) << "a drag flips no switch";
    EXPECT_EQ(app->preferences, stored);

    PreferencesDescriptionSwitch* shown = screen->row("enable_tempo_dial");
    // The drag has moved the list, so the next row is brought into view before it is tapped.
    scroll->ensureWidgetVisible(shown);
    test::process_events();
    const bool before = static_cast<QAbstractButton*>(shown->button())->isChecked();
    test::tap(shown->button(), shown->button()->rect().center());
    EXPECT_NE(static_cast<QAbstractButton*>(shown->button())->isChecked(), before) << "a tap flips";
}

TEST_F(PreferencesTest, CaptionsFollowALanguageSwitchWhileOpen) {
    ScreenPreferences* screen = open();
    app->_init_translations("DE");
    PreferencesDescriptionSwitch* row = screen->row("precise_tap_tempo");
    EXPECT_EQ(row->text_label()->text(), Trans::_("Tap tempo precise mode"));
    // Needed beside the check above: an untranslated text would come back from Trans::_ unchanged,
    // and that comparison alone would pass.
    EXPECT_NE(row->text_label()->text(), "Tap tempo precise mode");
    EXPECT_EQ(screen->title()->text(), Trans::_("Preferences"));
    // Puts the language back, as Trans::_ is reached without an object and may outlast this test's
    // application.
    app->_init_translations("EN");
}

}  // namespace
