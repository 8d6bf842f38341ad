// The playlist editor on a real database file: songs in play order (repeats kept), the song
// chooser, pick-and-swap, removal, saving and deleting, driven by touches.
#include <gmock/gmock.h>

#include <QPointer>

#include "appcode/forms/popups/playlists.h"
#include "forms/popups/library_fixture.h"

namespace rvx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Touches drive the playlist editor popup, and its widgets and the stored record are then read
// back. A test opens an editor for a new playlist or a stored id, fills it through the chooser or
// the row buttons, saves, answers the confirm box if one appears, and calls settle() before it
// looks at the database. The fixture shares six stored songs, whose ids stand in the same order as
// their names, and an opener whose reloads counter shows whether a save or delete went through.
class PlaylistFormTest : public LibraryTest {
protected:
    // The base goes first because root and songs come from it. The names begin with a to f, so
    // creation order and alphabetical order agree and ids[n] is the song in chooser row n.
    void SetUp() override {
        LibraryTest::SetUp();
        opener = new EditorOpener(root.get());
        for (const char* name : {"a one", "b two", "c three", "d four", "e five", "f six"})
            ids.push_back(*songs.create_song(song_data(name)).id);
    }
    // Without an id the editor works on a new playlist, with one on the stored record. The popup
    // is given to opener->listen() before a test can touch it, as several tests read
    // opener->reloads afterwards.
    PopupPlaylistForm* open_editor(std::optional<qint64> id = std::nullopt) {
        auto* popup = open_record_editor<PopupPlaylistForm>(opener, playlists, id, "Edit playlist", "Add playlist");
        opener->listen(popup);
        return popup;
    }
    // Reads the rows in list order, so a song added twice is returned twice.
    static std::vector<std::string> shown(PopupPlaylistForm* popup) {
        std::vector<std::string> out;
        for (const Json& row : popup->rv()->data()) out.push_back(row.at("name"));
        return out;
    }
    static std::vector<qint64> stored_order(const Playlist& p) { return p.song_ids(); }
    // The chooser opened by the add button; rows tapped in order, then Add.
    void add_through_chooser(PopupPlaylistForm* popup, std::vector<int> rows) {
        press(popup->add_song_button());
        auto* chooser = open_box<SongsSelectorBox>(popup);
        // A failed ASSERT here returns only from this helper; the calling test carries on and
        // fails at its own checks.
        ASSERT_NE(chooser, nullptr);
        RVSelectableList* list = chooser->song_selector_box_list();
        for (int row : rows) {
            // The tap goes to viewport coordinates, so the row is brought into view before its
            // rectangle is read.
            list->scrollTo(list->record_model()->index(row));
            tap(list->viewport(), list->row_rect(row).center());
        }
        // Also pressed when no row was tapped: the chooser then closes and the playlist stays as
        // it was.
        press(chooser->ok_button());
        settle();
    }
    // The button toggles, so it is pressed only while the mode is off; a blind press would switch
    // an active mode off. The list needs a song, because the toggle is disabled while it is empty.
    void edit_mode_on(PopupPlaylistForm* popup) {
        if (!popup->edit_mode()) press(popup->toggle_edit_button());
    }
    // The row is the position shown at this moment, after earlier swaps and removals. Nothing
    // scrolls here, so the row has to be in view.
    void tap_swap(PopupPlaylistForm* popup, int row) { tap(popup->rv()->viewport(), popup->rv()->swap_button_rect(row).center()); }
    void tap_remove(PopupPlaylistForm* popup, int row) {
        tap(popup->rv()->viewport(), popup->rv()->remove_button_rect(row).center());
    }
    // Only presses the button. The caller answers the "Overwrite?" question where one is due and
    // settles before reading the stored result.
    static void save(PopupPlaylistForm* popup) { press(popup->action_row()->save_button()); }
    EditorOpener* opener = nullptr;
    std::vector<qint64> ids;  // a one .. f six
};

