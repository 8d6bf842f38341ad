/*
 * Reads and changes the stored playlists and builds the dynamic ones from the current songs. Both
 * kinds of list row get their "details" from playlist_details, so they can be shown alike.
 * Single-record changes go through the shared helpers of DBElementsBase, while a restore inserts
 * its rows directly.
 */
#include "appcode/queries/playlist.h"

namespace rvx {

std::optional<Playlist> PlaylistQueries::get_playlist_by_name(const QString& name) const {
    auto rows = select_rows(model(), "\"name\" = ?", {name}, {}, 1);
    if (rows.empty()) return std::nullopt;
    return Playlist::from_row(rows.front());
}

std::vector<Json> PlaylistQueries::get_all_playlists(bool case_sensitive) const {
    std::vector<Json> rows = select_rows(model(), {}, {}, case_sensitive ? "\"name\"" : "LOWER(\"name\")");
    // "details" is computed for the returned rows and is not written to the table.
    for (Json& row : rows) row["details"] = playlist_details(row).toStdString();
    return rows;
}

std::vector<Json> PlaylistQueries::get_dynamic_playlists() const {
    const std::pair<qint64, const char*> kinds[] = {
        {DYNAMIC_ALL, "all"}, {DYNAMIC_COVERS, "covers"}, {DYNAMIC_NOT_COVERS, "not covers"},
        {DYNAMIC_FAVORITES, "favorites"}};
    std::vector<Json> out;
    for (const auto& [id, name] : kinds) {
        std::vector<Json> songs;
        if (id == DYNAMIC_ALL) songs = song_queries.get_all_songs();
        else if (id == DYNAMIC_COVERS) songs = song_queries.get_all_songs({.covers = true});
        else if (id == DYNAMIC_NOT_COVERS) songs = song_queries.get_all_songs({.covers = false});
        else songs = song_queries.get_favorites();
        Json order = Json::array();
        // Only ids are kept, in the order of the song query: songs 4, 9 and 2 give [4, 9, 2].
        for (const Json& s : songs) order.push_back(s.at("id"));
        Json row{{"id", id}, {"name", name}, {"description", ""}, {"image", ""}, {"song_order", order}};
        row["details"] = playlist_details(row).toStdString();
        out.push_back(std::move(row));
    }
    return out;
}

Playlist PlaylistQueries::create_playlist(const Json& data) const {
    // The result of save() is dropped, so a caller must look at the id of the returned playlist to
    // learn whether it was stored.
    Json row = new_record(model(), data);
    (void)save(model(), row);
    return Playlist::from_row(row);
}

std::optional<Playlist> PlaylistQueries::update_playlist(std::optional<qint64> playlist_idx, const Json& data) const {
    return update_by_id(playlist_idx, data);
}

void PlaylistQueries::remove_playlist_by_id(std::optional<qint64> playlist_idx) const {
    // Looking the row up first makes an empty or missing id throw DoesNotExist; remove() alone
    // would pass over it silently.
    remove(detail::row_by_id(model(), playlist_idx).at("id").get<qint64>());
}

std::vector<QString> PlaylistQueries::is_song_used_in_any_playlist(qint64 song_idx) const {
    std::vector<QString> names;
    for (const Json& row : select_rows(model())) {
        const Json& order = row.at("song_order");
        if (!order.is_array()) continue;
        for (const Json& id : order) {
            // JSON numbers compare by value, so 5 and 5.0 both match song 5, while the text "5"
            // does not. The break keeps a playlist that holds the song twice from being named
            // twice.
            if (id.is_number() && id == Json(song_idx)) {
                names.push_back(QString::fromStdString(row.at("name").get<std::string>()));
                break;
            }
        }
    }
    return names;
}

void PlaylistQueries::restore_from_backup(Json& data) const {
    check_backup_rows(model(), data);
    insert_backup_rows(model(), fix_if_needed(data));
}

}  // namespace rvx
