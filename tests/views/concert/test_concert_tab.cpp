// The concert tab as a real widget: loading, stepping, the engine calls, tempo mode, the footswitch
// table, the quick edit's hand-back and the dot. What it shares with the metronome tab (an engine
// that cannot sound, an engine replaced, the lock) is tested in tests/views/test_playing_tabs.cpp.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <functional>
#include <thread>

#include "appcode/forms/drop_down.h"
#include "appcode/forms/inputs.h"
#include "appcode/forms/popups/songs.h"
#include "appcode/forms/rows.h"
#include "appcode/utils/clickers/visual.h"
#include "appcode/utils/footswitch/base.h"
#include "appcode/views/concert/concert_logic.h"
#include "appcode/views/concert/fitting_label.h"
#include "appcode/views/concert/playlist_picker.h"
#include "appcode/views/hub.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/flashing_point.h"
#include "appcode/widgets/lists.h"
#include "concert_fixture.h"
#include "forms/popups/popup_driving.h"
#include "kivy_translate/kvtranslate.h"
#include "utils/clickers/clicker_test_support.h"
#include "widgets/widget_fixture.h"

using namespace rvx;
using namespace rvx::test;

namespace {

const QColor kWhite = QColor::fromRgbF(1, 1, 1, 1);
const QColor kRed = QColor::fromRgbF(1, 0, 0, 1);

// The release is a message of its own kind, "note_off", and carries velocity 0, while a press
// carries 100. The tests send both halves of a press, because a real pedal does and the release
// must not step the tab a second time.
RytmoMidiMessage pedal(int note, bool down) { return {0, down ? "note_on" : "note_off", note, down ? 100 : 0}; }

// Sends the messages from a thread of their own, as the MIDI input thread does, then lets the
// main thread run what the dispatch posted.
void press_pedals(const std::vector<RytmoMidiMessage>& messages) {
    // The lambda captures the messages by reference, so the join must come before the return. It
    // also ensures that every message has been dispatched before the main thread starts to process
    // events.
    std::thread([&] {
        for (const RytmoMidiMessage& m : messages) FootswitchBase::parse_commands(m, "midi");
    }).join();
    // Changes the dispatch posted to the main thread take effect only here. Without this call the
    // expectations after a press would still read the state from before it.
    process_events();
}

}  // namespace

// Without a song the labels are empty, yet the getters still give usable defaults: tempo 120, four
// beats, division 4 and the pattern 2 1 1 1. The two kinds of answer are checked side by side
// because the later tests fall back to the same defaults when a list turns out empty.
TEST_F(ConcertTest, StartsWithoutASongAndPlayDoesNothing) {
    EXPECT_EQ(counter(), "0/0");
    EXPECT_EQ(name(), "");
    EXPECT_EQ(tempo_label(), "");
    EXPECT_EQ(division_label(), "");
    EXPECT_EQ(tab->current_tempo(), 120);
    EXPECT_EQ(tab->count_to(), 4);
    EXPECT_EQ(tab->current_division(), 4);
    EXPECT_EQ(tab->clicks_params(), (std::vector<int>{2, 1, 1, 1}));
    EXPECT_EQ(tab->tempo_mode(), "normal");
    EXPECT_FALSE(tab->ids().button_concert_quick_edit->isEnabled());
    EXPECT_EQ(tab->objectName(), "tab_concert");
    struct Glyph {
        SymbolLabelButton* button;
        char16_t glyph;
        QColor color;
    };
    for (const Glyph& g : {Glyph{tab->ids().button_concert_lock, 0xF023, kWhite},
                           Glyph{tab->ids().button_concert_load_playlist, 0xF093, kWhite},
                           Glyph{tab->ids().button_concert_toggle_tempo_type, 0xF005, kWhite},
                           Glyph{tab->ids().button_concert_quick_edit, 0xF040, kWhite},
                           Glyph{tab->ids().button_concert_play_pause, 0xF04B, kWhite}}) {
        EXPECT_EQ(g.button->icon(), QString(QChar(g.glyph))) << g.button->objectName().toStdString();
        EXPECT_EQ(g.button->color(), g.color) << g.button->objectName().toStdString();
    }
    EXPECT_EQ(tab->ids().button_concert_previous->text(), QString(QChar(0xF049)));
    EXPECT_EQ(tab->ids().button_concert_next->text(), QString(QChar(0xF050)));
    EXPECT_EQ(tab->ids().layout_concert_flashing_point->strength(), 0);

    // A plain toggle, a forced stop and both steps are tried in a row before the log is read, so
    // one empty log covers all four.
    tab->play_pause();
    tab->play_pause(true);
    tab->button_plus();
    tab->button_minus();
    EXPECT_FALSE(tab->play());
    EXPECT_TRUE(engine->take().empty()) << "no song: play, a forced stop and stepping reach no engine";
}

