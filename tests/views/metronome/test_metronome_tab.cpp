// The metronome tab as a real widget: protocol, engine calls, stepping, hold, footswitch, tap
// tempo, favourites, training and layout. What it shares with the concert tab (an engine that
// cannot sound, an engine replaced, the lock) is tested in tests/views/test_playing_tabs.cpp.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointingDevice>
#include <QThread>
#include <QTest>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "appcode/utils/clickers/visual.h"
#include "appcode/utils/footswitch/base.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/views/metronome/popup_training.h"
#include "appcode/widgets/flashing_point.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"
#include "metronome_fixture.h"

using namespace rvx;
using Pattern = std::vector<int>;

using rvx::test::MetronomeTest;

namespace {

// Reads the dots out of the row on each call. A pattern change rebuilds the row at a later turn of
// the event loop, so a pointer kept from before such a change must not be used after it; call this
// again instead.
std::vector<FlashingPointLabel*> dots(MetronomeTabbedPanelItem& tab) {
    return FlashingPointLabel::row_dots(tab.ids().layout_metronome_flashing_points);
}
// Takes the strengths from the widgets and not from clicks_params(), so a comparison with it shows
// that the row on screen has caught up with the pattern.
Pattern strengths(MetronomeTabbedPanelItem& tab) {
    Pattern out;
    for (auto* d : dots(tab)) out.push_back(d->strength());
    return out;
}

}  // namespace

TEST_F(MetronomeTest, StartState) {
    EXPECT_EQ(text_of("label_metronome_current_tempo"), "120");
    EXPECT_EQ(text_of("label_metronome_current_count_to"), "4");
    EXPECT_EQ(text_of("label_metronome_current_division"), "4");
    EXPECT_TRUE(tab->ids().label_metronome_current_tempo->enabled());
    EXPECT_EQ(tab->mode(), "tempo");
    EXPECT_EQ(strengths(*tab), (Pattern{2, 1, 1, 1}));
    for (auto* d : dots(*tab)) EXPECT_FALSE(d->lighted_up());
    EXPECT_EQ(tab->ids().button_metronome_play_pause->icon(), QString(QChar(0xF04B)));
    EXPECT_EQ(tab->ids().button_metronome_play_pause->color(), QColor(Qt::white));
    EXPECT_EQ(tab->ids().button_metronome_lock->color(), QColor(Qt::white));
    EXPECT_EQ(tab->ids().button_metronome_change_by->icon(), "±1");
    // findChild searches by object name, so this holds the names themselves in place; the other
    // checks go through ids() and would not notice a renamed widget.
    for (const char* id : {"layout_metronome_flashing_points", "layout_metronome_footer", "button_metronome_lock",
                           "button_metronome_tap_tempo", "button_metronome_favorite", "button_metronome_change_by",
                           "button_metronome_play_pause"})
        EXPECT_NE(tab->findChild<QWidget*>(id), nullptr) << id;
    EXPECT_EQ(tab->ids().button_metronome_tap_tempo->icon(), QString(QChar(0xF0A6)));
    EXPECT_EQ(tab->ids().button_metronome_favorite->icon(), QString(QChar(0xF005)));
    EXPECT_EQ(tab->ids().button_metronome_lock->icon(), QString(QChar(0xF023)));
}