TEST_F(PlaylistFormTest, ANewEditorStartsEmpty) {
    QPointer<PopupPlaylistForm> popup = open_editor();
    EXPECT_EQ(popup->name_input()->text(), "");
    EXPECT_TRUE(popup->song_list().empty());
    EXPECT_FALSE(popup->action_row()->delete_me_button()->isEnabled());
    EXPECT_FALSE(popup->toggle_edit_button()->isEnabled());
    EXPECT_EQ(popup->toggle_edit_button()->color(), QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_FALSE(popup->edit_mode());
    // With no name entered the save ends in the errors box: no record is created and the popup
    // stays open for a correction.
    save(popup);
    EXPECT_EQ(open_box<ErrorsBox>(popup)->message(), "name - required\n");
    EXPECT_EQ(playlists.count(), 0);
    EXPECT_TRUE(popup->is_open());
}

TEST_F(PlaylistFormTest, ChosenSongsAreAppendedInTheOrderOfSelection) {
    QPointer<PopupPlaylistForm> popup = open_editor();
    add_through_chooser(popup, {2, 0});  // c three, then a one
    EXPECT_THAT(shown(popup), ElementsAre("c three", "a one"));
    EXPECT_TRUE(popup->toggle_edit_button()->isEnabled());
    add_through_chooser(popup, {});
    EXPECT_THAT(shown(popup), ElementsAre("c three", "a one"));
    add_through_chooser(popup, {2});  // a song already there comes again
    EXPECT_THAT(shown(popup), ElementsAre("c three", "a one", "c three"));
    // Cancel adds nothing.
    press(popup->add_song_button());
    auto* chooser = open_box<SongsSelectorBox>(popup);
    // A row is selected before Cancel, so the test shows that a real selection is dropped and not
    // merely that an empty one adds nothing.
    tap(chooser->song_selector_box_list()->viewport(), chooser->song_selector_box_list()->row_rect(1).center());
    press(chooser->cancel_button());
    settle();
    EXPECT_EQ(shown(popup).size(), 3u);
}

TEST_F(PlaylistFormTest, TheChooserOffersNoFavourites) {
    Json fav{{"name", "120\n[2]"}, {"tempo_normal", 120}, {"tempo_concert", 120}, {"count_to", 1}, {"click_order", {2}}};
    // The favourite goes in through the same songs store as the six ordinary songs, so the chooser
    // has to leave it out by itself.
    songs.create_favorites(fav);
    QPointer<PopupPlaylistForm> popup = open_editor();
    press(popup->add_song_button());
    auto* chooser = open_box<SongsSelectorBox>(popup);
    std::vector<std::string> offered;
    for (const Json& row : chooser->song_selector_box_list()->data()) offered.push_back(row.at("name"));
    EXPECT_THAT(offered, ElementsAre("a one", "b two", "c three", "d four", "e five", "f six"));
}

// A song added twice stays twice: shown, stored, shown again at the next opening and stored again.
TEST_F(PlaylistFormTest, RepeatsSurviveReopeningAndSaving) {
    QPointer<PopupPlaylistForm> popup = open_editor();
    type(popup->name_input(), "Set");
    add_through_chooser(popup, {1, 0});
    // The repeat needs a second round of the chooser, since a second tap on the same row in one
    // round would unselect it.
    add_through_chooser(popup, {1});
    save(popup);
    settle();
    const qint64 id = *playlists.get_playlist_by_name("Set")->id;
    EXPECT_THAT(stored_order(playlists.get_by_id(id)), ElementsAre(ids[1], ids[0], ids[1]));
    EXPECT_EQ(opener->reloads, 1);
    popup = open_editor(id);
    EXPECT_THAT(shown(popup), ElementsAre("b two", "a one", "b two"));
    save(popup);
    press(open_box<ConfirmBox>(popup)->ok_button());  // its own name: "Overwrite?"
    settle();
    EXPECT_THAT(stored_order(playlists.get_by_id(id)), ElementsAre(ids[1], ids[0], ids[1]));
    // The summary counts entries, not distinct songs: b two, a one, b two gives 3.
    EXPECT_EQ(PlaylistQueries().get_all_playlists()[0].at("details"), "Songs: 3");
}

TEST_F(PlaylistFormTest, SongsGoneFromTheLibraryAreDroppedAtTheNextSave) {
    // No stored song has the id 999. The editor shows only the two songs it can find, while the
    // record keeps all three ids until a save rewrites it from the rows.
    const qint64 id = *playlists.create_playlist(Json{{"name", "Old"}, {"song_order", {ids[2], 999, ids[0]}}}).id;
    QPointer<PopupPlaylistForm> popup = open_editor(id);
    EXPECT_THAT(shown(popup), ElementsAre("c three", "a one"));
    QPointer<PopupPlaylistForm> guard(popup);
    press(popup->action_row()->close_button());  // Close keeps it as stored
    settle();
    // A closed popup may already be deleted, which nulls the QPointer. Either state counts as
    // closed, and the null check has to come first.
    EXPECT_TRUE(guard.isNull() || guard->is_dismissed());
    EXPECT_THAT(stored_order(playlists.get_by_id(id)), ElementsAre(ids[2], 999, ids[0]));
    popup = open_editor(id);
    save(popup);
    press(open_box<ConfirmBox>(popup)->ok_button());
    settle();
    EXPECT_THAT(stored_order(playlists.get_by_id(id)), ElementsAre(ids[2], ids[0]));
}

TEST_F(PlaylistFormTest, PickAndSwapThroughTheRowButtons) {
    struct Tap {
        char button;  // 's' swap, 'r' remove, 'e' edit-mode toggle
        // Ignored for 'e', which has no row.
        int row;
    };
    struct Case {
        const char* what;
        std::vector<Tap> taps;
        std::vector<std::string> after;
        std::optional<int> picked;  // the tinted row at the end
    };
    // In the removal case the pick of row 1 ends when row 4 goes, so the tap on row 0 is a fresh
    // pick and not a swap of 1 and 0. In the toggle case the pick of row 3 outlives both presses,
    // so the tap on row 0 exchanges d four and a one.
    const Case cases[] = {
        {"pick row 2 and tap it again", {{'s', 2}, {'s', 2}}, {"a one", "b two", "c three", "d four", "e five", "f six"}, {}},
        {"pick row 2 and tap row 5", {{'s', 2}, {'s', 5}}, {"a one", "b two", "f six", "d four", "e five", "c three"}, {}},
        {"a removal ends the pick", {{'s', 1}, {'r', 4}, {'s', 0}}, {"a one", "b two", "c three", "d four", "f six"}, 0},
        {"edit mode off and on keeps the pick", {{'s', 3}, {'e', 0}, {'e', 0}, {'s', 0}},
         {"d four", "b two", "c three", "a one", "e five", "f six"}, {}},
        {"outside edit mode the buttons do nothing", {{'e', 0}, {'s', 1}, {'r', 1}},
         {"a one", "b two", "c three", "d four", "e five", "f six"}, {}},
    };
    // One record serves all the cases because none of them saves; each new editor starts again
    // from a one to f six.
    const qint64 id =
        *playlists.create_playlist(Json{{"name", "Order"}, {"song_order", {ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]}}}).id;
    for (const Case& c : cases) {
        QPointer<PopupPlaylistForm> popup = open_editor(id);
        edit_mode_on(popup);
        for (const Tap& t : c.taps) {
            if (t.button == 's') tap_swap(popup, t.row);
            else if (t.button == 'r') tap_remove(popup, t.row);
            else press(popup->toggle_edit_button());
        }
        EXPECT_EQ(shown(popup), c.after) << c.what;
        EXPECT_EQ(popup->element_to_swap(), c.picked) << c.what;
        // An empty optional equals no row number, so when nothing is picked the loop expects every
        // row to be untinted.
        for (int row = 0; row < static_cast<int>(c.after.size()); ++row)
            EXPECT_EQ(popup->rv()->row_selected(row), c.picked == row) << c.what << " row " << row;
        // The order saved is the order shown.
        std::vector<std::string> order;
        for (qint64 song : popup->get_song_order_for_save()) order.push_back(songs.get_by_id(song).name.toStdString());
        EXPECT_EQ(order, c.after) << c.what;
        // Dismissing without a save leaves the stored order untouched for the next case.
        popup->dismiss();
        settle();
    }
}

