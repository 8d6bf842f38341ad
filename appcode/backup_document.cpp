#include "appcode/backup_document.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "appcode/const.h"
#include "appcode/models.h"
#include "appcode/queries/backup_restore.h"
#include "appcode/queries/playlist.h"
#include "appcode/queries/setting.h"
#include "appcode/queries/song.h"
#include "appcode/utils/text_forms.h"

namespace rvx {

namespace {

[[noreturn]] void fault(const std::string& where, const std::string& what) {
    throw BackupDocumentError(where + ": " + what);
}

// An integer that fits a stored integer column.
bool is_integer(const Json& v) {
    return v.is_number_integer() && !(v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX);
}

qint64 integer(const Json& v) { return v.get<qint64>(); }

void check_known_members(const ModelMeta& model, const Json& row, const std::string& where) {
    for (const auto& [key, value] : row.items())
        if (!model.has_column(key)) fault(where, "unknown member " + key);
}

qint64 positive_id(const Json& row, const std::string& where) {
    const auto it = row.find("id");
    if (it == row.end() || !is_integer(*it) || integer(*it) <= 0) fault(where, "id is not a positive integer");
    return integer(*it);
}

void require_name(const Json& row, const std::string& where) {
    const auto it = row.find("name");
    if (it == row.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        fault(where, "name is not a non-empty text");
}

void check_range(const Json& row, const std::string& key, int low, int high, bool required, bool nullable,
                 const std::string& where) {
    const auto it = row.find(key);
    if (it == row.end()) {
        if (required) fault(where, key + " is missing");
        return;
    }
    if (it->is_null() && nullable) return;
    if (!is_integer(*it) || integer(*it) < low || integer(*it) > high)
        fault(where, key + " is not an integer from " + std::to_string(low) + " to " + std::to_string(high));
}

void check_boolean(const Json& row, const std::string& key, const std::string& where) {
    if (const auto it = row.find(key); it != row.end() && !it->is_boolean())
        fault(where, key + " is not true or false");
}

Json checked_song(const Json& row, const std::string& where) {
    if (!row.is_object()) fault(where, "not an object");
    check_known_members(song_model(), row, where);
    require_name(row, where);
    check_boolean(row, "is_cover", where);
    check_boolean(row, "favorite", where);
    check_range(row, "tempo_normal", MetronomeConst::MINIMUM_TEMPO, MetronomeConst::MAXIMUM_TEMPO, true, false, where);
    check_range(row, "tempo_concert", MetronomeConst::MINIMUM_TEMPO, MetronomeConst::MAXIMUM_TEMPO, true, false, where);
    check_range(row, "count_to", MetronomeConst::MINIMUM_COUNT, MetronomeConst::MAXIMUM_COUNT, false, true, where);
    if (const auto it = row.find("division"); it != row.end() && !it->is_null()) {
        const std::vector<int> divisions = MetronomeConst::get_supported_divisions();
        if (!is_integer(*it) || std::find(divisions.begin(), divisions.end(), integer(*it)) == divisions.end())
            fault(where, "division is not one of 3, 4, 6, 8, 12, 16");
    }
    const auto order = row.find("click_order");
    if (order == row.end() || !order->is_array() || order->empty() ||
        order->size() > static_cast<size_t>(MetronomeConst::MAXIMUM_COUNT))
        fault(where, "click_order is not a list of 1 to 12 strengths");
    for (const Json& strength : *order)
        if (!is_integer(strength) || integer(strength) < 0 || integer(strength) > 3)
            fault(where, "click_order holds a strength outside 0-3");
    Json out = row;
    for (const char* key : {"cdate", "mdate"}) {
        const auto it = row.find(key);
        if (it == row.end()) continue;
        const auto text = it->is_string() ? normalize_datetime(it->get<std::string>()) : std::nullopt;
        if (!text) fault(where, std::string(key) + " is not a date-time text");
        out[key] = *text;
    }
    return out;
}

Json checked_playlist(const Json& row, const std::set<qint64>& song_ids, const std::string& where) {
    if (!row.is_object()) fault(where, "not an object");
    check_known_members(playlist_model(), row, where);
    require_name(row, where);
    Json out = row;
    if (const auto it = row.find("description"); it != row.end() && !it->is_string())
        fault(where, "description is not a text");
    if (const auto it = row.find("image"); it != row.end()) {
        if (!it->is_string()) fault(where, "image is not a text");
        if (const auto bytes = parse_bytes_literal(it->get_ref<const std::string&>()))
            out["image"] = Json::binary(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    }
    if (const auto it = row.find("song_order"); it != row.end()) {
        if (!it->is_array()) fault(where, "song_order is not a list");
        for (const Json& id : *it)
            if (!is_integer(id) || !song_ids.count(integer(id)))
                fault(where, "song_order names a song the backup lacks");
    }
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
        if (auto it = row.find("image"); it != row.end() && it->is_binary()) {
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

BackupLibrary parse_backup_document(const Json& document) {
    if (!document.is_object()) throw BackupDocumentError("backup: not an object");
    const auto songs = document.find("songs");
    if (songs == document.end() || !songs->is_array()) throw BackupDocumentError("backup: songs is not a list");
    const auto playlists = document.find("playlists");
    if (playlists == document.end() || !playlists->is_array())
        throw BackupDocumentError("backup: playlists is not a list");

    BackupLibrary library;
    std::set<qint64> song_ids;
    for (size_t i = 0; i < songs->size(); ++i) {
        const std::string where = "song " + std::to_string(i + 1);
        const Json& row = songs->at(i);
        if (!row.is_object()) fault(where, "not an object");
        if (!song_ids.insert(positive_id(row, where)).second) fault(where, "id is not unique");
        library.songs.push_back(checked_song(row, where));
    }
    std::set<qint64> playlist_ids;
    for (size_t i = 0; i < playlists->size(); ++i) {
        const std::string where = "playlist " + std::to_string(i + 1);
        const Json& row = playlists->at(i);
        if (!row.is_object()) fault(where, "not an object");
        const qint64 id = positive_id(row, where);
        if (id >= PlaylistQueries::DYNAMIC_ALL && id <= PlaylistQueries::DYNAMIC_FAVORITES)
            fault(where, "id is reserved for the dynamic playlists");
        if (!playlist_ids.insert(id).second) fault(where, "id is not unique");
        library.playlists.push_back(checked_playlist(row, song_ids, where));
    }
    return library;
}

void load_backup(const Json& document) {
    const BackupLibrary library = parse_backup_document(document);
    restore_library_from_backup(library.songs, library.playlists);
}

}  // namespace rvx
