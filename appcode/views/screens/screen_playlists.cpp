/*
 * Supplies the stored playlists to the shared library list and opens the editor popup for a new or
 * an existing one. Editing reads the playlist again by its id, so the editor starts from what is
 * stored now and not from what the row showed.
 */
#include "appcode/views/screens/screen_playlists.h"

#include "appcode/forms/popups/playlists.h"
#include "appcode/queries/playlist.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"
#include "appcode/views/screen_helper.h"
#include "appcode/widgets/lists.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

ListScreenPlaylists::ListScreenPlaylists(const QString& name, QWidget* parent)
    : LibraryListScreen(name, QStringLiteral("Playlists"), parent) {}

void ListScreenPlaylists::register_screen() {
    // A factory is registered, not a screen, so registering builds no widget.
    ScreenHelper::register_screen(QString::fromLatin1(NAME), [](const QString& name) { return new ListScreenPlaylists(name); });
}

std::vector<Json> ListScreenPlaylists::list_rows() const { return PlaylistQueries().get_all_playlists(); }

void ListScreenPlaylists::open_add_playlist_screen() {
    auto* popup = new PopupPlaylistForm(this, Json::object(), Trans::_("Add playlist"));
    popup->open();
}

void ListScreenPlaylists::open_edit_playlist_screen(const Json& idx) {
    Json data;
    try {
        // An id that isn't an integer is passed as nullopt, since reading it as a number could
        // throw a JSON type error, which the handler below doesn't catch.
        data = PlaylistQueries()
                   .get_by_id(idx.is_number_integer() ? std::optional<qint64>(idx.get<qint64>()) : std::nullopt)
                   .as_dict();
    } catch (const DoesNotExist& e) {
        debug_print(e.what());
        if (app) app->show_error(Trans::_("The playlist no longer exists"));
        show_elements();
        return;
    }
    auto* popup = new PopupPlaylistForm(this, data, Trans::_("Edit playlist"));
    popup->open();
}

}  // namespace rvx