// Each take() hands over the engine calls made since the previous one and empties the log, so
// every expected list below holds just the calls of its own stretch. The order within a list
// matters too: a load sends the new song's values first and the stop after them.
TEST_F(ConcertTest, LoadShowsTheFirstSongRetunesAndAlwaysStops) {
    const auto ids = add_songs({{.name = "One", .tempo_normal = 100, .clicks = {2, 1, 1}},
                                {.name = "Two", .tempo_normal = 150, .clicks = {3, 1}, .division = 8}});
    tab->load_playlist(add_playlist("Gig", ids));
    EXPECT_EQ(counter(), "1/2");
    EXPECT_EQ(name(), "One");
    EXPECT_EQ(tempo_label(), "100");
    EXPECT_EQ(division_label(), "4");
    EXPECT_TRUE(tab->ids().button_concert_quick_edit->isEnabled());
    // A load while stopped stops all the same.
    EXPECT_EQ(engine->take(), (Calls{"set_song(100, [2, 1, 1], 4)", "stop()"}));

    tab->play_pause();
    EXPECT_TRUE(tab->play());
    EXPECT_EQ(tab->ids().button_concert_play_pause->icon(), QString(QChar(0xF04C)));
    EXPECT_EQ(tab->ids().button_concert_play_pause->color(), kRed);
    // The same two songs in reverse order, loaded while the click runs. "Two" is now first, so the
    // engine gets 150, [3, 1] and 8 before it is stopped, and the button goes back to its white
    // play icon.
    tab->load_dynamic_playlist({ids[1], ids[0]});
    EXPECT_FALSE(tab->play());
    EXPECT_EQ(tab->ids().button_concert_play_pause->icon(), QString(QChar(0xF04B)));
    EXPECT_EQ(tab->ids().button_concert_play_pause->color(), kWhite);
    EXPECT_EQ(name(), "Two");
    tab->play_pause();  // the next press starts the new song
    // The log covers everything since the last take: the start of "One", the retuning and the stop
    // caused by the load, and the start of "Two". The last start uses the new song's values, not
    // those the click was first started with.
    EXPECT_EQ(engine->take(), (Calls{"start(100, [2, 1, 1], 4)", "set_song(150, [3, 1], 8)",
                                     "stop()", "start(150, [3, 1], 8)"}));

    // A list whose songs are all gone: no song, the defaults, stopped.
    tab->load_dynamic_playlist({9999, 9998});
    EXPECT_EQ(counter(), "0/0");
    EXPECT_EQ(name(), "");
    EXPECT_EQ(tempo_label(), "");
    EXPECT_EQ(division_label(), "");
    EXPECT_EQ(tab->clicks_params(), (std::vector<int>{2, 1, 1, 1}));
    EXPECT_EQ(tab->current_division(), 4);
    EXPECT_FALSE(tab->ids().button_concert_quick_edit->isEnabled());
    EXPECT_FALSE(tab->play());
    // Only the tempo goes back to its default of 120. The pattern and the division return to their
    // defaults in the tab itself, as the getters above show, without a call to the engine.
    EXPECT_EQ(engine->take(), (Calls{"set_bpm(120)", "stop()"})) << "no pattern or division is sent for no song";
    tab->play_pause();
    EXPECT_TRUE(engine->take().empty());
}

