// The song and playlist list screens on a real database file, opened by name and driven by touches.
#include <gmock/gmock.h>

#include <QPointer>

#include "appcode/forms/popups/playlists.h"
#include "appcode/forms/popups/songs.h"
#include "appcode/views/screens/library_list_screen.h"
#include "appcode/widgets/lists.h"
#include "appcode/forms/inputs.h"
#include "appcode/widgets/small_widgets.h"
#include "forms/popups/library_fixture.h"

namespace rvx::test {
namespace {

using ::testing::ElementsAre;

// The helpers read the list's rows from target_rv->data(), the records behind the view, and act
// through touches on the view itself. A test can thus compare what the list holds with what a
// finger did to it. The queries (songs, playlists), sm and root come from LibraryTest.
class LibraryScreensTest : public LibraryTest {
protected:
    // Names in row order, so the ElementsAre checks on the result also prove the sorting. at()
    // throws when a row has no "name", which fails the test instead of yielding an empty string.
    static std::vector<std::string> shown_names(LibraryListScreen* screen) {
        std::vector<std::string> out;
        for (const Json& row : screen->target_rv->data()) out.push_back(row.at("name"));
        return out;
    }
    // The details text under each name, in the same row order as shown_names, so the two results
    // can be read side by side.
    static std::vector<std::string> shown_details(LibraryListScreen* screen) {
        std::vector<std::string> out;
        for (const Json& row : screen->target_rv->data()) out.push_back(row.at("details"));
        return out;
    }
    // The view button of row, released by a finger.
    static void press_view(LibraryListScreen* screen, int row) {
        // The scroll comes first because row_rect depends on the scroll position: a rectangle read
        // before it could point at another row, or outside the viewport that receives the tap.
        RVDetailedList* list = screen->target_rv;
        list->scrollTo(list->record_model()->index(row));
        tap(list->viewport(), list->row_delegate()->view_button_rect(list->row_rect(row)).center());
    }
    // The editor the list opens: of the record of row, or of a new record (no row).
    template <typename Editor>
    Editor* open_editor(LibraryListScreen* screen, std::optional<int> row) {
        // With no row the screen's add button is pressed instead, so the same helper serves new
        // and existing records. The caller must name the Editor type that the screen opens, as
        // open_box looks for that type only.
        if (row) press_view(screen, *row);
        else press(screen->add_button());
        return open_box<Editor>(root.get());
    }
    // Saves what the editor holds and lets its fade run out.
    template <typename Editor>
    void save(Editor* editor) {
        // Both steps are needed: without the settle the editor would still be fading when a test
        // reads the list or opens the next editor.
        press(editor->action_row()->save_button());
        settle();
    }
    // Keys in extra replace those of song_data one by one, the rest keep its values. A nullptr is
    // stored as a null value, which is how a song without a division is made. The arguments must
    // be such that create_song yields an id.
    qint64 add_song(const std::string& name, Json extra = Json::object()) {
        Json data = song_data(name);
        for (const auto& [k, v] : extra.items()) data[k] = v;
        return *songs.create_song(data).id;
    }
};

TEST_F(LibraryScreensTest, NamesOpenTheirScreensWithHeaderAndAnEmptyList) {
    struct Case {
        const char* name;
        const char* title;
    };
    for (const Case& c : {Case{"screen_song_list", "Songs"}, Case{"screen_playlist_list", "Playlists"}}) {
        auto* screen = open_screen<LibraryListScreen>(c.name);
        ASSERT_NE(screen, nullptr) << c.name;
        EXPECT_EQ(screen->name(), c.name);
        EXPECT_TRUE(screen->initialized);
        EXPECT_EQ(screen->title()->text(), c.title);
        EXPECT_EQ(screen->back_button()->text(), Icon::back);
        EXPECT_EQ(screen->add_button()->text(), Icon::add);
        // 0.2 of 360 would be 72, so here it is the limit of 46 that decides.
        EXPECT_EQ(screen->back_button()->height(), 46);  // 0.2 of 360, at most 46 dp
        EXPECT_TRUE(screen->target_rv->data().empty());
        // Going back inside the loop makes the second name start from the hub too, and shows that
        // both screens return there.
        press(screen->back_button());
        settle(1.0);
        EXPECT_EQ(sm->current(), "hub");
    }
    // Compares addresses, not contents: the screen must use the very LibraryList::songs object,
    // not an equal copy.
    EXPECT_EQ(&open_screen<LibraryListScreen>("screen_song_list")->list(), &LibraryList::songs);
}

TEST_F(LibraryScreensTest, SongsByNameIgnoringCaseWithoutFavouritesAndExactDetails) {
    // The mixed case matters: by plain character codes "B side" (66) would come before "a cover"
    // (97). Ignoring case, the order is a, B, c.
    add_song("B side", {{"division", 12}, {"tempo_normal", 100}, {"tempo_concert", 108}});
    add_song("a cover", {{"is_cover", true}, {"count_to", 3}});
    // A null division still has to give a readable details text: the row shows 4 in that place.
    add_song("c", {{"division", nullptr}});
    Json favourite{{"name", "120\n[2, 1]"}, {"tempo_normal", 120}, {"tempo_concert", 120}, {"count_to", 2},
                   {"click_order", {2, 1}}};
    // Its name starts with a digit and ElementsAre allows no extra row, so a favourite that
    // slipped into the list would fail both checks below.
    songs.create_favorites(favourite);
    auto* screen = open_screen<LibraryListScreen>("screen_song_list");
    ASSERT_NE(screen, nullptr);
    EXPECT_THAT(shown_names(screen), ElementsAre("a cover", "B side", "c"));
    // The parts are count to, division, normal tempo and concert tempo. "B side" has division 12,
    // shown as 8t, with 100 and 108; "a cover" counts to 3. Being a cover leaves no trace in the
    // text.
    EXPECT_THAT(shown_details(screen), ElementsAre("3 | 4 | 120 | 125", "4 | 8t | 100 | 108", "4 | 4 | 120 | 125"));
}

TEST_F(LibraryScreensTest, PlaylistsByNameIgnoringCaseNeverTheBuiltInOnes) {
    const qint64 s = add_song("one");
    // The order repeats one id and adds 99, which did not come from add_song. All three entries
    // count, hence "Songs: 3" below: the number is the length of the order, not the count of
    // distinct songs.
    playlists.create_playlist(Json{{"name", "Zebra"}, {"song_order", {s, s, 99}}});
    // No song_order is given at all, which must read as zero songs rather than fail.
    playlists.create_playlist(Json{{"name", "all gigs"}});
    auto* screen = open_screen<LibraryListScreen>("screen_playlist_list");
    ASSERT_NE(screen, nullptr);
    EXPECT_THAT(shown_names(screen), ElementsAre("all gigs", "Zebra"));
    EXPECT_THAT(shown_details(screen), ElementsAre("Songs: 0", "Songs: 3"));
}

TEST_F(LibraryScreensTest, OnlyTheViewButtonOpensTheEditorOfThatRecord) {
    add_song("first");
    const qint64 second = add_song("second");
    auto* screen = open_screen<LibraryListScreen>("screen_song_list");
    RVDetailedList* list = screen->target_rv;
    // A point near the row's left top corner, away from the view button. Row 1 is "second", the
    // same row whose button is pressed next, so only the place of the touch differs.
    tap(list->viewport(), list->row_rect(1).topLeft() + QPoint(30, 20));
    EXPECT_EQ(open_box<PopupSongForm>(root.get()), nullptr);
    press_view(screen, 1);
    // A QPointer turns null when the popup is destroyed, so the variable can be reused for the
    // next editor without holding a dead address.
    QPointer<PopupSongForm> popup = open_box<PopupSongForm>(root.get());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), "Edit song");
    EXPECT_EQ(popup->obj_idx(), second);
    EXPECT_EQ(popup->name_input()->text(), "second");
    // "details" is text the list makes for display. It must not travel into the form's data along
    // with the record.
    EXPECT_FALSE(popup->data.contains("details"));
    press(popup->action_row()->close_button());
    settle();
    EXPECT_EQ(open_box<PopupSongForm>(root.get()), nullptr);

