// The song editor and the quick edit on a real database file, driven by touches and typing.
#include <gmock/gmock.h>

#include <QPointer>

#include "appcode/forms/popups/songs.h"
#include "forms/popups/library_fixture.h"

namespace rvx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Checks what a save, a delete or an Escape in the song popups leaves in the database, on the
// screen and with the opener. A test stores songs directly, opens a popup through the opener,
// works its fields and buttons, then compares the song table with the expected rows. The opener is
// shared state: it counts list reloads and collects the values the quick edit hands back, so tests
// that loop over cases reset what they count. The quick edit tests reuse the same helpers through
// a derived fixture. Popups are held in QPointer because a successful save or delete may destroy
// them.
class SongFormTest : public LibraryTest {
protected:
    // The base set-up has to run first, because the opener is built on the root widget that comes
    // from it.
    void SetUp() override {
        LibraryTest::SetUp();
        opener = new EditorOpener(root.get());
    }
    // Without an id the form opens for a new song. The opener listens before any button is
    // pressed, so a reload caused by the first save is already counted.
    PopupSongForm* open_editor(std::optional<qint64> id = std::nullopt) {
        auto* popup = open_record_editor<PopupSongForm>(opener, songs, id, "Edit song", "Add song");
        opener->listen(popup);
        return popup;
    }
    // Starts from the values of song_data and lets extra replace them key by key, so a null in
    // extra reaches the store as null instead of falling back to the default. The returned id is
    // read straight from the optional, so the helper is only for songs that the store accepts.
    qint64 add_song(const std::string& name, Json extra = Json::object()) {
        Json data = song_data(name);
        for (const auto& [k, v] : extra.items()) data[k] = v;
        return *songs.create_song(data).id;
    }
    void fill(PopupSongForm* popup, const QString& name, const QString& normal, const QString& concert) {
        type(popup->name_input(), name);
        type(popup->tempo_normal_input(), normal);
        type(popup->tempo_concert_input(), concert);
    }
    static void save(PopupSongForm* popup) { press(popup->action_row()->save_button()); }
    // A missing box becomes the text "no box", so the comparison fails with a readable message
    // instead of reading through a null pointer.
    static QString box_text(ErrorsBox* box) { return box ? box->message() : QString("no box"); }
    EditorOpener* opener = nullptr;
};

TEST_F(SongFormTest, ANewSongStartsEmptyAndSavingItUnchangedNamesTheRequiredFields) {
    QPointer<PopupSongForm> popup = open_editor();
    EXPECT_EQ(popup->geometry(), root->rect());  // the whole window
    EXPECT_EQ(popup->name_input()->text(), "");
    EXPECT_EQ(popup->tempo_normal_input()->text(), "");
    EXPECT_EQ(popup->cover_input()->state(), "normal");
    EXPECT_EQ(popup->count_to_selector()->text(), "4");
    EXPECT_EQ(popup->division_selector()->text(), "4");
    // The pattern has one strength per beat: the first beat starts at 2 and the others at 1.
    // Count, division and pattern therefore have values from the start, which is why only the
    // three text fields are reported below.
    EXPECT_EQ(dot_strengths(popup->flashing_points()), (std::vector<int>{2, 1, 1, 1}));
    auto* row = dynamic_cast<ActionWithDeleteRow*>(popup->action_row());
    ASSERT_NE(row, nullptr);
    // The delete button is present for a new song too, but disabled, as there is no record yet to
    // delete.
    EXPECT_FALSE(row->delete_me_button()->isEnabled());
    save(popup);
    EXPECT_EQ(box_text(open_box<ErrorsBox>(popup)),
              "name - required\ntempo_normal - required\ntempo_concert - required\n");
    EXPECT_EQ(open_box<ErrorsBox>(popup)->text(), "Errors");
    EXPECT_EQ(songs.count(), 0);
    EXPECT_TRUE(popup->is_open());
}