TEST_F(MetronomeTest, PlayPauseDrivesTheEngine) {
    tab->play_pause();
    EXPECT_TRUE(tab->play());
    EXPECT_EQ(tab->ids().button_metronome_play_pause->icon(), QString(QChar(0xF04C)));
    EXPECT_EQ(tab->ids().button_metronome_play_pause->color(), QColor(Qt::red));
    // The engine's beats, reported on its own thread, light the dots.
    std::thread audio([] { RytmoClickerBase::visual_clicker_update(2, 1); });
    audio.join();
    // Joining the thread only proves that the beat was reported. The dot lights when the main
    // thread gets round to it, hence a wait instead of a direct check.
    ASSERT_TRUE(test::wait_until([&] { return dots(*tab)[1]->lighted_up(); }));
    EXPECT_FALSE(dots(*tab)[0]->lighted_up());
    tab->play_pause(false);
    // Lets the pending rebuild of the row run, so that the dots read below are the new ones.
    test::process_events();
    EXPECT_FALSE(tab->play());
    // take() hands over the calls recorded since the last take and empties the record, which is
    // why the forced stop further down is compared with a single "stop()".
    EXPECT_EQ(engine->take(), (std::vector<std::string>{"start(120, [2, 1, 1, 1], 4)", "stop()"}));
    for (auto* d : dots(*tab)) EXPECT_FALSE(d->lighted_up()) << "rebuilt unlit";
    EXPECT_EQ(tab->ids().button_metronome_play_pause->icon(), QString(QChar(0xF04B)));

    tab->play_pause(true);  // a forced stop of a stopped tab still stops the engine
    EXPECT_FALSE(tab->play());
    EXPECT_EQ(engine->take(), std::vector<std::string>{"stop()"});
}

TEST_F(MetronomeTest, EveryChangeReachesTheEngineAtOnce) {
    tab->set_current_tempo(500);
    tab->set_current_tempo(10);
    tab->set_current_tempo(300);
    tab->set_current_tempo(300);
    tab->set_division(8);
    tab->set_division(8);
    tab->set_mode("count_to");
    tab->button_plus();
    tab->stop_hold_button();
    // Tempo is bounded to 30..300 before it is sent: 500 goes out as 300 and 10 as 30. Repeating
    // 300 or division 8 changes nothing and sends nothing, and neither does the mode switch. The
    // plus key in count mode appends a beat of strength 1, giving five beats.
    EXPECT_EQ(engine->take(), (std::vector<std::string>{"set_bpm(300)", "set_bpm(30)", "set_bpm(300)",
                                                        "set_division(8)", "set_clicks([2, 1, 1, 1, 1])"}));
    EXPECT_EQ(text_of("label_metronome_current_tempo"), "300");
    EXPECT_EQ(text_of("label_metronome_current_division"), "8");
    EXPECT_EQ(text_of("label_metronome_current_count_to"), "5");
    EXPECT_EQ(tab->count_to(), 5);
    // Unlike the tempo, these values are refused and not bounded: 5 is no offered division,
    // "volume" is no mode, and 13 beats exceed the limit of 12. The last check shows that the
    // refused division left 8 in place.
    EXPECT_THROW(tab->set_division(5), std::invalid_argument);
    EXPECT_THROW(tab->set_mode("volume"), std::invalid_argument);
    EXPECT_THROW(tab->set_clicks_params(Pattern(13, 1)), std::invalid_argument);
    EXPECT_EQ(tab->division(), 8);
}

TEST_F(MetronomeTest, TappedDotStepsItsStrength) {
    auto* second = dots(*tab)[1];
    QTest::mouseClick(second, Qt::LeftButton);
    test::process_events();
    // One tap raises the second beat from 1 to 2. The number of beats stays at 4, and the engine
    // gets the whole pattern, not just the changed beat.
    EXPECT_EQ(tab->clicks_params(), (Pattern{2, 2, 1, 1}));
    EXPECT_EQ(tab->count_to(), 4);
    EXPECT_EQ(engine->take(), std::vector<std::string>{"set_clicks([2, 2, 1, 1])"});
    EXPECT_EQ(strengths(*tab), (Pattern{2, 2, 1, 1}));
    tab->set_clicks_params({2, 3, 1, 1});
    test::process_events();  // the dots are rebuilt at the next turn of the event loop
    // The dot is fetched again because setting the pattern replaced the row; the pointer in
    // "second" belongs to the earlier one.
    QTest::mouseClick(dots(*tab)[1], Qt::LeftButton);
    EXPECT_EQ(tab->clicks_params(), (Pattern{2, 0, 1, 1})) << "3 wraps to 0";
}

