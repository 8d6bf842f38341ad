// The concert tab's playlist picker over the real tab and database, and the hub's tab changes.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "appcode/utils/clickers/visual.h"
#include "appcode/views/concert/playlist_picker.h"
#include "appcode/views/hub.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/flashing_point.h"
#include "appcode/widgets/lists.h"
#include "concert_fixture.h"
#include "kivy_translate/kvtranslate.h"
#include "widgets/widget_fixture.h"

using namespace rvx;
using namespace rvx::test;

namespace {

class PickerTest : public ConcertTest {
protected:
    // Gig holds its songs against their storage order, so a test that loads it also sees whether
    // the playlist's own order is kept. Rehearsal has the single song "Cover", which tells it from
    // Gig by length as well.
    void SetUp() override {
        ConcertTest::SetUp();
        ids = add_songs({{.name = "Cover", .cover = true}, {.name = "Own"}, {.name = "Fav", .favorite = true}});
        gig = add_playlist("Gig", {ids[1], ids[0]});
        rehearsal = add_playlist("Rehearsal", {ids[0]});
    }
    // Opens the picker through the tab and gives it the size of the tab's main layout, then lets
    // pending events run so that rows and buttons have their places before a test touches them. A
    // missing picker is only an EXPECT here, since ASSERT cannot be used in a function that
    // returns a value; callers may get null.
    PlaylistSelectorBox* open() {
        tab->open_playlist_popup();
        PlaylistSelectorBox* picker = tab->open_popup();
        EXPECT_NE(picker, nullptr);
        if (picker) picker->resize(tab->ids().layout_concert_mainlayout->size());
        process_events();
        return picker;
    }
    static RVRadioList* list(PlaylistSelectorBox* p) { return p->ids().playlist_selector_box_list; }
    // The row has to be scrolled into view, as the touch goes to the centre of its rectangle in
    // the viewport.
    static void tap_row(PlaylistSelectorBox* p, int row) { tap(list(p)->viewport(), list(p)->row_rect(row).center()); }
    static void release(Button* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Runs the fade out; true when the picker is gone from the tab.
    bool faded(QPointer<PlaylistSelectorBox> picker) {
        // Time is the fixture's clock, so nothing waits; the extra 0.01 s puts it past the end of
        // the fade. The picker may be deleted while events run, hence the QPointer, and either a
        // null pointer or a dismissed picker counts as gone.
        clock.advance(PlaylistSelectorBox::FADE_SECONDS + 0.01);
        process_events();
        return !picker || picker->is_dismissed();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Json& song : tab->playlist()) out.push_back(song["name"].get<std::string>());
        return out;
    }

    std::vector<qint64> ids;
    Playlist gig, rehearsal;
};

}  // namespace

TEST_F(PickerTest, BuiltInPlaylistsAsButtonsUnlessThePreferenceIsOff) {
    PlaylistSelectorBox* picker = open();
    std::vector<QString> texts;
    for (TopPlaylistButton* b : picker->top_buttons()) texts.push_back(b->text());
    EXPECT_EQ(texts, (std::vector<QString>{"all", "covers", "not covers", "favorites"}));
    EXPECT_EQ(picker->ids().playlist_top_selector_box->height(), 24);
    std::vector<std::string> rows;
    for (const Json& row : list(picker)->data()) rows.push_back(row["name"].get<std::string>() + " / " + row["details"].get<std::string>());
    EXPECT_EQ(rows, (std::vector<std::string>{"Gig / Songs: 2", "Rehearsal / Songs: 1"}));
    EXPECT_TRUE(list(picker)->get_selected().empty());
    EXPECT_EQ(picker->ids().button_ok->text(), "Load");
    EXPECT_EQ(picker->ids().button_cancel->text(), "Cancel");
    picker->close(true);

    // The preference is changed between two openings and the second picker follows it. The row of
    // buttons must give up its height as well as be hidden, while the stored playlists and the
    // Load button stay.
    app->preferences["show_dynamic_playlists"] = false;
    picker = open();
    EXPECT_TRUE(picker->top_buttons().empty());
    EXPECT_FALSE(picker->ids().playlist_top_selector_box->isVisible());
    EXPECT_EQ(picker->ids().playlist_top_selector_box->height(), 0);
    EXPECT_EQ(list(picker)->data().size(), 2u);
    EXPECT_TRUE(picker->ids().button_ok->isVisible());
}