// The click is started once before the steps and must run through all of them. A step that moves
// sends one set_song, and a step against either end sends nothing, so pressing on at the last song
// does not disturb the sound.
TEST_F(ConcertTest, SteppingStopsAtBothEndsAndRetunesARunningClick) {
    // load_three() leaves the engine's log empty although a load sends calls, which is why the
    // first take() below finds nothing but the start.
    load_three();
    struct Step {
        bool next;
        const char* counter;
        const char* name;
        Calls calls;
    };
    // Each row continues from the one before, so their order counts. The first tries to go back
    // from 1/3 and stays, the next two walk to 3/3, the fourth is held there, and the last shows
    // that stepping back works again at once after a blocked step.
    const Step steps[] = {
        {false, "1/3", "One", {}},
        {true, "2/3", "Two", {"set_song(150, [3, 1], 8)"}},
        {true, "3/3", "Three", {"set_song(90, [2, 1, 1, 1], 3)"}},
        {true, "3/3", "Three", {}},
        {false, "2/3", "Two", {"set_song(150, [3, 1], 8)"}},
    };
    tab->play_pause();
    EXPECT_EQ(engine->take(), Calls{"start(100, [2, 1, 1], 4)"});
    for (const Step& s : steps) {
        s.next ? tab->button_plus() : tab->button_minus();
        EXPECT_EQ(counter(), s.counter) << s.counter << s.next;
        EXPECT_EQ(name(), s.name) << s.counter << s.next;
        EXPECT_EQ(engine->take(), s.calls) << s.counter << s.next << ": retuned, never stopped or restarted";
        EXPECT_TRUE(tab->play());
    }
    // Two songs of one tempo: the song's three values go together all the same.
    const auto ids = add_songs({{.name = "A", .tempo_normal = 133}, {.name = "B", .tempo_normal = 133, .clicks = {2, 1}}});
    // Both songs play at 133 and differ only in the pattern. A retuning that compared tempos alone
    // would skip the step and leave the four-beat pattern sounding under "B". The calls of the
    // load are dropped first so that only the step is compared.
    tab->load_dynamic_playlist(ids);
    engine->take();
    tab->button_plus();
    EXPECT_EQ(engine->take(), (Calls{"set_song(133, [2, 1], 4)"}));
}

// The mode belongs to the tab and not to the song, so it can be switched with nothing loaded and
// applies to whatever comes next. "One" has 100 as its normal and 140 as its concert tempo, which
// makes the label show which of the two is in use.
TEST_F(ConcertTest, TempoModePlaysTheOtherTempo) {
    tab->toggle_tempo_mode();  // with no song: only the mode and the star
    EXPECT_EQ(tab->tempo_mode(), "concert");
    EXPECT_EQ(tab->ids().button_concert_toggle_tempo_type->color(), kRed);
    EXPECT_TRUE(engine->take().empty());
    load_three();
    EXPECT_EQ(tempo_label(), "140") << "the next song comes with its concert tempo";
    tab->toggle_tempo_mode();
    EXPECT_EQ(tempo_label(), "100");
    EXPECT_EQ(tab->ids().button_concert_toggle_tempo_type->color(), kWhite);
    tab->play_pause();
    engine->take();
    tab->toggle_tempo_mode();
    EXPECT_EQ(tempo_label(), "140");
    EXPECT_EQ(tab->current_tempo(), 140);
    EXPECT_TRUE(tab->play());
    // Only the tempo differs between the modes, so set_bpm is enough here, while a change of song
    // sends tempo, pattern and division together through set_song.
    EXPECT_EQ(engine->take(), Calls{"set_bpm(140)"}) << "the running click goes on at the other tempo";
    tab->button_plus();
    EXPECT_EQ(tempo_label(), "150") << "the mode survives song changes";
    // The third song is loaded alone by its id. It plays at 90 in normal mode, so the 95 that
    // follows can only be its concert tempo.
    tab->load_dynamic_playlist({tab->playlist()[2]["id"].get<qint64>()});
    EXPECT_EQ(tempo_label(), "95") << "and loads";
}

// Tempos are held within 30 to 300 when they are read from the song: 500 becomes 300 and 10
// becomes 30. The concert values 301 and 29 lie just one step outside, which pins the bounds
// exactly. A division of 5 or a missing one is played as 4.
TEST_F(ConcertTest, StoredValuesOutsideTheBoundsAreClamped) {
    const auto ids = add_songs({{.name = "Fast", .tempo_normal = 500, .tempo_concert = 301},
                                {.name = "Slow", .tempo_normal = 10, .tempo_concert = 29},
                                {.name = "Odd division", .division = 5},
                                {.name = "Favourite", .tempo_normal = 70, .division = nullptr, .favorite = true}});
    tab->load_dynamic_playlist(ids);
    tab->play_pause();
    tab->button_plus();
    tab->button_plus();
    tab->button_plus();
    // The first two calls belong to the load, then comes the start, and then one retuning for each
    // of the three steps. The engine is thus given the clamped values on both paths, at the start
    // and while running.
    EXPECT_EQ(engine->take(), (Calls{"set_song(300, [2, 1, 1, 1], 4)", "stop()", "start(300, [2, 1, 1, 1], 4)",
                                     "set_song(30, [2, 1, 1, 1], 4)", "set_song(120, [2, 1, 1, 1], 4)",
                                     "set_song(70, [2, 1, 1, 1], 4)"}));
    EXPECT_EQ(division_label(), "4") << "a favourite without division";
    tab->button_minus();
    EXPECT_EQ(division_label(), "4") << "a division not offered";
    tab->button_minus();
    EXPECT_EQ(tempo_label(), "30");
    // The stored concert tempo is 29, so the label reads 30 in both modes. Going back one song in
    // concert mode then turns the stored 301 into 300.
    tab->toggle_tempo_mode();
    EXPECT_EQ(tempo_label(), "30");
    tab->button_minus();
    EXPECT_EQ(tempo_label(), "300");
}