TEST_F(MetronomeTest, StepsByMode) {
    // The first six fields set up the step and the last three are the expected state. Tempo,
    // pattern and division are all compared in each row, so a step that leaks into a value of
    // another mode fails too.
    struct Case { const char* mode; bool plus; int change_by; int tempo; Pattern clicks; int division;
                  int tempo_after; Pattern clicks_after; int division_after; };
    // The rows cover a plain step and both ends of each range. Tempo 298 + 5 stops at 300 and 32 -
    // 5 at 30; a pattern keeps between 1 and 12 beats; division moves to the neighbouring offered
    // value, 4 to 6 and back, and stays put at 3 and 16.
    const Case cases[] = {
        {"tempo", true, 1, 120, {2, 1, 1, 1}, 4, 121, {2, 1, 1, 1}, 4},
        {"tempo", true, 5, 298, {2, 1, 1, 1}, 4, 300, {2, 1, 1, 1}, 4},
        {"tempo", false, 5, 32, {2, 1, 1, 1}, 4, 30, {2, 1, 1, 1}, 4},
        {"count_to", false, 1, 120, {2, 1, 1, 1}, 4, 120, {2, 1, 1}, 4},
        {"count_to", true, 1, 120, Pattern(12, 1), 4, 120, Pattern(12, 1), 4},
        {"count_to", false, 1, 120, {2}, 4, 120, {2}, 4},
        {"division", true, 1, 120, {2, 1, 1, 1}, 4, 120, {2, 1, 1, 1}, 6},
        {"division", false, 1, 120, {2, 1, 1, 1}, 6, 120, {2, 1, 1, 1}, 4},
        {"division", true, 1, 120, {2, 1, 1, 1}, 16, 120, {2, 1, 1, 1}, 16},
        {"division", false, 1, 120, {2, 1, 1, 1}, 3, 120, {2, 1, 1, 1}, 3},
    };
    for (const auto& c : cases) {
        // The step size can only be toggled and carries over from the previous row, so it is
        // flipped only when it differs: going from the 1 of the first row to the 5 of the second,
        // and back again for the fourth.
        if ((tab->change_by() == 5) != (c.change_by == 5)) tab->change_by_toggle();
        tab->set_mode("tempo");
        tab->set_current_tempo(c.tempo);
        tab->set_clicks_params(c.clicks);
        tab->set_division(c.division);
        tab->set_mode(c.mode);
        c.plus ? tab->button_plus() : tab->button_minus();
        // Ends the hold before the clock moves. Without this the tempo rows would begin to repeat
        // after half a second, and the second that follows would add several more steps.
        tab->stop_hold_button();
        clock.advance(1.0);
        EXPECT_EQ(tab->current_tempo(), c.tempo_after) << c.mode << c.plus << c.tempo;
        EXPECT_EQ(tab->clicks_params(), c.clicks_after) << c.mode << c.plus;
        EXPECT_EQ(tab->division(), c.division_after) << c.mode << c.plus;
    }
}

TEST_F(MetronomeTest, ChangeByToggles) {
    tab->change_by_toggle();
    EXPECT_EQ(tab->change_by(), 5);
    EXPECT_EQ(tab->ids().button_metronome_change_by->icon(), "±5");
    // Red marks the larger step and white the step of 1, the same pair of colours the play button
    // uses for playing and stopped.
    EXPECT_EQ(tab->ids().button_metronome_change_by->color(), QColor(Qt::red));
    tab->change_by_toggle();
    EXPECT_EQ(tab->change_by(), 1);
    EXPECT_EQ(tab->ids().button_metronome_change_by->icon(), "±1");
    EXPECT_EQ(tab->ids().button_metronome_change_by->color(), QColor(Qt::white));
}

