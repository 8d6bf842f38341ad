// What an editor's save or delete did reaches whoever connected to it, whatever widget the editor
// was opened over: the editors know no type of opener.
#include <gtest/gtest.h>

#include <QPushButton>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "appcode/forms/popups/playlists.h"
#include "appcode/forms/popups/songs.h"
#include "forms/popups/library_fixture.h"

namespace rvx::test {
namespace {

using RecordEditorTest = LibraryTest;

TEST_F(RecordEditorTest, ASaveOrDeleteReachesTheListenerWhicheverWidgetOpenedTheEditor) {
    const qint64 song = *songs.create_song(song_data("Song")).id;
    // In no playlist's song_order, so the last case can delete it while the song that the save
    // cases check stays in place.
    const qint64 unused = *songs.create_song(song_data("Unused")).id;
    const qint64 playlist = *playlists.create_playlist(Json{{"name", "Set"}, {"song_order", {song}}}).id;
    auto* opener = new QPushButton(root.get());  // neither a list screen nor the concert tab
    const auto opened = [](RecordEditor* editor) {
        editor->open();
        return editor;
    };
    struct Case {
        // Added to every failed check, since all the cases run through the same loop body.
        const char* what;
        std::function<RecordEditor*()> open;
        bool deletes;
        qint64 id;
        // Null for the delete cases; only the save branch below reads it, because building a
        // std::string from null is undefined.
        const char* name;  // of the record saved
    };
    // Order matters: the cases share one library, and the playlist must be saved before it is
    // deleted. Each lambda reads its record when called, so an editor starts from what the earlier
    // cases left.
    const Case cases[] = {
        {"the song editor saves",
         [&] { return opened(new PopupSongForm(opener, songs.get_by_id(song).as_dict(), "Edit song")); }, false, song,
         "Song"},
        {"the quick edit saves", [&] { return PopupSongQuickEditForm::open_for(opener, song); }, false, song, "Song"},
        {"the playlist editor saves",
         [&] { return opened(new PopupPlaylistForm(opener, playlists.get_by_id(playlist).as_dict(), "Edit playlist")); },
         false, playlist, "Set"},
        {"the playlist editor deletes",
         [&] { return opened(new PopupPlaylistForm(opener, playlists.get_by_id(playlist).as_dict(), "Edit playlist")); },
         true, playlist, nullptr},
        {"the song editor deletes",
         [&] { return opened(new PopupSongForm(opener, songs.get_by_id(unused).as_dict(), "Edit song")); }, true, unused,
         nullptr},
    };
    for (const Case& c : cases) {
        // The context object of both connections: they end with it at the close of each pass, so
        // an editor that outlives the pass cannot write into the dead locals captured by
        // reference.
        QObject listener;
        std::vector<std::pair<qint64, std::string>> saves;
        int deletes = 0;
        RecordEditor* editor = c.open();
        ASSERT_NE(editor, nullptr) << c.what;
        settle();
        QObject::connect(editor, &RecordEditor::saved, &listener,
                         [&](qint64 id, const Json& values) { saves.emplace_back(id, values.at("name")); });
        QObject::connect(editor, &RecordEditor::deleted, &listener, [&] { ++deletes; });
        if (c.deletes) editor->delete_me();
        else editor->save_form();
        // Both paths stop at a question, so nothing is reported until OK is pressed.
        ConfirmBox* confirm = open_box<ConfirmBox>(editor);  // "Delete?", or "Overwrite?" for its own name
        ASSERT_NE(confirm, nullptr) << c.what;
        press(confirm->ok_button());
        settle();
        if (c.deletes) {
            EXPECT_TRUE(saves.empty()) << c.what;
            EXPECT_EQ(deletes, 1) << c.what;
        } else {
            // Comparing the whole list also catches a signal sent twice or with another record's
            // id.
            EXPECT_EQ(saves, (std::vector<std::pair<qint64, std::string>>{{c.id, c.name}})) << c.what;
            EXPECT_EQ(deletes, 0) << c.what;
        }
    }
    // Two songs less the deleted one: the saves overwrote their records and added none.
    EXPECT_EQ(songs.count(), 1);
    EXPECT_EQ(playlists.count(), 0);
}

}  // namespace
}  // namespace rvx::test
