#pragma once
#include "appcode/views/screens/library_list_screen.h"

namespace rvx {

// "screen_song_list": the stored songs that are no favourites, covers and others, by name ignoring
// letter case; add opens an empty song editor, a row's view button the editor of that song.
class ListScreenSongs : public LibraryListScreen {
    Q_OBJECT
public:
    static constexpr const char* NAME = "screen_song_list";
    explicit ListScreenSongs(const QString& name = QString::fromLatin1(NAME), QWidget* parent = nullptr);

    // Registers the screen under NAME in ScreenHelper's registry.
    static void register_screen();

    void open_add_song_screen();
    // A song that is no longer stored opens nothing: the error box says so and the list is read again.
    void open_edit_song_screen(const Json& idx);

protected:
    std::vector<Json> list_rows() const override;
    void open_add() override { open_add_song_screen(); }
    void open_edit(const Json& idx) override { open_edit_song_screen(idx); }
};

}  // namespace rvx
