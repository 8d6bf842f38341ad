#pragma once
#include "appcode/views/screens/library_list_screen.h"

namespace rvx {

// "screen_playlist_list": every stored playlist (never the built-in ones), by name ignoring letter
// case; add opens an empty playlist editor, a row's view button the editor of that playlist.
class ListScreenPlaylists : public LibraryListScreen {
    Q_OBJECT
public:
    static constexpr const char* NAME = "screen_playlist_list";
    explicit ListScreenPlaylists(const QString& name = QString::fromLatin1(NAME), QWidget* parent = nullptr);

    // Registers the screen under NAME in ScreenHelper's registry.
    static void register_screen();

    void open_add_playlist_screen();
    // A playlist that is no longer stored opens nothing: the error box says so and the list is read again.
    void open_edit_playlist_screen(const Json& idx);

protected:
    std::vector<Json> list_rows() const override;
    void open_add() override { open_add_playlist_screen(); }
    void open_edit(const Json& idx) override { open_edit_playlist_screen(idx); }
};

}  // namespace rvx