TEST_F(SongFormTest, TempoBounds) {
    struct Case {
        const char* normal;
        const char* expected;  // the listing, "" when stored
    };
    // Both limits belong to the range: 30 and 300 are stored, 29 and 301 are refused. An empty
    // field is reported as required, not as an invalid value.
    const Case cases[] = {
        {"30", ""}, {"300", ""}, {"29", "tempo_normal - invalid_value\n"}, {"301", "tempo_normal - invalid_value\n"},
        {"", "tempo_normal - required\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        QPointer<PopupSongForm> popup = open_editor();
        // Each case gets its own name, "song 1", "song 2" and so on, so no save runs into the
        // question about overwriting a stored name.
        fill(popup, QString("song %1").arg(++n), c.normal, "120");
        save(popup);
        const bool refused = *c.expected != '\0';
        // The pointer is tested first because a stored song may already have taken its popup with
        // it; a popup that is gone counts as not open.
        EXPECT_EQ(popup && popup->is_open(), refused) << c.normal;
        if (!refused) continue;
        EXPECT_EQ(box_text(open_box<ErrorsBox>(popup)).toStdString(), c.expected) << c.normal;
        popup->dismiss();
        settle();
    }
    // Only 30 and 300 got through, so the three refused cases wrote nothing.
    EXPECT_EQ(songs.count(), 2);
}

TEST_F(SongFormTest, CountToResizesThePatternAndDotTapsStepTheStrength) {
    QPointer<PopupSongForm> popup = open_editor();
    choose(popup->count_to_selector(), "7");
    EXPECT_EQ(dot_strengths(popup->flashing_points()), (std::vector<int>{2, 1, 1, 1, 1, 1, 1}));
    choose(popup->count_to_selector(), "2");
    EXPECT_EQ(dot_strengths(popup->flashing_points()), (std::vector<int>{2, 1}));
    choose(popup->count_to_selector(), "2");  // the count shown: nothing changes
    EXPECT_EQ(popup->clicks_params(), (std::vector<int>{2, 1}));
    // Four taps on the dot of strength 1: 2, 3, 0 and 1 again; then one more.
    for (int expected : {2, 3, 0, 1, 2}) {
        // The dots are looked up again on each pass, so no pointer to a dot is kept across a tap
        // that changes the row.
        FlashingPointLabel* dot = FlashingPointLabel::row_dots(popup->flashing_points()).at(1);
        tap(dot, dot->rect().center());
        process_events();
        EXPECT_EQ(dot_strengths(popup->flashing_points()), (std::vector<int>{2, expected}));
    }
    // Growing the pattern keeps the strengths already set and fills up with 1: {2, 2} becomes 2, 2
    // and ten times 1, which is the click order expected in the stored song.
    choose(popup->count_to_selector(), "12");
    EXPECT_EQ(FlashingPointLabel::row_dots(popup->flashing_points()).size(), 12u);
    // The label and the stored number differ here: "8t" is saved as division 12.
    choose(popup->division_selector(), "8t");
    fill(popup, "dotted", "100", "110");
    save(popup);
    settle();
    const Song stored = *songs.get_song_by_name("dotted");
    EXPECT_EQ(stored.count_to, 12);
    EXPECT_EQ(stored.division, 12);
    EXPECT_EQ(stored.click_order, Json({2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(opener->reloads, 1);
}

TEST_F(SongFormTest, AStoredSongOpensWithItsValuesAndAPatternOfItsMetre) {
    struct Case {
        Json stored;
        const char* count;
        const char* division;
        std::vector<int> dots;
    };
    // The count decides the length of the pattern. With count 3, the stored {3, 0, 2, 2, 1} is cut
    // to {3, 0, 2}; with count 5, the stored {3} is filled up to {3, 1, 1, 1, 1}. Null count and
    // division with an empty pattern open like a new song: 4, 4 and {2, 1, 1, 1}. A strength of 0
    // is a stored value like the others and is kept.
    const Case cases[] = {
        {Json{{"count_to", 3}, {"division", 8}, {"click_order", {3, 0, 2}}}, "3", "8", {3, 0, 2}},
        {Json{{"count_to", 3}, {"click_order", {3, 0, 2, 2, 1}}}, "3", "4", {3, 0, 2}},   // metre and pattern disagree
        {Json{{"count_to", 5}, {"click_order", {3}}}, "5", "4", {3, 1, 1, 1, 1}},
        {Json{{"count_to", nullptr}, {"division", nullptr}, {"click_order", Json::array()}}, "4", "4", {2, 1, 1, 1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const qint64 id = add_song("stored " + std::to_string(++n), c.stored);
        QPointer<PopupSongForm> popup = open_editor(id);
        EXPECT_EQ(popup->name_input()->text().toStdString(), "stored " + std::to_string(n));
        EXPECT_EQ(popup->tempo_normal_input()->text(), "120");
        EXPECT_EQ(popup->tempo_concert_input()->text(), "125");
        EXPECT_EQ(popup->count_to_selector()->text(), c.count) << c.stored.dump();
        EXPECT_EQ(popup->division_selector()->text(), c.division) << c.stored.dump();
        EXPECT_EQ(dot_strengths(popup->flashing_points()), c.dots) << c.stored.dump();
        EXPECT_TRUE(static_cast<ActionWithDeleteRow*>(popup->action_row())->delete_me_button()->isEnabled());
        popup->dismiss();
        settle();
    }
}

// The save decision, through the form: which record ends up holding the values.
TEST_F(SongFormTest, SaveDecisionTable) {
    struct Case {
        const char* what;
        const char* edited;   // the song the editor is opened for, nullptr: a new song
        const char* entered;  // the name typed
        int answer;           // to "Overwrite?": 0 none asked, 1 OK, -1 Cancel
        std::vector<std::string> names_after;  // every song after, in name order
        const char* holder;   // the song holding tempo 77 after, nullptr: none
    };
    // Names are compared letter for letter, so "alpha" is free while "Alpha" is stored. A stored
    // name always asks, even when it is the edited song's own. After OK the values go to the song
    // that already has the typed name: editing Alpha and typing "Bravo" changes Bravo and leaves
    // Alpha in place, so no song disappears. A free name renames the edited song or adds a new
    // one.
    const Case cases[] = {
        {"new under a free name", nullptr, "Delta", 0, {"Alpha", "Bravo", "Delta"}, "Delta"},
        {"new under a name in other letters", nullptr, "alpha", 0, {"Alpha", "alpha", "Bravo"}, "alpha"},
        {"new under a stored name, OK", nullptr, "Bravo", 1, {"Alpha", "Bravo"}, "Bravo"},
        {"new under a stored name, Cancel", nullptr, "Bravo", -1, {"Alpha", "Bravo"}, nullptr},
        {"renamed to a free name", "Alpha", "Charlie", 0, {"Bravo", "Charlie"}, "Charlie"},
        {"its own name, OK", "Alpha", "Alpha", 1, {"Alpha", "Bravo"}, "Alpha"},
        {"its own name, Cancel", "Alpha", "Alpha", -1, {"Alpha", "Bravo"}, nullptr},
        {"another song's name, OK", "Alpha", "Bravo", 1, {"Alpha", "Bravo"}, "Bravo"},
    };
    for (const Case& c : cases) {
        // Each case starts from exactly Alpha and Bravo, with the reload count at zero, because
        // the database and the opener last for the whole test.
        sql("DELETE FROM song");
        add_song("Alpha");
        add_song("Bravo");
        opener->reloads = 0;
        QPointer<PopupSongForm> popup = open_editor(c.edited ? songs.get_song_by_name(c.edited)->id : std::nullopt);
        QPointer<PopupSongForm> guard(popup);
        // Tempo 77 marks the record that took the typed values; the songs added above do not have
        // it.
        fill(popup, c.entered, "77", "78");
        save(popup);
        ConfirmBox* confirm = open_box<ConfirmBox>(popup);
        EXPECT_EQ(confirm != nullptr, c.answer != 0) << c.what;
        if (confirm) {
            EXPECT_EQ(confirm->text(), "Overwrite?");
            press(c.answer > 0 ? confirm->ok_button() : confirm->cancel_button());
        }
        settle();
        std::vector<std::string> names;
        for (const Json& row : songs.get_all_songs()) names.push_back(row.at("name"));
        EXPECT_EQ(names, c.names_after) << c.what;
        // The holders are collected in a list, so a save that wrote to two songs would fail as
        // well as one that wrote to the wrong song.
        std::vector<std::string> holders;
        for (const Json& row : songs.get_all_songs())
            if (row.at("tempo_normal") == 77) holders.push_back(row.at("name"));
        EXPECT_EQ(holders, c.holder ? std::vector<std::string>{c.holder} : std::vector<std::string>{}) << c.what;
        const bool stored = c.holder != nullptr;
        // The popup closes exactly when something was stored. It counts as closed whether it is
        // already destroyed or only dismissed.
        EXPECT_EQ(guard.isNull() || guard->is_dismissed(), stored) << c.what;
        EXPECT_EQ(opener->reloads, stored ? 1 : 0) << c.what;
        // Only the Cancel cases get here: the form is still open and has to be dismissed by hand
        // before the next case opens its own.
        if (guard && !guard->is_dismissed()) {
            EXPECT_EQ(guard->name_input()->text(), c.entered) << c.what << ": the typed name stays";
            guard->dismiss();
            settle();
        }
    }
}

TEST_F(SongFormTest, DeleteIsRefusedWhilePlaylistsHoldTheSong) {
    const qint64 id = add_song("used");
    playlists.create_playlist(Json{{"name", "Gig"}, {"song_order", {id}}});
    // Tour holds the song twice but is to be listed once; Other, which holds only id 5, is not to
    // be listed.
    playlists.create_playlist(Json{{"name", "Tour"}, {"song_order", {5, id, id}}});
    playlists.create_playlist(Json{{"name", "Other"}, {"song_order", {5}}});
    QPointer<PopupSongForm> popup = open_editor(id);
    auto* row = static_cast<ActionWithDeleteRow*>(popup->action_row());
    press(row->delete_me_button());
    ConfirmBox* confirm = open_box<ConfirmBox>(popup);
    ASSERT_NE(confirm, nullptr);
    press(confirm->cancel_button());  // Cancel deletes nothing
    settle();
    EXPECT_EQ(songs.count(), 1);
    press(row->delete_me_button());
    press(open_box<ConfirmBox>(popup)->ok_button());
    settle();
    EXPECT_EQ(box_text(open_box<ErrorsBox>(popup)), "song is used in:\nGig\nTour\n");
    EXPECT_EQ(songs.count(), 1);
    EXPECT_TRUE(popup->is_open());
    EXPECT_EQ(opener->reloads, 0);

    // The popup stays open while the playlists go, so the second attempt succeeds only if their
    // use of the song is looked up at the time of the delete, not when the editor was opened.
    sql("DELETE FROM playlist");
    press(open_box<ErrorsBox>(popup)->ok_button());
    settle();
    QPointer<PopupSongForm> guard(popup);
    press(row->delete_me_button());
    press(open_box<ConfirmBox>(popup)->ok_button());
    settle();
    EXPECT_EQ(songs.count(), 0);
    EXPECT_TRUE(guard.isNull() || guard->is_dismissed());
    EXPECT_EQ(opener->reloads, 1);
}

// A write the database refuses, or one that fails, is reported in the popup, which keeps what was
// typed; the opener's list is not read again.
TEST_F(SongFormTest, AFailedSaveKeepsThePopupOpenWithTheTypedValues) {
    const qint64 intro = add_song("Intro");
    const qint64 outro = add_song("Outro");
    // An older file whose names are unique whatever their letters: "INTRO" is no stored name here,
    // but the database refuses it.
    sql("CREATE UNIQUE INDEX song_name_nocase ON song (name COLLATE NOCASE)");
    struct Case {
        const char* what;
        std::optional<qint64> edited;
        std::function<void()> meanwhile;
        const char* listing;
    };
    // The order matters: the last case removes Outro, which the first one still needs as a stored
    // song. Its listing also shows that a missing record is reported as such, although the typed
    // name would clash with the index too.
    const Case cases[] = {
        {"a refused rename", outro, {}, "Cannot add song - The database refused it, nothing was stored\n"},
        {"a refused new song", std::nullopt, {}, "Cannot add song - The database refused it, nothing was stored\n"},
        {"the song was deleted meanwhile", outro, [&] { songs.remove(outro); }, "Cannot add song - The song no longer exists\n"},
    };
    for (const Case& c : cases) {
        QPointer<PopupSongForm> popup = open_editor(c.edited);
        fill(popup, "INTRO", "66", "67");
        // Runs after the editor has loaded the song, so the record disappears under an open form.
        if (c.meanwhile) c.meanwhile();
        StdoutCapture out;
        save(popup);
        settle();
        EXPECT_THAT(out.text(), HasSubstr("Failed Cannot add song\n")) << c.what;
        EXPECT_EQ(box_text(open_box<ErrorsBox>(popup)), c.listing) << c.what;
        EXPECT_TRUE(popup->is_open()) << c.what;
        EXPECT_EQ(popup->name_input()->text(), "INTRO") << c.what;
        EXPECT_EQ(popup->tempo_normal_input()->text(), "66") << c.what;
        EXPECT_EQ(opener->reloads, 0) << c.what;
        popup->dismiss();
        settle();
    }
    // Intro keeps tempo 120 instead of the typed 66, and it is the only song left once Outro has
    // been removed.
    EXPECT_EQ(songs.get_by_id(intro).tempo_normal, 120);
    EXPECT_EQ(songs.count(), 1);
}

TEST_F(SongFormTest, DeletingASongGoneMeanwhileIsReported) {
    const qint64 id = add_song("gone");
    QPointer<PopupSongForm> popup = open_editor(id);
    // The song goes after the editor has read it. The question is still asked, and the failure
    // shows only once OK is pressed.
    songs.remove(id);
    press(static_cast<ActionWithDeleteRow*>(popup->action_row())->delete_me_button());
    press(open_box<ConfirmBox>(popup)->ok_button());
    settle();
    EXPECT_EQ(box_text(open_box<ErrorsBox>(popup)), "Cannot delete song - The song no longer exists\n");
    EXPECT_TRUE(popup->is_open());
}

TEST_F(SongFormTest, EscapeClosesWithoutStoring) {
    const qint64 id = add_song("kept");
    QPointer<PopupSongForm> popup = open_editor(id);
    QPointer<PopupSongForm> guard(popup);
    type(popup->name_input(), "changed");
    // The key goes to the text input being edited, so Escape has to close the popup from there as
    // well.
    QTest::keyClick(popup->name_input(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(guard.isNull() || guard->is_dismissed());
    EXPECT_EQ(songs.get_by_id(id).name, "kept");
    EXPECT_EQ(opener->reloads, 0);
}

// --- the quick edit ---

class QuickEditTest : public SongFormTest {
protected:
    // Returns null when the form does not open, and then there is nothing to listen to; callers
    // that expect a popup have to allow for that.
    PopupSongQuickEditForm* open_quick(qint64 id) {
        auto* popup = PopupSongQuickEditForm::open_for(opener, id);
        if (popup) opener->listen(popup);
        settle();
        return popup;
    }
};

TEST_F(QuickEditTest, OffersCloseAndSaveOnly) {
    const qint64 id = add_song("on show");
    QPointer<PopupSongQuickEditForm> popup = open_quick(id);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), "adjust");
    EXPECT_EQ(dynamic_cast<ActionWithDeleteRow*>(popup->action_row()), nullptr);
    // Searches the whole popup, so a delete row placed somewhere other than the action row would
    // be found too.
    EXPECT_TRUE(popup->findChildren<ActionWithDeleteRow*>().empty());
    EXPECT_EQ(popup->name_input()->text(), "on show");
}

TEST_F(QuickEditTest, TellsTheStoredSongsIdAndTheSavedValues) {
    struct Case {
        const char* what;
        const char* entered;
        int answer;  // to "Overwrite?": 0 none asked, 1 OK, -1 Cancel
        const char* stored_in;  // nullptr: nothing handed back
    };
    // The id handed back belongs to the song that took the values, not necessarily the one opened:
    // typing "other" while "on show" is open, then OK, gives the id of "other".
    const Case cases[] = {
        {"its own name asks first", "on show", 1, "on show"},
        {"Cancel hands nothing back", "on show", -1, nullptr},
        {"a free name renames it", "renamed", 0, "renamed"},
        {"another song's name: that song takes the values", "other", 1, "other"},
    };
    for (const Case& c : cases) {
        sql("DELETE FROM song");
        const qint64 on_show = add_song("on show");
        add_song("other");
        opener->saved.clear();
        QPointer<PopupSongQuickEditForm> popup = open_quick(on_show);
        type(popup->name_input(), c.entered);
        type(popup->tempo_concert_input(), "144");
        choose(popup->count_to_selector(), "6");
        save(popup);
        if (ConfirmBox* confirm = open_box<ConfirmBox>(popup)) {
            EXPECT_NE(c.answer, 0) << c.what;
            press(c.answer > 0 ? confirm->ok_button() : confirm->cancel_button());
        } else {
            EXPECT_EQ(c.answer, 0) << c.what;
        }
        settle();
        if (!c.stored_in) {
            EXPECT_TRUE(opener->saved.empty()) << c.what;
            EXPECT_TRUE(popup->is_open()) << c.what;
            popup->dismiss();
            settle();
            continue;
        }
        // Stops the test here if nothing or more than one result was handed back, since the first
        // entry is read next.
        ASSERT_EQ(opener->saved.size(), 1u) << c.what;
        const auto& [id, values] = opener->saved[0];
        EXPECT_EQ(id, *songs.get_song_by_name(c.stored_in)->id) << c.what;
        EXPECT_EQ(values.at("name"), c.entered);
        EXPECT_EQ(values.at("tempo_concert"), 144);
        EXPECT_EQ(values.at("count_to"), 6);
        EXPECT_EQ(values.at("click_order"), Json({2, 1, 1, 1, 1, 1}));
        // The id travels beside the values, not inside them.
        EXPECT_FALSE(values.contains("id"));
        EXPECT_EQ(songs.get_by_id(id).tempo_concert, 144) << c.what;
        if (std::string(c.stored_in) == "other") {
            EXPECT_EQ(songs.get_by_id(on_show).tempo_concert, 125) << "the song on show stays as it was";
        }
    }
}

// With no song under the id, the caller gets null, exactly one error is shown and no form is left
// under the root widget.
TEST_F(QuickEditTest, ASongNoLongerStoredOpensNothingAndSaysSo) {
    EXPECT_EQ(open_quick(4242), nullptr);
    EXPECT_THAT(shown_errors, ElementsAre("The song no longer exists"));
    EXPECT_EQ(open_box<PopupSongQuickEditForm>(root.get()), nullptr);
}

}  // namespace
}  // namespace rvx::test
