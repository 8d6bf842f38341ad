/*
 * Supplies the library list with songs and opens the song editor over it. Adding and editing use
 * the same popup, told apart by its title and the JSON it gets: an empty object for a new song,
 * the stored record for an existing one.
 */
#include "appcode/views/screens/screen_songs.h"

#include "appcode/forms/popups/songs.h"
#include "appcode/queries/song.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"
#include "appcode/views/screen_helper.h"
#include "appcode/widgets/lists.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

ListScreenSongs::ListScreenSongs(const QString& name, QWidget* parent)
    : LibraryListScreen(name, QStringLiteral("Songs"), parent) {}

void ListScreenSongs::register_screen() {
    ScreenHelper::register_screen(QString::fromLatin1(NAME), [](const QString& name) { return new ListScreenSongs(name); });
}

std::vector<Json> ListScreenSongs::list_rows() const { return SongQueries().get_all_songs(); }

void ListScreenSongs::open_add_song_screen() {
    auto* popup = new PopupSongForm(this, Json::object(), Trans::_("Add song"));
    popup->open();
}

void ListScreenSongs::open_edit_song_screen(const Json& idx) {
    Json data;
    try {
        // An idx that is not an integer becomes nullopt, so get<qint64> is not tried on another
        // JSON type. A DoesNotExist from the lookup ends in the catch below, before a popup is
        // made.
        data = SongQueries().get_by_id(idx.is_number_integer() ? std::optional<qint64>(idx.get<qint64>()) : std::nullopt)
                   .as_dict();
    } catch (const DoesNotExist& e) {
        debug_print(e.what());
        if (app) app->show_error(Trans::_("The song no longer exists"));
        show_elements();
        return;
    }
    auto* popup = new PopupSongForm(this, data, Trans::_("Edit song"));
    popup->open();
}

}  // namespace rvx