TEST_F(MetronomeTest, HeldPlusKeyRepeats) {
    QTest::mousePress(tab->ids().button_plus, Qt::LeftButton);
    EXPECT_EQ(tab->current_tempo(), 121);
    // The press itself steps to 121. Repeating starts at 0.5 s and steps every 0.1 s, so 0.6, 0.7,
    // 0.8, 0.9 and 1.0 add five and give 126. Stopping at 1.05 keeps the release clear of a tick.
    clock.advance(1.05);
    QTest::mouseRelease(tab->ids().button_plus, Qt::LeftButton);
    clock.advance(1.0);
    EXPECT_EQ(tab->current_tempo(), 126);
    EXPECT_FALSE(tab->button_hold());
}

// The quick click leaves a delayed start behind, due at 0.5 s. By then another key is held, so a
// check of the hold flag alone would let the old tempo repeat run. The tempo has to stay at 121
// while the count steps just once, from 4 to 3.
TEST_F(MetronomeTest, QuickPlusThenHeldMinusInCountModeKeepsTheTempo) {
    QTest::mouseClick(tab->ids().button_plus, Qt::LeftButton);
    tab->set_mode("count_to");
    QTest::mousePress(tab->ids().button_minus, Qt::LeftButton);
    clock.advance(1.5);
    EXPECT_EQ(tab->current_tempo(), 121);
    EXPECT_EQ(tab->clicks_params(), (Pattern{2, 1, 1}));
    QTest::mouseRelease(tab->ids().button_minus, Qt::LeftButton);
}

TEST_F(MetronomeTest, SecondFingerLiftedEndsTheHold) {
    QPointingDevice* screen = QTest::createTouchDevice();
    QTest::mousePress(tab->ids().button_plus, Qt::LeftButton);
    // Past the delayed start at 0.5 s, so the repeat is really running when the second finger
    // comes down.
    clock.advance(0.75);
    ASSERT_TRUE(tab->hold_repeating());
    QWidget* elsewhere = tab->ids().layout_metronome_footer;
    // Each touchEvent sequence is a temporary that sends its event when the statement ends, so
    // press and release arrive as two events. They are sent to the window, which is why the point
    // in the footer is mapped to window coordinates.
    QTest::touchEvent(tab->window(), screen).press(1, elsewhere->mapTo(tab->window(), QPoint(300, 10)));
    QTest::touchEvent(tab->window(), screen).release(1, elsewhere->mapTo(tab->window(), QPoint(300, 10)));
    test::process_events();
    EXPECT_FALSE(tab->hold_repeating());
    EXPECT_FALSE(tab->button_hold());
    // The tempo is noted here instead of being written as a number: what matters is that it no
    // longer moves, although the mouse button is still down on the plus key.
    const int tempo = tab->current_tempo();
    clock.advance(1.0);
    EXPECT_EQ(tab->current_tempo(), tempo);
    QTest::mouseRelease(tab->ids().button_plus, Qt::LeftButton);
}