TEST_F(PlaylistFormTest, EditModeTogglePaintsRedAndIsDisabledForAnEmptyList) {
    const qint64 id = *playlists.create_playlist(Json{{"name", "One"}, {"song_order", {ids[0]}}}).id;
    QPointer<PopupPlaylistForm> popup = open_editor(id);
    EXPECT_TRUE(popup->rv()->buttons_disabled());
    press(popup->toggle_edit_button());
    EXPECT_TRUE(popup->edit_mode());
    EXPECT_EQ(popup->toggle_edit_button()->color(), QColor::fromRgbF(1, 0, 0, 1));
    EXPECT_FALSE(popup->rv()->buttons_disabled());
    // Taking out the last song disables the toggle but does not switch the mode off: the two are
    // separate states.
    tap_remove(popup, 0);
    EXPECT_TRUE(popup->song_list().empty());
    EXPECT_FALSE(popup->toggle_edit_button()->isEnabled());
    EXPECT_TRUE(popup->edit_mode()) << "edit mode itself stays";
}

TEST_F(PlaylistFormTest, OverwriteAndRename) {
    struct Case {
        const char* what;
        const char* edited;   // nullptr: a new playlist
        const char* entered;
        bool ok;  // the answer to "Overwrite?", when asked
        std::vector<std::string> names_after;
        // Null means that nothing was saved; the loop then also expects no reload and a popup that
        // is still open.
        const char* holder;  // the playlist holding [f six] after
    };
    // The names are listed alphabetically, not by age: Alpha renamed to Delta comes after Beta.
    // When Alpha is saved under Beta's name, Beta's record takes the new songs and Alpha stays, so
    // both names remain.
    const Case cases[] = {
        {"new, free name", nullptr, "Gamma", true, {"Alpha", "Beta", "Gamma"}, "Gamma"},
        {"new, stored name, OK", nullptr, "Beta", true, {"Alpha", "Beta"}, "Beta"},
        {"new, stored name, Cancel", nullptr, "Beta", false, {"Alpha", "Beta"}, nullptr},
        {"renamed to a free name", "Alpha", "Delta", true, {"Beta", "Delta"}, "Delta"},
        {"A to B's name, OK", "Alpha", "Beta", true, {"Alpha", "Beta"}, "Beta"},
        {"letters differ", "Alpha", "ALPHA", true, {"ALPHA", "Beta"}, "ALPHA"},
    };
    for (const Case& c : cases) {
        // Every case starts from the same two playlists, and the reload counter is reset because
        // the opener is shared between cases.
        sql("DELETE FROM playlist");
        const qint64 alpha = *playlists.create_playlist(Json{{"name", "Alpha"}, {"song_order", {ids[0]}}}).id;
        playlists.create_playlist(Json{{"name", "Beta"}, {"song_order", {ids[1]}}});
        opener->reloads = 0;
        QPointer<PopupPlaylistForm> popup = open_editor(c.edited ? std::optional<qint64>(alpha) : std::nullopt);
        type(popup->name_input(), c.entered);
        // For Alpha this enables the remove buttons, and the loop takes out a one. A new playlist
        // has no rows, so there is nothing to remove.
        edit_mode_on(popup);
        while (!popup->song_list().empty()) tap_remove(popup, 0);
        // Row 5 is f six, which neither starting playlist contains, so it marks the record that
        // the save wrote to.
        add_through_chooser(popup, {5});
        save(popup);
        // The question comes only when the name is taken, so a missing box is no failure here; the
        // names and holders below decide.
        if (ConfirmBox* confirm = open_box<ConfirmBox>(popup)) {
            EXPECT_EQ(confirm->text(), "Overwrite?");
            press(c.ok ? confirm->ok_button() : confirm->cancel_button());
        }
        settle();
        std::vector<std::string> names, holders;
        for (const Json& row : playlists.get_all_playlists()) {
            names.push_back(row.at("name"));
            if (row.at("song_order") == Json::array({ids[5]})) holders.push_back(row.at("name"));
        }
        EXPECT_EQ(names, c.names_after) << c.what;
        EXPECT_EQ(holders, c.holder ? std::vector<std::string>{c.holder} : std::vector<std::string>{}) << c.what;
        if (c.edited && std::string(c.entered) == "Beta") {
            EXPECT_THAT(stored_order(playlists.get_by_id(alpha)), ElementsAre(ids[0])) << "A stays as stored";
        }
        EXPECT_EQ(opener->reloads, c.holder ? 1 : 0) << c.what;
        if (!c.holder) {
            EXPECT_TRUE(popup->is_open());
            // After Cancel the editor is still open and has to be closed, or it would remain under
            // the next case's popup.
            popup->dismiss();
            settle();
        }
    }
}