    press(screen->add_button());
    popup = open_box<PopupSongForm>(root.get());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), "Add song");
    // No index marks a record that is not stored yet; the edited song above carried its database
    // id here.
    EXPECT_FALSE(popup->obj_idx());
}

TEST_F(LibraryScreensTest, ListFollowsEverySaveRenameAndDelete) {
    add_song("Bravo");
    auto* screen = open_screen<LibraryListScreen>("screen_song_list");
    // A new song takes its place in name order.
    QPointer<PopupSongForm> popup = open_editor<PopupSongForm>(screen, std::nullopt);
    // Lower case on purpose: "alpha" has to land before "Bravo", which it would not do in a
    // case-sensitive order.
    type(popup->name_input(), "alpha");
    type(popup->tempo_normal_input(), "90");
    type(popup->tempo_concert_input(), "95");
    save(popup.data());
    EXPECT_THAT(shown_names(screen), ElementsAre("alpha", "Bravo"));
    // A rename moves it.
    popup = open_editor<PopupSongForm>(screen, 0);
    // The field already holds "alpha", so the typed text must replace it. The row then moves from
    // index 0 to index 1, which is why the delete below opens row 1.
    type(popup->name_input(), "charlie");
    save(popup.data());
    EXPECT_THAT(shown_names(screen), ElementsAre("Bravo", "charlie"));
    // A delete takes its row away.
    popup = open_editor<PopupSongForm>(screen, 1);
    // static_cast checks nothing at run time: the row of this editor must really be an
    // ActionWithDeleteRow.
    press(static_cast<ActionWithDeleteRow*>(popup->action_row())->delete_me_button());
    // The question is looked for under the popup, not under root, as it belongs to the editor that
    // asked it.
    auto* confirm = open_box<ConfirmBox>(popup);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), "Delete?");
    press(confirm->ok_button());
    settle();
    EXPECT_THAT(shown_names(screen), ElementsAre("Bravo"));
    // The count comes from the database, so the row was deleted there and not merely dropped from
    // the list.
    EXPECT_EQ(songs.count(), 1);
}