// Mended: the engine keeps its previous strengths when handed an empty pattern.
TEST_F(ConcertTest, AnEmptyStoredPatternPlaysTheMetresDefault) {
    const auto ids = add_songs({{.name = "Full", .clicks = {3, 3, 3}}, {.name = "Empty", .division = 6}});
    // The empty pattern is written by an update, together with a count of five. The default is
    // built from that count: a first beat of 2 and four beats of 1, giving [2, 1, 1, 1, 1], while
    // the stored division of 6 is kept.
    SongQueries().update_song(ids[1], Json{{"click_order", Json::array()}, {"count_to", 5}});
    tab->load_dynamic_playlist(ids);
    tab->button_plus();
    tab->play_pause();
    const Calls calls = engine->take();
    // The load of "Full" and its stop come first in the log, so only the last two calls are
    // compared: the retuning on the step and the start after it. Both must carry the filled-in
    // pattern, since either one could hand the engine an empty one.
    EXPECT_EQ(Calls(calls.end() - 2, calls.end()),
              (Calls{"set_song(120, [2, 1, 1, 1, 1], 6)", "start(120, [2, 1, 1, 1, 1], 6)"}));
}

// Mended: the counter was written only on a change of the song on show.
TEST_F(ConcertTest, ReloadingAGrownPlaylistRefreshesTheCounter) {
    std::vector<SongSpec> entries;
    for (int i = 1; i <= 12; ++i) entries.push_back({.name = "Song " + std::to_string(i), .tempo_normal = 100 + i});
    const auto ids = add_songs(entries);
    // Ten of the twelve songs go in at first. The first song is the same before and after the
    // playlist grows, so the reload changes the total without changing the song on show.
    Playlist list = add_playlist("Tour", std::vector<qint64>(ids.begin(), ids.begin() + 10));
    tab->load_playlist(list);
    EXPECT_EQ(counter(), "1/10");
    tab->play_pause();
    engine->take();
    list = PlaylistQueries().update_playlist(list.id, Json{{"song_order", ids}}).value();
    tab->load_playlist(list);
    EXPECT_EQ(counter(), "1/12");
    EXPECT_EQ(name(), "Song 1");
    EXPECT_FALSE(tab->play());
    // Although "Song 1" was already on show and playing, the reload sends its values again and
    // then stops. A load does not skip its calls because the song is unchanged.
    EXPECT_EQ(engine->take(), (Calls{"set_song(101, [2, 1, 1, 1], 4)", "stop()"}));
    // Eleven steps lead from position 1 to position 12, which proves that the two added songs can
    // be reached and not merely counted.
    for (int i = 0; i < 11; ++i) tab->button_plus();
    EXPECT_EQ(counter(), "12/12");
}

// Mended: the concert tab gave each song once, so an encore added at the end never played.
TEST_F(ConcertTest, PlaysTheOrderAsStoredWithRepeatsInTheirPlaces) {
    const auto ids = add_songs({{.name = "Opener", .tempo_normal = 100}, {.name = "Ballad", .tempo_normal = 70},
                                {.name = "Hit", .tempo_normal = 140}, {.name = "Dropped"}});
    // Five places with "Opener" at both ends and the song to be deleted in the middle. Four places
    // remain after the deletion, so the repeat moves from fifth to fourth and must not be merged
    // with the first.
    const std::vector<qint64> order{ids[0], ids[1], ids[3], ids[2], ids[0]};
    const Playlist stored = add_playlist("Encore", order);
    SongQueries().remove_song_by_id(ids[3]);
    struct Reader {
        const char* name;
        std::function<void()> load;
    };
    // Both ways of loading go through the same checks, so a rule about repeats or deleted songs
    // that is kept in only one of them fails under its own trace name.
    const Reader readers[] = {{"stored", [&] { tab->load_playlist(stored); }},
                              {"built-in", [&] { tab->load_dynamic_playlist(order); }}};
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        r.load();
        ASSERT_EQ(tab->playlist().size(), 4u) << "the repeat stays, the deleted song goes";
        std::vector<QString> shown{name()};
        std::vector<QString> counters{counter()};
        // Three steps reach the last of the four places and the fourth finds the end, so the last
        // name and the last counter are each expected twice.
        for (int i = 0; i < 4; ++i) {
            tab->button_plus();
            shown.push_back(name());
            counters.push_back(counter());
        }
        EXPECT_EQ(shown, (std::vector<QString>{"Opener", "Ballad", "Hit", "Opener", "Opener"}));
        EXPECT_EQ(counters, (std::vector<QString>{"1/4", "2/4", "3/4", "4/4", "4/4"}));
        EXPECT_EQ(tempo_label(), "100");
    }
}

