#include "appcode/queries/song.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "appcode/const.h"
#include "appcode/utils/misc.h"

namespace rvx {

namespace {
// ORDER BY LOWER("name") computed here: the engine's sorter took longer than reading the rows.
// LOWER folds ASCII letters only and text compares by its bytes (a NULL name first); equal
// keys keep the scan order, as the engine's sorter keeps its input order.
std::vector<Json> sorted_by_folded_name(std::vector<Json> rows) {
    struct Key {
        size_t offset, size;  // of the folded name in `folded`
        bool null;
        size_t at;  // index in rows
    };
    std::string folded;  // every name with its ASCII letters folded, one after the other
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto it = rows[i].find("name");
        const bool text = it != rows[i].end() && it->is_string();
        const std::string_view name = text ? std::string_view(it->get_ref<const std::string&>()) : std::string_view();
        keys.push_back({folded.size(), name.size(), !text, i});
        for (const char c : name) folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    const auto key = [&](const Key& k) { return std::string_view(folded.data() + k.offset, k.size); };
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.null || b.null) return a.null && !b.null;
        return key(a) < key(b);  // compares the bytes as unsigned, as memcmp does
    });
    std::vector<Json> out;
    out.reserve(rows.size());
    for (const Key& k : keys) out.push_back(std::move(rows[k.at]));
    return out;
}

// Rows of the song table in name order (byte order of "name" when case_sensitive, which its
// unique index serves without sorting).
std::vector<Json> rows_in_name_order(const ModelMeta& model, const QString& where_sql, const QVariantList& binds,
                                     bool case_sensitive) {
    if (case_sensitive) return select_rows(model, where_sql, binds, "\"name\"");
    return sorted_by_folded_name(select_rows(model, where_sql, binds));
}
}  // namespace

std::vector<Json> SongQueries::list_rows(std::vector<Json> rows) {
    for (Json& row : rows) row.get_ref<Json::object_t&>().emplace_back("details", song_details_text(row));
    return rows;
}

std::optional<Song> SongQueries::get_song_by_name(const QString& name) const {
    auto rows = select_rows(model(), "\"name\" = ?", {name}, {}, 1);
    if (rows.empty()) return std::nullopt;
    return Song::from_row(rows.front());
}

std::vector<Json> SongQueries::get_by_list_of_id(const std::vector<qint64>& idx_list) const {
    return list_rows(detail::rows_by_list_of_id(model(), idx_list));
}

std::vector<Json> SongQueries::get_songs_of_order(const std::vector<qint64>& song_order) const {
    std::unordered_map<qint64, Json> by_id;
    for (Json& row : get_by_list_of_id(song_order)) {
        const qint64 id = row.at("id").get<qint64>();
        by_id.emplace(id, std::move(row));
    }
    std::vector<Json> out;
    out.reserve(song_order.size());
    for (const qint64 id : song_order)
        if (const auto it = by_id.find(id); it != by_id.end()) out.push_back(it->second);
    return out;
}

std::vector<Json> SongQueries::get_all_songs(const SongListOptions& options) const {
    QStringList where;
    QVariantList binds;
    if (options.covers) {
        where << "\"is_cover\" = ?";
        binds << (*options.covers ? 1 : 0);
    }
    if (options.without_favorites) where << "\"favorite\" = 0";
    return list_rows(rows_in_name_order(model(), where.join(" AND "), binds, options.case_sensitive));
}

std::vector<Json> SongQueries::get_favorites(bool case_sensitive) const {
    return list_rows(rows_in_name_order(model(), "\"favorite\" = 1", {}, case_sensitive));
}

std::vector<Json> SongQueries::get_favorites_for_metronome() const {
    return list_rows(select_rows(model(), "\"favorite\" = 1"));
}

Song SongQueries::create_song(const Json& data) const {
    Json row = new_record(model(), data);
    (void)save(model(), row);
    return Song::from_row(row);
}

Song SongQueries::create_favorites(Json& data) const {
    data["favorite"] = true;
    data["is_cover"] = false;
    // Stored at once, so the concert tab never meets a favourite without a division.
    if (!data.contains("division") || data["division"].is_null()) data["division"] = MetronomeConst::DEFAULT_DIVISION;
    return create_song(data);
}

void SongQueries::remove_from_favorite(const QString& name) const {
    const Json row = get_row(model(), "\"name\" = ? AND \"favorite\" = 1", {name});
    remove(row.at("id").get<qint64>());
}

std::optional<Song> SongQueries::update_song(std::optional<qint64> song_idx, const Json& data) const {
    return update_by_id(song_idx, data);
}

void SongQueries::remove_song_by_id(std::optional<qint64> song_idx) const {
    const Json row = detail::row_by_id(model(), song_idx);
    remove(row.at("id").get<qint64>());
}

Json& SongQueries::fix_if_needed(Json& data) const {
    if (!data.is_array()) return data;
    for (Json& row : data) {
        if (row.is_object() && !row.contains("division")) {
            const auto name = row.find("name");
            debug_print("fixing missing division",
                        name == row.end() || !name->is_string() ? (name == row.end() ? std::string("None") : name->dump())
                                                                : name->get<std::string>());
            row["division"] = MetronomeConst::DEFAULT_DIVISION;
        }
    }
    return data;
}

void SongQueries::restore_from_backup(Json& data) const {
    check_backup_rows(model(), data);
    insert_backup_rows(model(), fix_if_needed(data));
}

}  // namespace rvx