// Pedal messages decoded on a MIDI input thread reach the tab through the footswitch dispatch.
TEST_F(MetronomeTest, FootswitchFromAnotherThreadActsOnTheMainThread) {
    // Maps MIDI note numbers to tab commands; the pedal messages below use the same numbers, 60 to
    // 63.
    app->footswitch_settings = Json::parse(R"({"midi_mapping": {"f_play": 60, "f_minus": 61, "f_plus": 62,
                                                                 "f_tap_tempo": 63}})");
    // The dispatch delivers to the current tab, so this has to come before the first command.
    app->set_current_tab(tab.get());
    std::vector<bool> on_main;  // one entry per tempo change
    // A direct connection runs the lambda in the thread that emits the signal, so the comparison
    // reveals where the tempo was changed. An automatic or queued connection would bring it over
    // to the tab's thread and record true in every case.
    QObject::connect(tab.get(), &MetronomeTabbedPanelItem::current_tempo_changed, tab.get(),
                     [&] { on_main.push_back(QThread::currentThread() == tab->thread()); }, Qt::DirectConnection);
    auto pedal = [](int note, bool down) { return RytmoMidiMessage{0, down ? "note_on" : "note_off", note, down ? 100 : 0}; };
    std::thread midi([&] {
        FootswitchBase::parse_commands(std::string("command f_plus tap"), "serial");  // one step, no repeat
        FootswitchBase::parse_commands(pedal(60, true), "midi");
        FootswitchBase::parse_commands(pedal(60, false), "midi");
    });
    // All three commands have been parsed once the thread is joined, yet the main thread has not
    // run its event loop, so tempo and play state must still be the old ones.
    midi.join();
    EXPECT_EQ(tab->current_tempo(), 120) << "nothing changes off the main thread";
    EXPECT_FALSE(tab->play());
    test::process_events();
    EXPECT_EQ(tab->current_tempo(), 121);
    EXPECT_TRUE(tab->play());
    // A second of clock time would expose a repeat left behind by the serial tap, which has no
    // release of its own.
    clock.advance(1.0);
    EXPECT_EQ(tab->current_tempo(), 121);
    // The calls keep the order of the commands: the tempo step comes first, so the engine starts
    // at 121. Releasing the play pedal adds no call.
    EXPECT_EQ(engine->take(), (std::vector<std::string>{"set_bpm(121)", "start(121, [2, 1, 1, 1], 4)"}));

    // A held pedal repeats like the key; the tap pedal taps.
    std::thread([&] { FootswitchBase::parse_commands(pedal(61, true), "midi"); }).join();
    test::process_events();
    // Pressing the minus pedal gives 120, and the repeat that starts at 0.5 s takes one step at
    // 0.6 s, giving 119. The release comes before the next step at 0.7 s.
    clock.advance(0.65);
    std::thread([&] { FootswitchBase::parse_commands(pedal(61, false), "midi"); }).join();
    test::process_events();
    clock.advance(1.0);
    EXPECT_EQ(tab->current_tempo(), 119);
    std::thread([&] { FootswitchBase::parse_commands(pedal(63, true), "midi"); }).join();
    test::process_events();
    EXPECT_TRUE(tab->tap_tempo().series_open());
    // Three entries and no fourth: a single tap opens a series but sets no tempo.
    EXPECT_EQ(on_main, (std::vector<bool>{true, true, true})) << "121, 120, 119";
}

TEST_F(MetronomeTest, TapTempoButton) {
    auto* button = tab->ids().button_metronome_tap_tempo;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->color(), QColor(Qt::red));
    clock.advance(0.5);
    QTest::mouseClick(button, Qt::LeftButton);
    // Two taps are enough without the precision preference: 60 / 0.5 gives 120, which is also the
    // start value, so the third tap is what shows a change.
    EXPECT_EQ(tab->current_tempo(), 120);
    clock.advance(0.1);
    QTest::mouseClick(button, Qt::LeftButton);  // mean 0.3
    EXPECT_EQ(tab->current_tempo(), 200);
    // A series closes two seconds after its last tap, and the button goes back to white with it.
    clock.advance(2.01);
    EXPECT_EQ(button->color(), QColor(Qt::white));
    // Fast taps are bounded; the precision preference counts from the next showing.
    app->preferences["precise_tap_tempo"] = true;
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(button, Qt::LeftButton);
        clock.advance(0.1);
    }
    // Still counted with two taps, although the preference is already set: taps 0.1 s apart give
    // about 600, which is bounded to 300. Had the four-tap rule applied at once, the tempo would
    // have stayed at 200.
    EXPECT_EQ(tab->current_tempo(), 300);
    tab->init();
    // init() reads the preference and moves to four taps. That also empties the open series, so
    // the button turns white without waiting for the two seconds.
    EXPECT_EQ(tab->tap_tempo().tap_tempo_count(), 4);
    EXPECT_EQ(button->color(), QColor(Qt::white));
}