TEST_F(ConcertTest, FavouritesListDisablesTheQuickEdit) {
    const auto ids = add_songs({{.name = "Fav", .favorite = true}, {.name = "Song"}});
    const Playlist stored = add_playlist("Gig", {ids[1]});
    struct Load {
        bool favourites;
        std::vector<qint64> songs;
        bool enabled;
    };
    // The button needs two things at once: a song on show and a list that is not the favourites.
    // The last two rows have no song and stay disabled whatever the flag says.
    for (const Load& l : {Load{true, {ids[0]}, false}, Load{false, {ids[1]}, true}, Load{true, {}, false},
                          Load{false, {}, false}}) {
        tab->load_dynamic_playlist(l.songs, l.favourites);
        EXPECT_EQ(tab->is_fav_playlist(), l.favourites);
        EXPECT_EQ(tab->ids().button_concert_quick_edit->isEnabled(), l.enabled) << l.favourites << l.songs.size();
    }
    // The favourites are loaded first so that the flag is set when the stored playlist arrives. If
    // load_playlist left it standing, the button would stay disabled.
    tab->load_dynamic_playlist({ids[0]}, true);
    tab->load_playlist(stored);
    EXPECT_TRUE(tab->ids().button_concert_quick_edit->isEnabled()) << "a stored playlist afterwards";
}

// Pedal messages decoded on a MIDI input thread reach the tab through the footswitch dispatch.
TEST_F(ConcertTest, FootswitchStepsAndPlaysOnTheMainThread) {
    app->footswitch_settings = Json::parse(R"({"midi_mapping": {"f_play": 60, "f_minus": 61, "f_plus": 62,
                                                                 "f_tap_tempo": 63}})");
    app->set_current_tab(tab.get());
    press_pedals({pedal(60, true), pedal(60, false)});
    EXPECT_FALSE(tab->play()) << "no song";
    load_three();
    std::vector<bool> on_main;
    // A direct connection runs the lambda in whichever thread emits the signal, so the recorded
    // value tells where the song was changed. A queued one would move the lambda to the tab's
    // thread and the check would hold whatever the emitting thread was.
    QObject::connect(tab.get(), &ConcertTabbedPanelItem::current_song_changed, tab.get(),
                     [&] { on_main.push_back(QThread::currentThread() == tab->thread()); }, Qt::DirectConnection);
    struct Case {
        std::vector<RytmoMidiMessage> pedals;
        const char* counter;
        bool play;
    };
    // The rows build on each other. From 2/3, two full presses of note 62 give 3/3, as the second
    // finds the end. Three presses of 61 from 2/3 likewise stop at 1/3. Play toggles on the press
    // alone: its release in the next row leaves the click running.
    const Case cases[] = {
        {{pedal(62, true)}, "2/3", false},
        {{pedal(62, false)}, "2/3", false},  // the stop does nothing
        {{pedal(62, true), pedal(62, false), pedal(62, true), pedal(62, false)}, "3/3", false},
        {{pedal(61, true), pedal(61, false)}, "2/3", false},
        {{pedal(63, true), pedal(63, false)}, "2/3", false},  // no tap tempo on this tab
        {{pedal(60, true)}, "2/3", true},
        {{pedal(60, false)}, "2/3", true},
        {{pedal(61, true), pedal(61, true), pedal(61, true)}, "1/3", true},
        {{pedal(60, true)}, "1/3", false},
    };
    for (const Case& c : cases) {
        press_pedals(c.pedals);
        EXPECT_EQ(counter(), c.counter);
        EXPECT_EQ(tab->play(), c.play) << c.counter;
    }
    // Four entries for four real moves: to 2/3, 3/3, 2/3 and 1/3. Presses held at an end, releases
    // and the unmapped tap tempo emit nothing.
    EXPECT_EQ(on_main, (std::vector<bool>(4, true)));
    EXPECT_EQ(engine->take(), (Calls{"set_song(150, [3, 1], 8)", "set_song(90, [2, 1, 1, 1], 3)",
                                     "set_song(150, [3, 1], 8)", "start(150, [3, 1], 8)", "set_song(100, [2, 1, 1], 4)",
                                     "stop()"}));
}