TEST_F(PickerTest, EachBuiltInButtonLoadsItsListWhateverRowIsChosen) {
    struct Case {
        int button;
        std::vector<std::string> songs;
        bool is_fav;
    };
    // The favourite song appears in its own list alone: "all" and "not covers" leave "Fav" out.
    // Only the favourites list sets is_fav_playlist, and that turns quick edit off.
    const Case cases[] = {{0, {"Cover", "Own"}, false}, {1, {"Cover"}, false}, {2, {"Own"}, false}, {3, {"Fav"}, true}};
    for (const Case& c : cases) {
        QPointer<PlaylistSelectorBox> picker = open();
        // Rehearsal is chosen first, so a button that loaded the chosen row instead of its own
        // list would bring "Cover" alone where "all" expects two songs.
        tap_row(picker, 1);
        ASSERT_EQ(list(picker)->get_selected().size(), 1u);
        release(picker->top_buttons()[static_cast<std::size_t>(c.button)]);
        // Checked before the clock moves: the songs are loaded at the press, and the fade only
        // takes the picker away afterwards.
        EXPECT_EQ(names(), c.songs) << c.button;
        EXPECT_EQ(tab->is_fav_playlist(), c.is_fav) << c.button;
        EXPECT_EQ(tab->ids().button_concert_quick_edit->isEnabled(), !c.is_fav) << c.button;
        EXPECT_TRUE(picker->is_closing()) << "fading after the choice";
        EXPECT_TRUE(faded(picker));
        EXPECT_EQ(tab->open_popup(), nullptr);
    }
}

TEST_F(PickerTest, LoadTakesTheRowShownAsChosen) {
    QPointer<PlaylistSelectorBox> picker = open();
    tap_row(picker, 0);
    tap_row(picker, 1);
    tap_row(picker, 1);  // touching the chosen row keeps it
    // The selection holds playlist ids rather than row numbers, and the second touch on row 1 has
    // not cleared it.
    EXPECT_EQ(list(picker)->get_selected(), std::vector<Json>{*rehearsal.id});
    // The click is running when the playlist is loaded, so the load has to stop it. take() hands
    // over the recorded calls and empties the record, which leaves only what the load itself
    // causes.
    tab->play_pause();
    engine->take();
    release(picker->ids().button_ok);
    EXPECT_EQ(names(), std::vector<std::string>{"Cover"});
    EXPECT_FALSE(tab->is_fav_playlist());
    EXPECT_FALSE(tab->play());
    EXPECT_EQ(engine->take().back(), "stop()");
    EXPECT_TRUE(faded(picker));
}

// Mended: the choice follows the list's selection, never a reused row's own state.
TEST_F(PickerTest, ScrollingKeepsTheChoiceOnItsPlaylist) {
    // Lists created one after another hold different songs, since i % 3 runs through the three
    // ids; loading a neighbour by mistake would show in the song id.
    for (int i = 0; i < 40; ++i) add_playlist("List " + std::to_string(100 + i), {ids[i % 3]});
    QPointer<PlaylistSelectorBox> picker = open();
    RVRadioList* rows = list(picker);
    tap_row(picker, 3);
    const Json chosen = rows->data()[3]["id"];
    // Remembers the spot on the screen, not the row. After the scroll another playlist lies at
    // that spot, and it must not look chosen, while row 3 stays chosen out of view.
    const QPoint where = rows->row_rect(3).center();
    rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
    process_events();
    const int in_view = rows->indexAt(where).row();
    ASSERT_NE(in_view, 3) << "the list scrolled";
    EXPECT_FALSE(rows->record_model()->selected(in_view));
    EXPECT_TRUE(rows->record_model()->selected(3));
    release(picker->ids().button_ok);
    ASSERT_FALSE(tab->playlist().empty());
    EXPECT_EQ(tab->playlist()[0]["id"], PlaylistQueries().get_by_id(chosen.get<qint64>()).song_order[0]);
    // One song rules out Gig, which has two.
    EXPECT_EQ(tab->playlist().size(), 1u);
}

