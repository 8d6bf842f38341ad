/*
 * Writes the library as a JSON backup document and turns such a document back into rows for the
 * database. Building reads settings, songs and playlists through the query classes. Loading first
 * parses the complete document, checking each row and settling the playlist ids, and only then
 * passes the rows to restore_library_from_backup, so a malformed document fails before the restore
 * begins. Playlist images are bytes in the database and text literals in the document, converted
 * in both directions. A fault in a row is thrown as a BackupDocumentError naming its kind and its
 * position, counted from 1.
 */
#include "appcode/backup_document.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "appcode/models.h"
#include "appcode/queries/backup_restore.h"
#include "appcode/queries/playlist.h"
#include "appcode/queries/setting.h"
#include "appcode/queries/song.h"
#include "appcode/utils/text_forms.h"

namespace rvx {

namespace {

// Never returns, so the checks can go on to use a value right after the call. A message reads like
// "song 3: name is not a text".
[[noreturn]] void fault(const std::string& where, const std::string& what) {
    throw BackupDocumentError(where + ": " + what);
}

// An integer that fits a stored integer column.
bool is_integer(const Json& v) {
    // The JSON library keeps non-negative parsed numbers as unsigned 64-bit, so a value above
    // 9223372036854775807 would wrap in a qint64 and is refused. 1.0 is a floating-point number
    // and true a boolean; neither passes.
    return v.is_number_integer() && !(v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX);
}

// Call only after is_integer has accepted the value, as get would convert a fraction or wrap a
// large number silently.
qint64 integer(const Json& v) { return v.get<qint64>(); }

bool is_reserved_playlist_id(qint64 id) {
    return id >= PlaylistQueries::DYNAMIC_ALL && id <= PlaylistQueries::DYNAMIC_FAVORITES;
}

// A member without a matching column is a fault, not something to skip, so it rejects the whole
// document.
void check_known_members(const ModelMeta& model, const Json& row, const std::string& where) {
    for (const auto& [key, value] : row.items())
        if (!model.has_column(key)) fault(where, "unknown member " + key);
}

// The row's id, a positive integer; nullopt for a row without one (no member, or null) where
// the database may give one.
std::optional<qint64> positive_id(const Json& row, bool required, const std::string& where) {
    const auto it = row.find("id");
    if ((it == row.end() || it->is_null()) && !required) return std::nullopt;
    // Reached by a row that has an id to judge: 0, -4, "7" and 7.5 are all faults, even where the
    // id is optional.
    if (it == row.end() || !is_integer(*it) || integer(*it) <= 0) fault(where, "id is not a positive integer");
    return integer(*it);
}

void require_text(const Json& row, const std::string& key, bool required, const std::string& where) {
    const auto it = row.find(key);
    // A missing member is a fault only when required. One that is present must be a text, so null
    // is refused either way.
    if (it == row.end() ? required : !it->is_string()) fault(where, key + " is not a text");
}

// Absence and null are separate cases: required governs the first, nullable the second. count_to
// may be missing or null, tempo_normal neither.
void require_integer(const Json& row, const std::string& key, bool required, bool nullable,
                     const std::string& where) {
    const auto it = row.find(key);
    if (it == row.end()) {
        if (required) fault(where, key + " is missing");
        return;
    }
    if (!(is_integer(*it) || (nullable && it->is_null()))) fault(where, key + " is not an integer");
}

// A missing member passes; the numbers 0 and 1 do not count as booleans.
void check_boolean(const Json& row, const std::string& key, const std::string& where) {
    if (const auto it = row.find(key); it != row.end() && !it->is_boolean())
        fault(where, key + " is not true or false");
}

// Every member is checked before the row is copied, so a copy meets only texts, numbers and flat
// lists of integers.
Json checked_song(const Json& row, const std::string& where) {
    if (!row.is_object()) fault(where, "not an object");
    check_known_members(song_model(), row, where);
    require_text(row, "name", true, where);
    check_boolean(row, "is_cover", where);
    check_boolean(row, "favorite", where);
    require_integer(row, "tempo_normal", true, false, where);
    require_integer(row, "tempo_concert", true, false, where);
    require_integer(row, "count_to", false, true, where);
    require_integer(row, "division", false, true, where);
    if (const auto order = row.find("click_order"); order != row.end()) {
        // An empty list passes. [3, 0, 1] is accepted, while a 4 or a null in it is a fault.
        if (!order->is_array()) fault(where, "click_order is not a list");
        for (const Json& strength : *order)
            if (!is_integer(strength) || integer(strength) < 0 || integer(strength) > 3)
                fault(where, "click_order holds a strength outside 0-3");
    }
    require_text(row, "cdate", false, where);
    require_text(row, "mdate", false, where);
    return row;
}

Json checked_playlist(const Json& row, const std::string& where) {
    if (!row.is_object()) fault(where, "not an object");
    check_known_members(playlist_model(), row, where);
    require_text(row, "name", true, where);
    require_text(row, "description", false, where);
    require_text(row, "image", false, where);
    if (const auto it = row.find("song_order"); it != row.end()) {
        if (!it->is_array()) fault(where, "song_order is not a list");
        for (const Json& id : *it)
            if (!is_integer(id)) fault(where, "song_order holds an entry that is no song id");
    }
    // Copied because the image changes its type from text to bytes. A text that is no bytes
    // literal is kept as it is. get_ref can rely on a string here, since require_text has refused
    // everything else.
    Json out = row;
    if (const auto it = out.find("image"); it != out.end())
        if (const auto bytes = parse_bytes_literal(it->get_ref<const std::string&>()))
            *it = Json::binary(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    return out;
}

}  // namespace

Json build_backup_document() {
    const SettingQueries settings;
    Json document = Json::object();
    document["settings"] = Json{{"lang", settings.get_setting("lang")},
                                {"footswitch_settings", settings.get_setting("footswitch_settings")}};
    Json songs = Json::array();
    for (Json& row : SongQueries().get_all()) songs.push_back(std::move(row));
    Json playlists = Json::array();
    for (Json& row : PlaylistQueries().get_all()) {
        // JSON text has no form for raw bytes, so an image is written as a literal that
        // checked_playlist turns back.
        if (auto it = row.find("image"); it != row.end() && it->is_binary()) {
            // The reference points into the value about to be replaced; the QByteArray copies the
            // bytes before the assignment discards them.
            const auto& bytes = it->get_binary();
            *it = bytes_literal(
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        }
        playlists.push_back(std::move(row));
    }
    document["songs"] = std::move(songs);
    document["playlists"] = std::move(playlists);
    return document;
}

Json build_backup_upload_body() { return Json{{"backup", build_backup_document()}}; }

// Rows with an id keep their document order and rows without one follow them. The two kinds differ
// in who gives the missing ids: the database for songs, this function for playlists.
BackupLibrary parse_backup_document(const Json& document) {
    if (!document.is_object()) throw BackupDocumentError("backup: not an object");
    const auto songs = document.find("songs");
    if (songs == document.end() || !songs->is_array()) throw BackupDocumentError("backup: songs is not a list");
    const auto playlists = document.find("playlists");
    if (playlists == document.end() || !playlists->is_array())
        throw BackupDocumentError("backup: playlists is not a list");

    BackupLibrary library;
    Json songs_without_id = Json::array();
    std::set<qint64> song_ids;
    for (size_t i = 0; i < songs->size(); ++i) {
        const std::string where = "song " + std::to_string(i + 1);
        const Json& row = songs->at(i);
        if (!row.is_object()) fault(where, "not an object");
        const std::optional<qint64> id = positive_id(row, false, where);
        // insert reports false for an id already seen. Rows without an id stay out of the set, so
        // several of them do not collide.
        if (id && !song_ids.insert(*id).second) fault(where, "id is not unique");
        (id ? library.songs : songs_without_id).push_back(checked_song(row, where));
    }
    // Inserted last, so the ids the database gives them are none that a song of the document names.
    for (Json& row : songs_without_id) library.songs.push_back(std::move(row));
    std::set<qint64> playlist_ids;
    std::vector<Json> playlists_without_id;
    for (size_t i = 0; i < playlists->size(); ++i) {
        const std::string where = "playlist " + std::to_string(i + 1);
        const Json& row = playlists->at(i);
        if (!row.is_object()) fault(where, "not an object");
        const std::optional<qint64> id = positive_id(row, false, where);
        if (!id) {
            playlists_without_id.push_back(checked_playlist(row, where));
            continue;
        }
        // A given id in the reserved range is refused, not moved, while the ids assigned further
        // down step over that range.
        if (is_reserved_playlist_id(*id)) fault(where, "id is reserved for the dynamic playlists");
        if (!playlist_ids.insert(*id).second) fault(where, "id is not unique");
        library.playlists.push_back(checked_playlist(row, where));
    }
    // Given the ids after the highest of the document, as the database would, but never one of the
    // dynamic playlists'. Past the highest 64-bit id there is none to give.
    const qint64 highest = playlist_ids.empty() ? 0 : *playlist_ids.rbegin();
    std::optional<qint64> next;
    // Adding 1 to the largest 64-bit value would overflow, so next stays empty in that case.
    if (highest < INT64_MAX) next = highest + 1;
    for (Json& row : playlists_without_id) {
        while (next && is_reserved_playlist_id(*next)) ++*next;
        if (!next) fault("playlists", "no id left");
        // Adds the member, or overwrites one that was null.
        row["id"] = *next;
        // Running out is no fault in itself: next turns empty after the last possible id, and only
        // a further playlist without an id raises the error.
        next = *next < INT64_MAX ? std::optional<qint64>(*next + 1) : std::nullopt;
        library.playlists.push_back(std::move(row));
    }
    return library;
}

void load_backup(const Json& document) {
    // Parsing throws on the first fault, so the restore receives only a completely checked
    // library.
    const BackupLibrary library = parse_backup_document(document);
    restore_library_from_backup(library.songs, library.playlists);
}

}  // namespace rvx