TEST_F(PlaylistFormTest, ARefusedSaveAndADeleteOfAGonePlaylistAreReported) {
    const qint64 id = *playlists.create_playlist(Json{{"name", "Kept"}, {"song_order", {ids[0]}}}).id;
    // The trigger makes SQLite abort updates of this table only, so the delete further down still
    // works.
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON playlist BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QPointer<PopupPlaylistForm> popup = open_editor(id);
    // The new name is free, so no question intervenes and the save runs straight into the refused
    // update.
    type(popup->name_input(), "Renamed");
    // The capture has to exist before the save, or the printed failure would be missed.
    StdoutCapture out;
    save(popup);
    settle();
    EXPECT_THAT(out.text(), HasSubstr("Failed Cannot add playlist\n"));
    EXPECT_EQ(open_box<ErrorsBox>(popup)->message(),
              "Cannot add playlist - The database refused it, nothing was stored\n");
    EXPECT_EQ(popup->name_input()->text(), "Renamed");
    EXPECT_EQ(opener->reloads, 0);
    // The first errors box is closed so that the later lookup finds the one raised by the delete.
    press(open_box<ErrorsBox>(popup)->ok_button());
    settle();

    // The record is removed while its editor is still open, so the confirmed delete finds nothing
    // and reports that instead of closing.
    playlists.remove(id);
    press(popup->action_row()->delete_me_button());
    press(open_box<ConfirmBox>(popup)->ok_button());
    settle();
    EXPECT_EQ(open_box<ErrorsBox>(popup)->message(), "Cannot delete playlist - The playlist no longer exists\n");
    EXPECT_TRUE(popup->is_open());
}

TEST_F(PlaylistFormTest, DeleteAsksThenRemovesThePlaylistAndKeepsItsSongs) {
    const qint64 id = *playlists.create_playlist(Json{{"name", "Gone"}, {"song_order", {ids[0], ids[1]}}}).id;
    QPointer<PopupPlaylistForm> popup = open_editor(id);
    QPointer<PopupPlaylistForm> guard(popup);
    press(popup->action_row()->delete_me_button());
    ConfirmBox* confirm = open_box<ConfirmBox>(popup);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), "Delete?");
    press(confirm->ok_button());
    settle();
    EXPECT_EQ(playlists.count(), 0);
    // Both songs of the deleted playlist are among these six: the delete takes the playlist and
    // not what it refers to.
    EXPECT_EQ(songs.count(), 6);
    EXPECT_TRUE(guard.isNull() || guard->is_dismissed());
    EXPECT_EQ(opener->reloads, 1);
}

}  // namespace
}  // namespace rvx::test