// The quick edit: the songs screens' popup over the tab, driven by touches and typing.
class QuickEditTest : public ConcertTest, protected PopupDriving {
protected:
    // Returns null when the tab opened no popup, and some tests below expect exactly that. Callers
    // that go on to type into the form must check the result first.
    PopupSongQuickEditForm* open_quick_edit() {
        tab->quick_edit_button();
        settle();
        return popup();
    }
    // A dismissed popup can still be a child of the tab until it is deleted, so being found is not
    // enough and is_open() decides.
    PopupSongQuickEditForm* popup() const {
        PopupSongQuickEditForm* open = nullptr;
        for (auto* p : tab->findChildren<PopupSongQuickEditForm*>())
            if (p->is_open()) open = p;
        return open;
    }
    // Save, and OK or Cancel on "Overwrite?" when it is asked.
    void save(QPointer<PopupSongQuickEditForm> p, bool overwrite = true) {
        // Saving may destroy the popup, which is why it is held by a QPointer that turns null by
        // itself. A plain pointer would dangle at the check after settle().
        press(p->action_row()->save_button());
        settle();
        if (!p) return;  // saved without a question: dismissed and gone
        if (ConfirmBox* box = open_box<ConfirmBox>(p)) press(overwrite ? box->ok_button() : box->cancel_button());
        settle();
    }
};

TEST_F(QuickEditTest, OpensTheSongOnShowAndItsValuesShowAtOnce) {
    load_three();
    tab->button_plus();
    tab->play_pause();
    engine->take();
    QPointer<PopupSongQuickEditForm> edit = open_quick_edit();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->title(), "adjust");
    EXPECT_EQ(edit->name_input()->text(), "Two");
    type(edit->name_input(), "Two (live)");
    type(edit->tempo_normal_input(), "160");
    choose(edit->count_to_selector(), "6");
    choose(edit->division_selector(), "16");
    save(edit);
    EXPECT_FALSE(edit && edit->is_open());
    EXPECT_EQ(name(), "Two (live)");
    EXPECT_EQ(tempo_label(), "160");
    EXPECT_EQ(division_label(), "16");
    EXPECT_EQ(counter(), "2/3") << "the position stays";
    EXPECT_TRUE(tab->play());
    // Raising the count from 2 to 6 keeps the song's own beats 3 and 1 and fills up with ones. All
    // the edited values reach the running click in a single call, with no stop and no new start.
    EXPECT_EQ(engine->take(), (Calls{"set_song(160, [3, 1, 1, 1, 1, 1], 16)"}));
    EXPECT_EQ(tab->count_to(), 6);
    EXPECT_TRUE(tab->current_song()["id"].is_number_integer()) << "the id stays";
    EXPECT_EQ(SongQueries().get_song_by_name("Two (live)")->tempo_normal, 160);
    // Stepping away and back makes the tab read the song from its list again, so an edit that had
    // only reached the labels would be lost here.
    tab->button_plus();
    tab->button_minus();
    EXPECT_EQ(name(), "Two (live)") << "the loaded list holds the edited song";

    // Close changes nothing.
    edit = open_quick_edit();
    type(edit->tempo_normal_input(), "99");
    press(edit->action_row()->close_button());
    settle();
    EXPECT_EQ(tempo_label(), "160");
}