TEST_F(MetronomeTest, FavouriteStar) {
    auto* star = tab->ids().button_metronome_favorite;
    EXPECT_EQ(star->color(), QColor(Qt::white));
    QTest::mouseClick(star, Qt::LeftButton);
    EXPECT_EQ(star->color(), QColor(Qt::red));
    ASSERT_EQ(SongQueries().get_all().size(), 1u);
    // A favourite is named after its tempo and pattern, with a line break between them.
    EXPECT_EQ(SongQueries().get_all()[0]["name"], "120\n[2, 1, 1, 1]");
    tab->set_division(8);
    EXPECT_EQ(star->color(), QColor(Qt::red)) << "the division is not part of a favourite";
    tab->set_current_tempo(121);
    EXPECT_EQ(star->color(), QColor(Qt::white));
    // Back at the stored tempo the settings match the favourite again, so this click removes it
    // instead of adding a second one. The white star and the empty table confirm it.
    tab->set_current_tempo(120);
    QTest::mouseClick(star, Qt::LeftButton);
    EXPECT_EQ(star->color(), QColor(Qt::white));
    EXPECT_TRUE(SongQueries().get_all().empty());
}

TEST_F(MetronomeTest, SecondInitRebindsOnly) {
    Json other{{"name", "99\n[2]"}, {"tempo_normal", 99}, {"tempo_concert", 99}, {"count_to", 1},
               {"click_order", Pattern{2}}, {"division", 4}};
    // Stored behind the tab's back, after its first init(). If the second init() read the
    // favourites again, this one would turn up in favorite_list().
    ASSERT_TRUE(SongQueries().create_favorites(other).id);
    // Keeps the address of one entry; finding the same address after the second init() shows that
    // the mapping was not built anew.
    const auto* table = &tab->command_mapping().at("f_play");
    const auto first_clicker = app->visual_clicker();
    ASSERT_NE(first_clicker, nullptr);
    EXPECT_EQ(first_clicker->root(), tab.get());
    EXPECT_EQ(first_clicker->flashing_function(), VisualClicker::Route::metronome);
    EXPECT_EQ(first_clicker->flashing_container(), tab->ids().layout_metronome_flashing_points);
    tab->init();
    test::process_events();
    EXPECT_TRUE(tab->favorite_list().empty()) << "favourites are read once";
    EXPECT_EQ(&tab->command_mapping().at("f_play"), table);
    EXPECT_NE(app->visual_clicker(), first_clicker) << "each showing takes the beats back";
    EXPECT_EQ(app->visual_clicker()->root(), tab.get());
}

TEST_F(MetronomeTest, TrainingPopupAndRandomPattern) {
    auto* popup = tab->training_popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->is_open());
    ASSERT_EQ(popup->rows().size(), 2u);
    for (auto* row : popup->rows()) EXPECT_EQ(row->switch_state(), false);
    popup->rows()[0]->training_switch_button()->setChecked(true);
    EXPECT_EQ(popup->rows()[0]->switch_state(), true);

    // Holds the tab's table by pointer, so the comparisons below are about identity: the popup
    // works on this very table while open, and start gives the same one back.
    auto before = tab->training_setup();
    popup->open();
    EXPECT_TRUE(popup->is_open());
    EXPECT_EQ(popup->setup(), before);
    popup->select();
    EXPECT_FALSE(popup->is_open());
    EXPECT_EQ(tab->training_setup(), before) << "start hands back the same table";
    // After start the popup has let go of the table and holds a different one, so the two no
    // longer share it while the popup is closed.
    EXPECT_NE(popup->setup(), before);
    (*before)["x"] = true;
    popup->open();
    popup->disable();
    // The table was given an entry just before, so an empty one here is the work of disable and
    // not simply the initial state.
    EXPECT_TRUE(tab->training_setup()->empty());
    EXPECT_EQ(popup->rows()[0]->switch_state(), true) << "rows keep their switches";

    // The pattern is random, so twenty rounds sample the rules that hold for each result: 1 to 12
    // beats, the first of strength 2, and a count that follows the length.
    for (int i = 0; i < 20; ++i) {
        tab->set_random_click();
        test::process_events();
        const auto& p = tab->clicks_params();
        ASSERT_GE(p.size(), 1u);
        ASSERT_LE(p.size(), 12u);
        EXPECT_EQ(p[0], 2);
        EXPECT_EQ(tab->count_to(), static_cast<int>(p.size()));
    }
}