TEST_F(LibraryScreensTest, PlaylistListFollowsTheEditor) {
    auto* screen = open_screen<LibraryListScreen>("screen_playlist_list");
    QPointer<PopupPlaylistForm> popup = open_editor<PopupPlaylistForm>(screen, std::nullopt);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), "Add playlist");
    type(popup->name_input(), "Gig");
    save(popup.data());
    EXPECT_THAT(shown_names(screen), ElementsAre("Gig"));
    popup = open_editor<PopupPlaylistForm>(screen, 0);
    EXPECT_EQ(popup->title(), "Edit playlist");
    press(popup->action_row()->delete_me_button());
    // Deleting takes two presses, the editor's button and then the confirmation; the settle lets
    // both boxes close before the list is read.
    press(open_box<ConfirmBox>(popup)->ok_button());
    settle();
    EXPECT_TRUE(shown_names(screen).empty());
}

TEST_F(LibraryScreensTest, EveryOpeningBuildsANewScreenThatReadsTheFileAgain) {
    auto* screen = open_screen<LibraryListScreen>("screen_song_list");
    // Watches the object itself, since the screen variable is given a new address further down.
    QPointer<Screen> first(screen);
    // Written straight through the queries, not through an editor of this screen, so the open list
    // has no cause to read again and stays empty.
    add_song("added behind its back");
    EXPECT_TRUE(shown_names(screen).empty());
    press(screen->back_button());
    settle(1.0);
    // Proves that the left screen was destroyed and not kept for reuse; otherwise the next opening
    // could show its old rows.
    EXPECT_TRUE(first.isNull());
    screen = open_screen<LibraryListScreen>("screen_song_list");
    EXPECT_THAT(shown_names(screen), ElementsAre("added behind its back"));
}