TEST_F(PickerTest, LoadWithoutAChoiceAndCancelLoadNothing) {
    tab->load_playlist(gig);
    engine->take();
    // Load without a chosen row has to behave exactly as Cancel does: the picker fades and the tab
    // keeps its songs.
    for (bool ok : {true, false}) {
        QPointer<PlaylistSelectorBox> picker = open();
        release(ok ? picker->ids().button_ok : picker->ids().button_cancel);
        EXPECT_EQ(names(), (std::vector<std::string>{"Own", "Cover"})) << ok;
        // Not even stop() is recorded, whereas loading a list, even an empty one, does record it.
        EXPECT_TRUE(engine->take().empty()) << ok;
        // Half of the fade time leaves the opacity near 0.5 and the picker still present, so
        // closing is gradual and not a jump at the end.
        clock.advance(PlaylistSelectorBox::FADE_SECONDS / 2);
        EXPECT_NEAR(picker->opacity(), 0.5, 0.05) << ok;
        EXPECT_FALSE(picker->is_dismissed()) << ok;
        EXPECT_TRUE(faded(picker)) << ok;
        // Mended: the tab forgot the picker when it closed itself.
        EXPECT_EQ(tab->open_popup(), nullptr) << ok;
        // Runs when the picker has already closed itself, so it must cope with having nothing to
        // close.
        tab->_close_all_popups();
    }
}

// Mended: a touch on the picker's padding reached the play, lock and step buttons beneath.
TEST_F(PickerTest, TouchesOnThePickerNeverReachTheTabBeneath) {
    // Gig's two songs leave a step to take, so a touch that got through to the next button would
    // change the counter from "1/2".
    tab->load_playlist(gig);
    QPointer<PlaylistSelectorBox> picker = open();
    const int edge = 8;  // inside the panel's 12 dp padding, beyond the tab's 4 dp margin
    struct Spot {
        QWidget* beneath;
        bool right;
    };
    for (const Spot& s : {Spot{tab->ids().button_concert_play_pause, true}, Spot{tab->ids().button_concert_lock, false},
                          Spot{tab->ids().button_concert_previous, false}, Spot{tab->ids().button_concert_next, true}}) {
        QWidget* window = picker->window();
        // The button and the picker are compared through window coordinates. The point takes its
        // height from the button's centre and its x from the picker's edge: 8 from the left, or
        // width - 8 on the right.
        const QPoint centre = picker->mapFrom(window, s.beneath->mapTo(window, s.beneath->rect().center()));
        const QPoint at(s.right ? picker->width() - edge : edge, centre.y());
        // Without these two checks the test could pass for the wrong reason: the point must lie
        // over the button beneath and must not hit a button of the picker itself.
        ASSERT_TRUE(s.beneath->rect().contains(s.beneath->mapFrom(window, picker->mapTo(window, at))))
            << s.beneath->objectName().toStdString();
        ASSERT_EQ(qobject_cast<Button*>(picker->childAt(at)), nullptr) << "padding, not one of the picker's buttons";
        // The same point is tried both as a touch on the picker and as a mouse click given to the
        // window.
        tap(picker.data(), at);
        QTest::mouseClick(picker->window(), Qt::LeftButton, {}, picker->mapTo(picker->window(), at));
        process_events();
        // The picker has to outlive each touch, as the next round maps its point through it.
        ASSERT_TRUE(picker);
    }
    EXPECT_FALSE(tab->play());
    EXPECT_FALSE(tab->locked());
    EXPECT_EQ(counter(), "1/2");
    EXPECT_TRUE(picker->is_open());
    EXPECT_FALSE(picker->is_closing());
}

TEST_F(PickerTest, TextsInTheLanguageOfTheOpening) {
    Trans::switch_language("PL");
    QPointer<PlaylistSelectorBox> polish = open();
    // The language changes back before the texts are read, so Polish texts prove they were fixed
    // at the opening. Trans::switch_language leaves an open picker alone, whereas
    // app->_init_translations, used in the next test, relabels it.
    Trans::switch_language("EN");
    EXPECT_EQ(polish->ok_text(), "Wczytaj");
    EXPECT_EQ(polish->ids().button_cancel->text(), "Anuluj");
    EXPECT_EQ(polish->top_buttons()[3]->text(), "ulubione");
    polish->close(true);
    QPointer<PlaylistSelectorBox> english = open();
    EXPECT_EQ(english->ok_text(), "Load");
    EXPECT_EQ(english->top_buttons()[0]->text(), "all");
}

TEST_F(PickerTest, ButtonsFollowALanguageSwitch) {
    app->_init_translations("EN");
    QPointer<PlaylistSelectorBox> picker = open();
    ASSERT_NE(picker, nullptr);
    app->_init_translations("DE");
    EXPECT_EQ(picker->ok_text(), "Laden");
    EXPECT_EQ(picker->cancel_text(), "Abbrechen");
    EXPECT_EQ(picker->top_buttons()[0]->text(), "alle");
    EXPECT_EQ(picker->top_buttons()[3]->text(), "Favoriten");
    app->_init_translations("EN");
    // Switching back shows that the texts are looked up anew on every switch and not only on the
    // first.
    EXPECT_EQ(picker->ok_text(), "Load");
    EXPECT_EQ(picker->top_buttons()[3]->text(), "favorites");
}