// A language switch (a new table, then every registered label) relabels the footer and the
// training popup in place, through MainApp::labels only: each widget is listed once and nothing
// follows the table's signal on its own.
TEST_F(MetronomeTest, LanguageSwitchRelabels) {
    const std::pair<QWidget*, const char*> footer[] = {
        {tab->ids().button_metronome_lock, "lock"},           {tab->ids().button_metronome_tap_tempo, "tap tempo"},
        {tab->ids().button_metronome_favorite, "favorite"},   {tab->ids().button_metronome_change_by, "change by"},
        {tab->ids().button_metronome_play_pause, "play"},
    };
    // Each translation is its id with "PL " in front, so a label that was not refreshed differs
    // from the expected text.
    auto table = std::make_shared<TransDict>();
    for (const auto& [button, id] : footer) table->insert(id, QString("PL ") + id);
    for (const char* id : {"Change tempo by", "Configure training", "start", "disable", "close"})
        table->insert(id, QString("PL ") + id);
    // The table has to be in place before the labels are reset, since resetting is what makes them
    // look up their texts again.
    app->set_trans(table);
    reset_all_labels();
    for (const auto& [button, id] : footer)
        EXPECT_EQ(static_cast<SymbolLabelButton*>(button)->label(), QString("PL ") + id) << id;
    EXPECT_TRUE(tab->ids().button_metronome_play_pause->text().contains("PL play"));
    auto* popup = tab->training_popup();
    EXPECT_EQ(popup->rows()[0]->label()->text(), "PL Change tempo by");
    for (const char* id : {"start", "disable", "close"}) {
        auto* button = popup->findChild<Button*>(QString("button_training_") + id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->text(), QString("PL ") + id);
    }
    // The heading is looked for by its text among all labels below the popup, at whatever depth;
    // findChildren searches recursively.
    std::vector<QString> labels;
    for (auto* label : popup->findChildren<Label*>()) labels.push_back(label->text());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "PL Configure training"), labels.end());

    std::set<QObject*> listed;
    // insert() reports false for a pointer that is already in the set, which turns a second
    // registration of the same widget into a failure.
    for (const auto& entry : app->labels) EXPECT_TRUE(listed.insert(entry.data()).second) << "listed twice";
    for (const auto& [button, id] : footer) EXPECT_TRUE(listed.count(button)) << id;
    EXPECT_TRUE(listed.count(popup->rows()[0]->label()));
}

TEST_F(MetronomeTest, LayoutRowsAndFooter) {
    for (QSize size : {QSize(800, 360), QSize(480, 320), QSize(1280, 720)}) {
        tab->resize(size);
        test::process_events();
        // Height left for the three rows after two margins of dp(4) and two gaps of dp(12). The
        // shares 0.20, 0.57 and 0.23 add up to 1, and the tolerance of 2 pixels allows for
        // rounding to whole pixels.
        const double inner = size.height() - 2 * dp(4) - 2 * dp(12);
        EXPECT_NEAR(tab->ids().layout_metronome_flashing_points->height(), inner * 0.20, 2) << size.width();
        EXPECT_NEAR(tab->ids().central_area->height(), inner * 0.57, 2) << size.width();
        EXPECT_NEAR(tab->ids().layout_metronome_footer->height(), inner * 0.23, 2) << size.width();
        EXPECT_NEAR(tab->ids().central_area->width(), (size.width() - 2 * dp(4) - 2 * dp(2)) * 0.5, 2);
        auto* footer = tab->ids().layout_metronome_footer;
        auto* play = tab->ids().button_metronome_play_pause;
        // QRect::right() is x + width - 1, so a button flush with the right end gives the footer's
        // width less one.
        EXPECT_EQ(play->geometry().right(), footer->width() - 1) << "play at the right end";
        EXPECT_EQ(tab->ids().button_metronome_lock->x(), 0);
        for (QWidget* b : std::initializer_list<QWidget*>{tab->ids().button_metronome_lock, tab->ids().button_metronome_tap_tempo,
                                                          tab->ids().button_metronome_favorite, tab->ids().button_metronome_change_by, play})
            EXPECT_EQ(b->width(), static_cast<int>(dp(60)));
    }
}