TEST_F(QuickEditTest, OverwritingAnotherSongsNameIsAskedFirst) {
    load_three();
    struct Case {
        bool overwrite;
        const char* shown;
    };
    // The refusal comes first because it must leave everything as it was for the second round.
    // After the overwrite the tab shows "Three" in the first place, while the stored "One" keeps
    // its concert tempo of 140.
    for (const Case& c : {Case{false, "One"}, Case{true, "Three"}}) {
        QPointer<PopupSongQuickEditForm> edit = open_quick_edit();
        ASSERT_TRUE(edit);
        type(edit->name_input(), "Three");
        type(edit->tempo_concert_input(), "177");
        save(edit, c.overwrite);
        EXPECT_EQ(name(), c.shown) << c.overwrite;
        if (!c.overwrite) {
            EXPECT_TRUE(edit && edit->is_open()) << "Cancel leaves the popup open";
            // The refused popup is still open and has to go before the next round, which opens a
            // form of its own.
            edit->dismiss();
            settle();
        }
    }
    EXPECT_EQ(SongQueries().get_song_by_name("Three")->tempo_concert, 177) << "the song bearing the name took the values";
    EXPECT_EQ(SongQueries().get_song_by_name("One")->tempo_concert, 140) << "the song on show is stored as it was";
    EXPECT_EQ(counter(), "1/3");
}

// Mended: the footswitch could step on under an open quick edit, and the values were then saved
// into the song on show, another one.
TEST_F(QuickEditTest, ValuesGoToTheSongTheEditWasOpenedFor) {
    const Playlist gig = load_three();
    app->footswitch_settings = Json::parse(R"({"midi_mapping": {"f_plus": 62}})");
    app->set_current_tab(tab.get());
    QPointer<PopupSongQuickEditForm> edit = open_quick_edit();  // for "One"
    ASSERT_TRUE(edit);
    // From here the form belongs to "One" while the tab shows "Two". The save must follow the song
    // the form was opened for: place 0 of the list changes, and place 1, the labels and the engine
    // stay untouched.
    press_pedals({pedal(62, true), pedal(62, false)});
    ASSERT_EQ(name(), "Two") << "the footswitch works under the popup";
    engine->take();
    type(edit->name_input(), "One (edit)");
    type(edit->tempo_normal_input(), "111");
    save(edit);
    EXPECT_EQ(name(), "Two");
    EXPECT_EQ(tempo_label(), "150");
    EXPECT_TRUE(engine->take().empty()) << "the song on show is not retuned";
    EXPECT_EQ(tab->playlist()[1]["name"], "Two");
    EXPECT_EQ(tab->playlist()[0]["name"], "One (edit)");
    tab->button_minus();
    EXPECT_EQ(name(), "One (edit)");
    EXPECT_EQ(tempo_label(), "111");

    // A load while the edit is open: the new list is left alone.
    edit = open_quick_edit();
    // The reload picks up 111 from the database before the form is saved. The later 222 is stored,
    // but the list loaded in between is not altered, so label and database differ until the next
    // load.
    tab->load_playlist(gig);
    type(edit->tempo_normal_input(), "222");
    save(edit);
    EXPECT_EQ(tempo_label(), "111") << "the list as loaded from the database";
    EXPECT_EQ(SongQueries().get_song_by_name("One (edit)")->tempo_normal, 222) << "the edit itself is stored";
}

TEST_F(QuickEditTest, EditingARepeatedSongChangesItInEveryPlace) {
    const auto ids = add_songs({{.name = "Opener", .tempo_normal = 100}, {.name = "Ballad", .tempo_normal = 70}});
    tab->load_playlist(add_playlist("Encore", {ids[0], ids[1], ids[0]}));
    // From either place of the repeated song, and once for the song that is not repeated.
    struct Case {
        int place;
        const char* renamed;
        int tempo;
    };
    for (const Case& c :
         {Case{2, "Opener (encore)", 110}, Case{0, "Opener (again)", 120}, Case{1, "Ballad (slow)", 60}}) {
        SCOPED_TRACE(c.renamed);
        // Two steps back reach the first place from anywhere in a list of three, since further
        // steps are held at the end. Each round then walks to its own place regardless of where
        // the last one finished.
        for (int i = 0; i < 2; ++i) tab->button_minus();
        for (int i = 0; i < c.place; ++i) tab->button_plus();
        ASSERT_EQ(tab->current_song_index(), c.place);
        QPointer<PopupSongQuickEditForm> edit = open_quick_edit();
        ASSERT_TRUE(edit);
        type(edit->name_input(), c.renamed);
        type(edit->tempo_normal_input(), QString::number(c.tempo));
        save(edit);
        EXPECT_EQ(name(), c.renamed);
        EXPECT_EQ(tempo_label(), QString::number(c.tempo));
        EXPECT_EQ(counter(), QString::number(c.place + 1) + "/3") << "the position stays";
    }
    std::vector<std::string> names;
    for (const Json& song : tab->playlist()) names.push_back(song["name"].get<std::string>());
    // The second edit of "Opener" was made at the first place and replaced the name given from the
    // last place, so both places carry the latest name and the song between them has only its own.
    EXPECT_EQ(names, (std::vector<std::string>{"Opener (again)", "Ballad (slow)", "Opener (again)"}));
    tab->button_plus();
    EXPECT_EQ(name(), "Opener (again)");
    EXPECT_EQ(tempo_label(), "120");
    EXPECT_EQ(SongQueries().count(), 2) << "no song was added";
}