TEST_F(PickerTest, AnEmptyLibraryGivesEmptyListsAllTheSame) {
    for (qint64 id : ids) SongQueries().remove_song_by_id(id);
    for (const Playlist& p : {gig, rehearsal}) PlaylistQueries().remove_playlist_by_id(p.id);
    // The id belongs to a song already removed, so the load finds nothing and the tab starts from
    // an empty list.
    tab->load_dynamic_playlist({ids[0]});
    ASSERT_EQ(tab->playlist().size(), 0u);
    PlaylistSelectorBox* picker = open();
    EXPECT_TRUE(list(picker)->data().empty());
    // The built-in buttons do not depend on there being songs; all four stay and can be pressed.
    ASSERT_EQ(picker->top_buttons().size(), 4u);
    engine->take();
    release(picker->top_buttons()[0]);
    EXPECT_EQ(counter(), "0/0");
    EXPECT_EQ(engine->take(), Calls{"stop()"}) << "the empty list is loaded as any other";
}

// The hub's tab changes reach the concert tab by its capabilities, as the metronome tab.
class HubConcertTest : public ConcertTest {
protected:
    void SetUp() override {
        ConcertTest::SetUp();
        // The base fixture's own tab is dropped first, leaving the hub's concert tab as the one
        // under test.
        tab.reset();
        hub = new HubScreen("hub", {{QString(QChar(0xF04B)), "Metronome", [] { return new QWidget(); }},
                                    {QString(QChar(0xF008)), "Concert", [] { return new ConcertTabbedPanelItem(); }},
                                    {QString(QChar(0xF085)), "Settings", [] { return new QWidget(); }}});
        hub->resize(800, 360);
        hub->show();
        concert = dynamic_cast<ConcertTabbedPanelItem*>(hub->tab_items()[1]);
        ASSERT_NE(concert, nullptr);
        hub->switch_to(1);
        ASSERT_EQ(app->current_tab(), concert);
        const auto song_ids = add_songs({{.name = "One", .tempo_normal = 100}, {.name = "Two", .tempo_normal = 150}});
        concert->load_dynamic_playlist(song_ids);
        // Steps to "Two" at 150, so that a return to the tab can be told from a reset to the first
        // song. The calls made on the way are then discarded.
        concert->button_plus();
        engine->take();
    }
    void TearDown() override {
        // The hub and its tabs go before the base fixture is taken down, the reverse of the order
        // in SetUp.
        delete hub;
        ConcertTest::TearDown();
    }
    HubScreen* hub = nullptr;
    ConcertTabbedPanelItem* concert = nullptr;
};

TEST_F(HubConcertTest, LeavingStopsTheClickAndRemovesThePickerAtOnce) {
    // The tab is left once with the picker fully open and once with its fade already running,
    // towards a different neighbour each time. In both cases the picker must be gone with no time
    // passed on the clock.
    for (bool fading : {false, true}) {
        concert->play_pause();
        concert->open_playlist_popup();
        QPointer<PlaylistSelectorBox> picker = concert->open_popup();
        ASSERT_TRUE(picker);
        if (fading) picker->cancel();
        hub->switch_to(fading ? 2 : 0);
        EXPECT_TRUE(!picker || picker->is_dismissed()) << fading << ": no fade";
        EXPECT_EQ(concert->open_popup(), nullptr);
        EXPECT_FALSE(concert->play());
        // 150 is the normal tempo of "Two"; the pattern and division are the defaults for a song
        // stored without them. Leaving adds exactly one stop().
        EXPECT_EQ(engine->take(), (Calls{"start(150, [2, 1, 1, 1], 4)", "stop()"})) << fading;
        clock.advance(1);  // the fade's later end removes nothing more
        hub->switch_to(1);
        EXPECT_EQ(name(concert), "Two") << "back on the same song";
        EXPECT_FALSE(concert->play());
        // Coming back must also point the shared visual clicker at this tab's own flashing point.
        EXPECT_EQ(app->visual_clicker()->flashing_container(), static_cast<QWidget*>(concert->ids().layout_concert_flashing_point));
        EXPECT_EQ(engine->take(), Calls{"stop()"}) << "every change of tab stops every tab";
    }
}