// Each beat dot gets an equal share of the row and its disc lies inside that share with a gap to
// its neighbours, also at 12 beats on the 480 x 320 kiosk; where there is room it keeps its size.
TEST_F(MetronomeTest, BeatDotsFitTheirShareOfTheRow) {
    // A dot without a parent, in far more room than it needs, gives the full disc size that the
    // dots in the row are measured against.
    FlashingPointLabel roomy(1, nullptr, 0, false);
    roomy.resize(200, 200);
    const double full = roomy.disc_rect().width();
    ASSERT_GT(full, dp(30));
    struct Case {
        QSize size;
        int beats;
    };
    for (const Case& c : {Case{{480, 320}, 12}, Case{{480, 320}, 8}, Case{{480, 320}, 1}, Case{{800, 360}, 12},
                          Case{{800, 360}, 4}}) {
        tab->set_clicks_params(Pattern(static_cast<size_t>(c.beats), 1));
        tab->resize(c.size);
        test::process_events();
        const auto row_dots = dots(*tab);
        ASSERT_EQ(row_dots.size(), static_cast<size_t>(c.beats));
        const QWidget* row = tab->ids().layout_metronome_flashing_points;
        // Converted to double before dividing, so the share keeps its fraction when the row's
        // width is no multiple of the beats.
        const double share = static_cast<double>(row->width()) / c.beats;
        // Far to the left of the row, so the first dot passes the gap check without a neighbour.
        double last_right = -1e9;
        for (FlashingPointLabel* dot : row_dots) {
            const std::string where = std::to_string(c.size.width()) + " px, " + std::to_string(c.beats) + " beats, dot " +
                                      std::to_string(dot->index());
            EXPECT_NEAR(dot->width(), share, 1.0) << where;
            const QRectF disc = dot->disc_rect().translated(dot->pos());  // in the row
            EXPECT_GE(disc.left(), dot->x()) << where;
            EXPECT_LE(disc.right(), dot->x() + dot->width()) << where;
            EXPECT_GE(disc.left(), 0) << where;
            EXPECT_LE(disc.right(), row->width()) << where;
            EXPECT_LE(disc.bottom(), row->height()) << where;
            // Compares with the right edge of the previous disc, so it relies on the dots coming
            // in order from left to right. One pixel is allowed for rounding.
            EXPECT_GE(disc.left() - last_right, dp(FlashingPointLabel::GAP_DP) - 1) << where;
            EXPECT_NEAR(disc.width(), disc.height(), 1.0) << where;
            EXPECT_GT(disc.width(), dp(20)) << where;
            last_right = disc.right();
            // Full size is demanded only where both the share and the row's height can hold the
            // whole disc plus a gap. Elsewhere the disc may shrink, but it has to stay round and
            // wider than dp(20).
            if (share >= full + dp(FlashingPointLabel::GAP_DP) && row->height() >= full + dp(FlashingPointLabel::GAP_DP)) {
                EXPECT_DOUBLE_EQ(disc.width(), full) << where;
            }
        }
    }
}