TEST_F(QuickEditTest, ASongDeletedSinceTheLoadOpensNothingAndTheTabGoesOn) {
    const auto ids = add_songs({{.name = "Gone"}, {.name = "Here"}});
    tab->load_dynamic_playlist(ids);
    // The song is deleted after the load, so the tab still lists it and only opening the edit
    // finds out. The error arrives later through the event loop, hence the wait before it is
    // compared.
    SongQueries().remove_song_by_id(ids[0]);
    EXPECT_EQ(open_quick_edit(), nullptr);
    ASSERT_TRUE(wait_until([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<QString>{"The song no longer exists"});
    tab->button_plus();
    EXPECT_EQ(name(), "Here") << "the tab stays usable";
    tab->load_dynamic_playlist({ids[1]}, true);
    EXPECT_EQ(open_quick_edit(), nullptr) << "no quick edit of the favourites";
}

TEST_F(ConcertTest, EveryClickBlinksTheOneDot) {
    auto clicker = app->visual_clicker();
    ASSERT_NE(clicker, nullptr);
    EXPECT_EQ(clicker->flashing_function(), VisualClicker::Route::concert);
    EXPECT_EQ(clicker->flashing_container(), tab->ids().layout_concert_flashing_point);
    FlashingPointLabel* dot = tab->ids().layout_concert_flashing_point;
    // The update comes from another thread, as it would from a sounding engine, and the dot is lit
    // only once the main thread handles it. The join alone is therefore not enough and the next
    // line waits.
    std::thread([] { RytmoClickerBase::visual_clicker_update(3, 3); }).join();
    ASSERT_TRUE(wait_until([&] { return dot->lighted_up(); }));
    EXPECT_EQ(dot->color(), app->color_pallet.dots.at(3).light);
    // The test clock is moved on by exactly one blink and the events are then run, so the dot goes
    // dark without real waiting. It returns to the dark colour of strength 0, not to that of the
    // strength it showed.
    clock.advance(FlashingPointLabel::BLINK_SECONDS);
    process_events();
    EXPECT_FALSE(dot->lighted_up());
    EXPECT_EQ(dot->color(), app->color_pallet.dots.at(0).dark);
    // Each showing installs a new visual clicker for this tab.
    tab->init();
    EXPECT_NE(app->visual_clicker(), clicker);
    EXPECT_EQ(app->visual_clicker()->flashing_container(), dot);
}

TEST_F(ConcertTest, LongTextsShrinkToTheirBoxes) {
    // A fixed size makes the boxes, and so the fitted fonts, the same on every run. The text
    // checks need the layout done, so events are processed after the load.
    tab->resize(480, 278);
    std::vector<SongSpec> entries;
    for (int i = 1; i <= 11; ++i) entries.push_back({.name = "Song " + std::to_string(i)});
    entries.push_back({.name = "Seven Steps to the Harbour Lights at the End of the Night"});
    const auto ids = add_songs(entries);
    tab->load_dynamic_playlist(ids);
    process_events();
    auto* counter_label = tab->ids().label_concert_song_counter;
    auto* song = tab->ids().label_concert_song_name;
    EXPECT_EQ(song->text_style().font_size, song->largest_font_size()) << "a short name at full size";
    // The twelfth place joins the two hard cases, the longest counter and the long name. The
    // counter has to fit in width on one line, while the name may wrap and is measured by the
    // height it needs at its given width.
    for (int i = 0; i < 11; ++i) tab->button_plus();
    EXPECT_EQ(counter(), "12/12");
    EXPECT_LT(counter_label->text_style().font_size, counter_label->largest_font_size());
    EXPECT_LE(counter_label->sizeHint().width(), counter_label->width()) << "12/12 fits its quarter";
    EXPECT_LT(song->text_style().font_size, song->largest_font_size());
    EXPECT_LE(song->heightForWidth(song->width()), song->height()) << "the wrapped name fits its box";
    EXPECT_GT(tab->ids().layout_concert_header->height(), 0) << "the rows keep their shares";
}