TEST_F(LibraryScreensTest, ARecordGoneMeanwhileShowsAnErrorAndTheListIsReadAgain) {
    struct Case {
        const char* screen;
        std::function<void()> remove;
        const char* message;
    };
    // Both records exist from the start, and a case removes only the rows of its own table, so the
    // playlist is still there when the second case opens its list.
    add_song("gone song");
    playlists.create_playlist(Json{{"name", "gone list"}});
    const Case cases[] = {
        {"screen_song_list", [this] { sql("DELETE FROM song"); }, "The song no longer exists"},
        {"screen_playlist_list", [this] { sql("DELETE FROM playlist"); }, "The playlist no longer exists"},
    };
    for (const Case& c : cases) {
        auto* screen = open_screen<LibraryListScreen>(c.screen);
        ASSERT_EQ(screen->target_rv->data().size(), 1u);
        // The order is the point: the list has already read the row, so it still shows it, and the
        // press then asks for a record that is gone.
        c.remove();
        press_view(screen, 0);
        settle();
        EXPECT_THAT(shown_errors, ElementsAre(c.message));
        EXPECT_TRUE(screen->target_rv->data().empty());
        // Both editor types are checked in both cases: an error must replace the editor, not
        // accompany it.
        EXPECT_EQ(open_box<PopupSongForm>(root.get()), nullptr);
        EXPECT_EQ(open_box<PopupPlaylistForm>(root.get()), nullptr);
        // The errors pile up across cases, and ElementsAre expects exactly one message, so the
        // list is emptied before the next case.
        shown_errors.clear();
        press(screen->back_button());
        settle(1.0);
    }
}

// The screens and the editors follow a language switch; an editor's title is taken when it opens.
TEST_F(LibraryScreensTest, TextsFollowTheLanguage) {
    // Pins the starting language, as the English captions and the later title check depend on it.
    app->_init_translations("EN");
    add_song("one");
    auto* screen = open_screen<LibraryListScreen>("screen_song_list");
    press_view(screen, 0);
    QPointer<PopupSongForm> popup = open_box<PopupSongForm>(root.get());
    ASSERT_NE(popup, nullptr);
    // Reads the labels afresh on each call, so one lambda serves before and after the switch. It
    // goes through popup by reference and may be called only while the editor exists.
    const auto captions = [&] {
        std::vector<std::string> out;
        for (FormLabel* label : popup->findChildren<FormLabel*>()) out.push_back(label->text().toStdString());
        return out;
    };
    EXPECT_THAT(captions(), ElementsAre("name", "cover", "normal", "concert", "count to", "division"));
    app->_init_translations("PL");
    // Neither the screen nor the editor was opened again: the texts changed on the living widgets.
    EXPECT_EQ(screen->title()->text(), "Utwory");
    EXPECT_THAT(captions(), ElementsAre("nazwa", "cover", "normalne", "koncertowe", "licz do", QString::fromUtf8("podział").toStdString()));
    EXPECT_EQ(popup->action_row()->save_button_text(), "Zapisz");
    EXPECT_EQ(popup->title(), "Edit song");  // taken at the opening
    // The old editor has to go first, as only a newly opened one takes its title in the present
    // language.
    popup->dismiss();
    settle();
    press_view(screen, 0);
    EXPECT_EQ(open_box<PopupSongForm>(root.get())->title(), QString::fromUtf8("Edytuj utwór"));
    app->_init_translations("DE");
    // "Songs" is also the English title, so what this shows is that the Polish text was replaced.
    EXPECT_EQ(screen->title()->text(), "Songs");
    app->_init_translations("EN");
}

}  // namespace
}  // namespace rvx::test
